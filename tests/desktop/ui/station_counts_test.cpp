// The station counts and logging times of the meter and RZ27-MK2 reading handlers in the running
// program, on the virtual clock: one survey of the same readings at the same moments on each build
// (Data File, GO, readings, PAUSE, New Station, GO, readings, PAUSE, New Line, GO, readings), in
// Auto and in Manual with dipole Both, and what the window shows after each stretch.
// test-labels: threads
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "desktop/engine/state.h"
#include "desktop/ui/logging.h"
#include "sim/instrument.h"

namespace desktop {
namespace {

using test::DesktopAppTest;
using test::Switches;
namespace pt = plat::test;

// What the window's four counters show: "# of Stns", "Tot. Stns", "Time" and "Tot. Time".
struct Counters {
  std::wstring line, total, time, totalTime;
  bool operator==(const Counters&) const = default;
};
void PrintTo(const Counters& c, std::ostream* os) {
  *os << '{' << std::string(c.line.begin(), c.line.end()) << " | " << std::string(c.total.begin(), c.total.end())
      << " | " << std::string(c.time.begin(), c.time.end()) << " | "
      << std::string(c.totalTime.begin(), c.totalTime.end()) << '}';
}

class StationCountsTest : public DesktopAppTest {
 protected:
  void StartLogging(int32_t model, int32_t mode) {
    model_ = model;
    Start(Switches(model));
    OnUi([mode] {
      SurveySettings.gpsEnabled = 0;
      SurveySettings.surveyMode = mode;
      SurveySettings.samplesPerReading = 1;
      SurveySettings.dipole = 2;  // Both
    });
    Key('L');
    EnterStandBy();
    Go();
  }
  void Go() {
    Key('G');
    ASSERT_EQ(SurveyRun.state.load(), kRunLogging);
  }
  void Pause() {
    Key(VK_SPACE);
    ASSERT_EQ(SurveyRun.state.load(), kRunStandBy);
  }

  // One frame of the build, released or with the trigger (the RZ27-MK2's marker) pressed.
  std::string FrameBytes(bool pressed) const {
    if (model_ == kModelRz27Mk2) {
      const unsigned char wire[16] = {0x54, static_cast<unsigned char>(pressed ? 14 : 6), 0x81, 0x00, 0x81, 0x00, 0x82,
                                      0x00, 0x82, 0x00, 0x00, 0xFA, 0x01, 0x00, 0xFF, 0xFF};
      return std::string(reinterpret_cast<const char*>(wire), sizeof wire);
    }
    sim::InstrumentOptions o;
    o.model = model_;
    o.status = pressed ? 0x74 : 0x34;
    return sim::InstrumentStream(o).Frame(0);
  }
  size_t Announced() const {
    const UINT message = model_ == kModelRz27Mk2 ? WM_RZ27MK2_READING : WM_READING;
    size_t n = 0;
    for (const pt::SendInfo& s : pt::Sends()) n += s.hwnd == AppWindows.loggingWnd && s.msg == message;
    return n;
  }
  // Frames 50 ms apart until one is handed to the logging window.
  void Announce(bool pressed) {
    const size_t before = Announced();
    for (int i = 0; i < 8 && Announced() == before; ++i) {
      com1_->Feed(FrameBytes(pressed));
      ASSERT_TRUE(pt::RunFor(50));
    }
    ASSERT_GT(Announced(), before) << "no frame was announced";
  }
  // One recorded reading msAfterGo after the last GO: in Auto the next announced frame, in Manual a
  // press of the trigger and its release.
  void ReadingAt(uint32_t msAfterGo) {
    pt::SetTick(SurveyRun.goTick + msAfterGo);
    if (SurveySettings.surveyMode == kModeManual) {
      Announce(true);
      Announce(false);
    } else {
      Announce(false);
    }
  }

  static std::wstring LastText(const RECT& r) {
    std::wstring text = L"(none)";
    for (const pt::DrawEntry& e : pt::DrawLog()) {
      if (e.op == pt::DrawOp::Text && e.window == AppWindows.loggingWnd && e.x == r.left && e.y == r.top) text = e.text;
    }
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
  }
  // The counters as last drawn.
  static Counters Shown() {
    const LoggingLayoutData& l = LoggingLayout;
    return {LastText(l.lineStationsRect), LastText(l.totalStationsRect), LastText(l.lineTimeRect),
            LastText(l.totalTimeRect)};
  }

  int32_t model_ = kModelRz12;
};

// The same survey on each build: 4 readings (the last 61 s after GO), PAUSE, New Station, a
// minute's pause, GO, 2 readings (the last 30 s after GO), PAUSE, New Line, GO, 2 readings (the
// last 10 s after GO). Every recorded reading brings the times up to it; only the time spent
// logging counts. In Auto each reading is a station; in Manual with dipole Both the meter takes
// two readings per station and the RZ27-MK2 one.
TEST_F(StationCountsTest, StationsAndTimesOfTheSameSurveyOnTheMeterAndTheRz27Mk2) {
  const struct {
    const char* name;
    int32_t model;
    int32_t mode;
    const wchar_t* stations[3][2];  // line and total after each of the three stretches
  } cases[] = {
      {"rz12xp Auto", kModelRz12, kModeAuto, {{L"4", L"4"}, {L"6", L"6"}, {L"2", L"8"}}},
      {"rz27mk2xp Auto", kModelRz27Mk2, kModeAuto, {{L"4", L"4"}, {L"6", L"6"}, {L"2", L"8"}}},
      {"rz12xp Manual Both", kModelRz12, kModeManual, {{L"2", L"2"}, {L"3", L"3"}, {L"1", L"4"}}},
      {"rz27mk2xp Manual Both", kModelRz27Mk2, kModeManual, {{L"4", L"4"}, {L"6", L"6"}, {L"2", L"8"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (program_ != nullptr) End();
    pt::Reset(plat::Profile::Desktop);
    pt::UseTempRoot();
    StartLogging(c.model, c.mode);
    pt::EnableDrawLog(true);
    for (uint32_t ms : {1000u, 2000u, 3000u, 61000u}) ReadingAt(ms);
    EXPECT_EQ(Shown(), (Counters{c.stations[0][0], c.stations[0][1], L"00:01:01", L"00:01:01"}));
    Pause();
    EXPECT_GE(SurveyRun.lineTimeMs, 61000) << "PAUSE keeps the line time";
    EXPECT_LT(SurveyRun.lineTimeMs, 62000);
    EXPECT_EQ(SurveyRun.totalTimeMs, SurveyRun.lineTimeMs);

    pt::ExpectDialog(L"New Station", [](pt::ModalContext& ctx) {
      ctx.SetText(1183, L"125");
      ctx.Click(IDOK);
    });
    Key('N');
    pt::SetTick(GetTickCount() + 60000);  // a minute in Stand By
    Go();
    pt::ClearDrawLog();
    for (uint32_t ms : {1000u, 30000u}) ReadingAt(ms);
    EXPECT_EQ(Shown(), (Counters{c.stations[1][0], c.stations[1][1], L"00:01:31", L"00:01:31"}));
    Pause();

    pt::ExpectDialog(L"New Survey Line", [](pt::ModalContext& ctx) { ctx.Click(IDOK); });
    pt::ClearDrawLog();
    Key('L');
    EXPECT_EQ(Shown(), (Counters{L"0", c.stations[1][1], L"00:00:00", L"00:01:31"})) << "the line starts anew";
    Go();
    pt::ClearDrawLog();
    for (uint32_t ms : {1000u, 10000u}) ReadingAt(ms);
    EXPECT_EQ(Shown(), (Counters{c.stations[2][0], c.stations[2][1], L"00:00:10", L"00:01:41"}));
    EXPECT_EQ(pt::PendingExpectations(), 0u);
  }
}

}  // namespace
}  // namespace desktop
