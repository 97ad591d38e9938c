// The desktop driver stops at a box that no step asked for: a port that does not open ends the
// scripted survey at once (not after the step's limit) with one line naming the box, what the
// port's link in the device folder points at, and the run's other ports that have no link. Each
// run is a child process, as the other runs are.
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "child_process.h"
#include "driver/desktop_survey.h"

namespace {

namespace drv = survey::desktop_driver;

constexpr char kChildEnv[] = "DESKTOP_DRIVER_STOPS_CHILD";

// The step limit a run would sit out without the stop; the test allows a busy machine far less.
constexpr DWORD kStepLimitMs = 300000;
constexpr auto kStoppedWithin = std::chrono::seconds(100);

// GPS input is on, on COM4, by default; with no instrument either, the instrument's box comes
// first and is the one named, with COM4, which has no link.
struct StopCase {
  const char* name;
  bool instrumentOpens;    // COM1 is a virtual port (and linked); else linked to a device not there
  const char* box;
  const char* missingCom;  // the port whose link leads nowhere
  const char* unlinked;    // the run's port without a link, or nullptr
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kCases[] = {
    {"instrument", false, "Serial Port: Cannot open COM1 for instrument", "COM1", "COM4"},
    {"gps", true, "Serial Port: Cannot open COM4 for GPS", "COM4", nullptr},
};

void StopChild(const StopCase& c) {
  plat::test::Reset(plat::Profile::Desktop);
  const std::string root = plat::test::UseTempRoot();
  // The layer cancels the box, as it does for the driver.
  plat::test::AllowUnscripted(plat::test::Unscripted::Cancel);
  const std::string dev = plat::DeviceDir();
  if (c.instrumentOpens) {
    plat::test::AttachVirtualPort(1);  // which comes before the link
    ASSERT_EQ(symlink("/dev/null", (dev + "/COM1").c_str()), 0);
  }
  const std::string device = root + "/unplugged/ttyUSB9";
  ASSERT_EQ(symlink(device.c_str(), (dev + "/" + c.missingCom).c_str()), 0);

  survey::ScriptOptions o;
  o.stepLimitMs = kStepLimitMs;
  const auto start = std::chrono::steady_clock::now();
  const survey::ScriptOutcome r = drv::RunScriptedSurvey("rz12xp", o);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(r.ok);
  std::string unlinked;
  if (c.unlinked) {
    unlinked = std::string("; no ") + c.unlinked + " link in " + dev + " (comlink makes one: " + c.unlinked + "=DEVICE)";
  }
  EXPECT_EQ(r.failure, std::string("Logging did not start a run: the program showed \"") + c.box + "\"; " +
                           c.missingCom + " -> " + device + ", which does not exist" + unlinked);
  EXPECT_LT(took, kStoppedWithin) << "the driver sat out its step limit";
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_TRUE(r.dataFilePath.empty());
}

class DriverStops : public testing::TestWithParam<StopCase> {};

TEST_P(DriverStops, Child) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only as the child of the test below";
  StopChild(GetParam());
  test_support::ExitChild("stop");
}

TEST_P(DriverStops, AtAPortThatDoesNotOpen) {
  const std::string filter = std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                             ".Child/" + GetParam().name;
  test_support::ExpectChildChecked(filter, std::string(kChildEnv) + "=1", "stop", 600000);
}

INSTANTIATE_TEST_SUITE_P(Ports, DriverStops, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
