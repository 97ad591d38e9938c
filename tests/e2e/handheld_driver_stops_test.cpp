// The handheld driver stops at a box that no step asked for: its port boxes name no COM number,
// so the driver names the port the settings give the box's role ("Cannot open GPS port": the GPS
// port) and what that port's link in the device folder points at, at once rather than after the
// step's limit. The instrument is a virtual port; the run is a child process, as the other runs are.
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "child_process.h"
#include "driver/scripted_survey.h"
#include "handheld/engine/settings.h"
#include "handheld/engine/state.h"

namespace {

constexpr char kChildEnv[] = "HANDHELD_DRIVER_STOPS_CHILD";
constexpr DWORD kStepLimitMs = 300000;  // what a run would sit out without the stop
constexpr auto kStoppedWithin = std::chrono::seconds(100);

void StopChild() {
  plat::test::Reset(plat::Profile::Handheld);
  const std::string root = plat::test::UseTempRoot();
  plat::test::AllowUnscripted(plat::test::Unscripted::Cancel);  // as for the driver
  plat::test::AttachVirtualPort(1);
  const std::string device = root + "/unplugged/ttyUSB9";
  ASSERT_EQ(symlink(device.c_str(), (std::string(plat::DeviceDir()) + "/COM2").c_str()), 0);

  handheld::BuildSwitches build;
  ASSERT_TRUE(survey::AppSwitches("rz12wm", &build));
  survey::ScriptOptions o;
  o.stepLimitMs = kStepLimitMs;
  const auto start = std::chrono::steady_clock::now();
  const survey::ScriptOutcome r = survey::RunScriptedSurvey(build, o, [] {
    handheld::SurveySettings.gpsEnabled = 1;  // GPS input on COM2
    handheld::SurveySettings.gpsPort = 1;
  });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.failure.find("the program showed \"Serial Port: Cannot open GPS port\"; COM2 -> " + device +
                           ", which does not exist"),
            std::string::npos)
      << r.failure;
  EXPECT_LT(took, kStoppedWithin) << "the driver sat out its step limit";
}

TEST(HandheldDriverStops, Child) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only as the child of the test below";
  StopChild();
  test_support::ExitChild("stop");
}

TEST(HandheldDriverStops, AtAGpsPortThatDoesNotOpenNamingItsLink) {
  test_support::ExpectChildChecked("HandheldDriverStops.Child", std::string(kChildEnv) + "=1", "stop", 600000);
}

}  // namespace
