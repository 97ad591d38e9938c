// The start of a run: the port refusals, and the run state a start leaves.
// test-labels: threads
#include "desktop/ui/run_start.h"

#include <gtest/gtest.h>
#include <plat/testing.h>

#include "app_fixture.h"
#include "desktop/engine/state.h"
#include "desktop/ui/logging.h"

namespace desktop {
namespace {

using test::DesktopAppTest;
using test::Show;
using test::Switches;
namespace pt = plat::test;

// Each row gives the GPS port as a zero-based index, so the refusal names it plus one: gps 5 gives
// Com6, and 2147483647 is expected to print as Com2147483648 with no wrap. The marker setting is
// compared as a port number, so gps 3 (COM4) clashes with marker 4 but not with marker 3.
TEST(RunStartPorts, RefusalsNameTheGpsPort) {
  const struct {
    int32_t model, gpsEnabled, instrument, gps, marker;
    const char* refusal;  // null: none
  } cases[] = {
      {kModelRz12, 1, 0, 0, 0, "Com1 Assigned to Instrument and GPS"},
      {kModelRz12, 2, 5, 5, 0, "Com6 Assigned to Instrument and GPS"},  // any value above 0 is enabled
      {kModelRz12, 0, 0, 0, 0, nullptr},                                 // GPS off: no conflict
      {kModelRz12, 1, 0, 3, 4, nullptr},                                 // the marker only counts on the RZ27-MK2
      {kModelRz27Mk2, 1, 0, 3, 4, "Com4 Assigned to Hard Marker and GPS"},  // marker setting 4 names COM4
      {kModelRz27Mk2, 1, 0, 3, 3, nullptr},
      {kModelRz27Mk2, 0, 0, 3, 4, nullptr},
      {kModelRz27Mk2, 1, 0, 3, 0, nullptr},                              // marker disabled
      {kModelRz12, 1, 2147483647, 2147483647, 0, "Com2147483648 Assigned to Instrument and GPS"},
      {kModelRz12, 1, -1, -1, 0, "Com0 Assigned to Instrument and GPS"},
  };
  for (const auto& c : cases) {
    const auto refusal = PortConflict(c.model, c.gpsEnabled, c.instrument, c.gps, c.marker);
    // A wrong refusal or a wrong absence fails here once, and the streamed fields identify the
    // row.
    EXPECT_EQ(refusal.has_value(), c.refusal != nullptr) << c.model << " " << c.instrument << " " << c.gps;
    // The text is compared only when both sides have a refusal, so a presence mismatch is not
    // reported twice.
    if (refusal && c.refusal) {
      EXPECT_EQ(*refusal, c.refusal);
    }
  }
}

TEST_F(DesktopAppTest, ARefusedStartLeavesTheStartScreen) {
  Start(Switches(kModelRz12));
  // Putting the GPS port on the instrument's port is what forces the refusal.
  OnUi([] { SurveySettings.gpsPort = SurveySettings.instrumentPort; });
  // The box is queued before the key that raises it, and IDOK answers it.
  pt::ExpectMessageBox({L"Serial Port", L"Com1 Assigned to Instrument and GPS", IDOK});
  Key('L');
  EXPECT_EQ(MainMenu.mode, 0);
  EXPECT_FALSE(pt::IsVisible(AppWindows.loggingWnd));
  for (HWND b : AppWindows.menuButtons) EXPECT_TRUE(pt::IsVisible(b));
}

TEST_F(DesktopAppTest, AStartShowsTheMonitorSetInMonitoring) {
  Start(Switches(kModelRz12));
  OnUi([] {
    // These are stale values from an earlier run, which the start must overwrite.
    SurveyRun.state = kRunStandBy;
    SurveyRun.softMarkerHeld = 1;
    SurveySettings.surveyMode = kModeManual;
    SurveySettings.samplesPerReading = 4;
  });
  Key('L');
  EXPECT_EQ(MainMenu.mode, 1);
  EXPECT_EQ(SurveyRun.state.load(), kRunMonitor);
  EXPECT_EQ(SurveyRun.softMarkerHeld.load(), 0);
  EXPECT_EQ(SurveyRun.averaging, 1);
  EXPECT_EQ(SurveyRun.modeAtStart, kModeManual);
  EXPECT_TRUE(pt::IsVisible(LoggingButtons.monitor[0]));
  // The low four style bits hold the button type, so the monitor button must be the default push
  // button.
  EXPECT_EQ(pt::Style(LoggingButtons.monitor[0]) & 0x0F, DWORD{BS_DEFPUSHBUTTON});
  // The six fields the GPS reader turns red are the layout's.
  const LoggingLayoutData& l = LoggingLayout;
  const RECT fields[] = {l.gpsMarkRect[0], l.gpsMarkRect[1], l.gpsLatRect, l.gpsLonRect, l.gpsPdopRect, l.gpsSatRect};
  for (int i = 0; i < GpsBoxFieldsData::kFields; ++i) {
    // A zero right edge would mean an uncomputed layout, which an all-zero field would match
    // without failing.
    EXPECT_NE(fields[i].right, 0) << i;
    EXPECT_EQ(Show(GpsBoxFields.field[i]), Show(fields[i])) << i;
  }
}

}  // namespace
}  // namespace desktop
