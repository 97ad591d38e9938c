// The driver's screenshot waits for a settled screen: after a PAUSE, whose repaint blanks the
// numbers panel and the GPS position, the picture is taken only once a reading and the GPS
// receiver's fix have been drawn again. The instrument and the receiver stream on virtual ports.
// The run is a child process, as the other runs are.
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "driver/desktop_survey.h"
#include "sim/gps.h"
#include "sim/instrument.h"
#include "sim/virtual_sink.h"
#include "desktop/engine/state.h"
#include "desktop/ui/logging.h"

namespace {

namespace drv = survey::desktop_driver;

constexpr char kChildEnv[] = "DESKTOP_DRIVER_SETTLE_CHILD";
constexpr DWORD kStepLimitMs = 60000;
constexpr double kStreamMs = 120000;

// Black text pixels in a rectangle of a window (the logging window or its numbers panel).
size_t TextPixels(HWND window, const RECT& rc) {
  return static_cast<size_t>(plat::test::OnUiThread([window, &rc] {
    return static_cast<LRESULT>(plat::test::CountPixels(window, rc, RGB(0, 0, 0)));
  }));
}

void SettleChild() {
  plat::test::Reset(plat::Profile::Desktop);
  const std::string root = plat::test::UseTempRoot();
  auto com1 = plat::test::AttachVirtualPort(1);
  auto com4 = plat::test::AttachVirtualPort(4);
  sim::InstrumentOptions instrument;
  instrument.status = 0x34;  // vertical, no marker
  sim::InstrumentStream frames(instrument);
  sim::NmeaStream sentences(sim::GpsOptions{});
  const DWORD start = GetTickCount();
  sim::FeedVirtualPort(*com1, frames, start, nullptr, kStreamMs);
  sim::FeedVirtualPort(*com4, sentences, start, nullptr, kStreamMs);

  HANDLE program = nullptr;
  ASSERT_TRUE(drv::StartProgram("rz12xp", &program, kStepLimitMs, drv::EnableGps));
  ASSERT_TRUE(drv::StartRun(kStepLimitMs));
  std::wstring path;
  ASSERT_TRUE(drv::CreateDataFile(L"", &path, kStepLimitMs));
  std::string failure;
  ASSERT_EQ(drv::LoggingStretch(12, kStepLimitMs, &failure), 12) << failure;

  const std::string shot = root + "/settled.png";
  std::string late;
  ASSERT_TRUE(survey::SaveSettledScreen(drv::Settle(), shot, survey::kSettleLimitMs, &late));
  EXPECT_EQ(late, "");
  EXPECT_GT(std::filesystem::file_size(shot), 0u);
  // What the picture shows is still on the screen, painted: the pause's repaint left both blank.
  const desktop::LoggingLayoutData& l = desktop::LoggingLayout;
  EXPECT_EQ(plat::test::OnUiThread([] {
              return LRESULT{plat::test::UpdateRegion(desktop::AppWindows.loggingWnd).empty() &&
                             plat::test::UpdateRegion(desktop::AppWindows.numbersWnd).empty()};
            }),
            1)
      << "a paint was pending";
  EXPECT_GT(TextPixels(desktop::AppWindows.numbersWnd, l.valueRect[0]), 0u) << "no reading in the numbers panel";
  EXPECT_GT(TextPixels(desktop::AppWindows.loggingWnd, l.gpsLatRect), 0u) << "no position in the GPS box";

  ASSERT_TRUE(drv::ExitRun(true, kStepLimitMs));
  EXPECT_EQ(drv::ExitProgram(program, kStepLimitMs), 0);
}

TEST(DriverSettle, Child) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs only as the child of the test below";
  SettleChild();
  test_support::ExitChild("settle");
}

TEST(DriverSettle, TheScreenshotWaitsForAReadingAndAFixAfterThePause) {
  test_support::ExpectChildChecked("DriverSettle.Child", std::string(kChildEnv) + "=1", "settle", 600000);
}

}  // namespace
