// The RZ56-MK2 after its link stalls and comes back, on a pseudo-terminal and the real clock:
// instrument-sim plays the instrument on COM1 and is stopped (SIGSTOP) while the program goes on
// requesting. What the program sent meanwhile waits on the line; when the simulator runs again it
// answers every byte of it. None of those late answers may become a reading: a QC coil press made
// after the silence reaches the data file within one request period, and a later silence is
// reported ("$CONN BREAK") with no reading recorded while the instrument says nothing.
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <signal.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "driver/desktop_survey.h"
#include "survey_file_checks.h"

namespace desktop {
namespace {

namespace drv = survey::desktop_driver;
using test_support::FileBytes;
using test_support::IsConnBreak;
using test_support::Records;

constexpr char kChildEnv[] = "DESKTOP_RZ56_STALL_CHILD";
constexpr DWORD kStepLimitMs = 30000;
constexpr int kCount1 = 1000;  // channel 1's count; a coil press adds 10
// The request period while logging (the default reading interval, 0.2 s), and the most a coil
// press may take to reach the file: a request period, the answer, the handler, and a margin.
constexpr DWORD kRequestPeriodMs = 200;
constexpr DWORD kPressReachesFileMs = 1000;
// A reading record carries its request's tick. A request sent while the simulator is stopped can
// only be answered once it runs again, and only within the request's 200 ms: so no reading may
// carry a tick from just after the stop (the signal's delivery) to 200 ms and a margin before the
// simulator runs again.
constexpr DWORD kStopLandsMs = 50;
constexpr DWORD kAnsweredAfterMs = 200 + 100;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool IsReading(const std::string& r) {
  return r[0] == 'T' || r[0] == 'D' || r[0] == 'E' || r[0] == 'F' || r[0] == 'M' || r[0] == 'N' || r[0] == 'P' ||
         r[0] == 'Q';
}
int Channel1(const std::string& r) {
  return static_cast<int16_t>((static_cast<unsigned char>(r[2]) << 8) | static_cast<unsigned char>(r[3]));
}
// The tick of a reading record: that of the request it answers.
// The tick of a reading record: that of the request it answers.
uint32_t TickOf(const std::string& r) { return static_cast<uint32_t>(strtoul(r.substr(13, 10).c_str(), nullptr, 10)); }

// The simulator stopped for `ms`: the program's tick when it stopped and when it ran again.
struct Silence {
  DWORD from = 0, to = 0;
};
Silence StopFor(pid_t sim, int ms) {
  Silence s;
  s.from = GetTickCount();
  EXPECT_EQ(kill(sim, SIGSTOP), 0);
  SleepMs(ms);
  s.to = GetTickCount();
  EXPECT_EQ(kill(sim, SIGCONT), 0);
  return s;
}

// What the file says of a silence: the readings whose requests were answered while the instrument
// was stopped, and the "$CONN BREAK" records between the last reading before that stretch and the
// first after it.
struct SilenceSeen {
  int readingsWhileSilent = 0;
  std::string when;  // each such reading's tick, from the silence's start
  int breaks = 0;
};
bool Before(uint32_t tick, DWORD t) { return static_cast<int32_t>(tick - t) < 0; }
SilenceSeen Seen(const std::vector<std::string>& recs, const Silence& s) {
  SilenceSeen seen;
  const DWORD quietFrom = s.from + kStopLandsMs, quietTo = s.to - kAnsweredAfterMs;
  size_t lastBefore = 0, firstAfter = recs.size();
  for (size_t i = 0; i < recs.size(); ++i) {
    if (!IsReading(recs[i])) continue;
    const uint32_t t = TickOf(recs[i]);
    if (!Before(quietFrom, t)) lastBefore = i;
    if (Before(quietFrom, t) && Before(t, quietTo)) {
      ++seen.readingsWhileSilent;
      seen.when += " " + std::to_string(t - s.from) + " ms";
    }
    if (!Before(t, quietTo) && firstAfter == recs.size()) firstAfter = i;
  }
  for (size_t i = lastBefore; i < firstAfter; ++i) seen.breaks += IsConnBreak(recs[i]) ? 1 : 0;
  return seen;
}

// Whether the file holds a reading that carries the coil's counts.
bool HasCoilReading(const std::string& path) {
  for (const std::string& r : Records(FileBytes(path))) {
    if (IsReading(r) && Channel1(r) == kCount1 + 10) return true;
  }
  return false;
}

void StallChild() {
  plat::test::Reset(plat::Profile::Desktop);
  plat::test::UseTempRoot();
  test_support::Child sim({INSTRUMENT_SIM_PATH, "--model", "RZ56MK2", "--com", "1", "--devdir", plat::DeviceDir(),
                           "--counts", std::to_string(kCount1) + ",500,250,125"});
  ASSERT_EQ(sim.Line().rfind("COM1 -> /dev/pts/", 0), 0u);
  HANDLE program = nullptr;
  ASSERT_TRUE(drv::StartProgram("rz56mk2xp", &program, kStepLimitMs, [] {
    SurveySettings.gpsEnabled = 0;  // no receiver in this run
    LoadSaveSettings(1);
  }));
  ASSERT_TRUE(drv::StartRun(kStepLimitMs));  // the normalisation has ended
  std::wstring wpath;
  ASSERT_TRUE(drv::CreateDataFile(L"STALL", &wpath, kStepLimitMs));
  const std::string path = survey::HostPath(wpath);

  // A minute's silence in Stand By, then a stretch of logging with a silence of 10 s in it.
  StopFor(sim.Pid(), 60000);
  SleepMs(1000);
  ASSERT_TRUE(drv::Go(kStepLimitMs));
  SleepMs(2000);
  const Silence whileLogging = StopFor(sim.Pid(), 10000);
  SleepMs(2000);

  // The coil pressed: its counts reach the file within a request period and a margin.
  const DWORD pressed = GetTickCount();
  ASSERT_EQ(kill(sim.Pid(), SIGUSR1), 0);
  DWORD shown = 0;
  ASSERT_TRUE(survey::WaitFor(
      [&] {
        shown = GetTickCount();
        return HasCoilReading(path);
      },
      5000))
      << "no reading with the coil's counts reached the file";
  ASSERT_EQ(kill(sim.Pid(), SIGUSR2), 0);
  const DWORD took = shown - pressed;
  EXPECT_LT(took, kPressReachesFileMs) << "the coil press reached the file " << took << " ms after it (request period "
                                       << kRequestPeriodMs << " ms)";

  // A later silence of 2 s is reported as the first was.
  SleepMs(1000);
  const Silence later = StopFor(sim.Pid(), 2000);
  SleepMs(1000);
  ASSERT_TRUE(drv::Pause(kStepLimitMs));
  ASSERT_TRUE(drv::ExitRun(true, kStepLimitMs));
  EXPECT_EQ(drv::ExitProgram(program, kStepLimitMs), 0);

  const std::vector<std::string> recs = Records(FileBytes(path));
  for (const Silence& s : {whileLogging, later}) {
    SCOPED_TRACE(s.to - s.from);
    const SilenceSeen seen = Seen(recs, s);
    EXPECT_EQ(seen.readingsWhileSilent, 0) << "readings recorded while the instrument was silent, at" << seen.when
                                            << " of " << s.to - s.from << " ms";
    EXPECT_GE(seen.breaks, 1) << "the silence wrote no \"$CONN BREAK\"";
  }
}

TEST(Rz56StallChild, Run) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only as the child of the test below";
  StallChild();
  test_support::ExitChild("stall");
}

TEST(Rz56Stall, LateAnswersAfterASilenceNeverBecomeReadings) {
  test_support::ExpectChildChecked("Rz56StallChild.Run", std::string(kChildEnv) + "=1", "stall", 240000);
}

}  // namespace
}  // namespace desktop
