// The driver's watch over a logging stretch, against a small program on its own UI thread whose
// readings are handed over by sends from a thread of the test, as a reader hands them over.
// test-labels: threads
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "driver/driver_steps.h"

namespace {

constexpr UINT kReading = WM_APP + 1;  // a reading handed over and recorded
constexpr UINT kHold = WM_APP + 2;     // holds the UI thread for a second

std::atomic<int> g_recorded{0};  // readings recorded by the program
std::atomic<bool> g_logging{true};
std::atomic<bool> g_held{false};

LRESULT CALLBACK StretchProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case kReading:
      if (g_logging) ++g_recorded;
      return 0;
    case kHold:
      g_held = true;
      std::this_thread::sleep_for(std::chrono::seconds(1));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(h, msg, w, l);
  }
}

int WINAPI StretchMain(HINSTANCE inst, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc{};
  wc.hInstance = inst;
  wc.lpfnWndProc = StretchProc;
  wc.lpszClassName = L"Stretch";
  if (!RegisterClassW(&wc)) return 1;
  if (!CreateWindowExW(0, L"Stretch", L"Stretch", WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr, inst, nullptr)) {
    return 16;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return static_cast<int>(msg.wParam);
}

// The last reading comes while the watch, having waited a while for it, goes to see whether the
// run still logs: its handler pauses the stretch, and the watch, finding the run no longer
// Logging, reports the stretch complete rather than the run ended. (The UI thread is held while
// the reading and then the watch's look queue up behind it, in that order.)
TEST(LoggingStretch, ALastReadingJustBeforeTheWatchLooksCompletesIt) {
  HANDLE program = plat::test::RunProgram(StretchMain, plat::Profile::Handheld, {320, 240});
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(plat::test::WaitIdle());
  HWND window = plat::test::FindTop(L"Stretch");
  ASSERT_NE(window, nullptr);

  survey::StretchHooks hooks;
  int counted = 0;  // on the UI thread
  hooks.isReading = [window](HWND h, UINT msg) { return h == window && msg == kReading; };
  hooks.recordedSince = [&counted] {
    const int n = g_recorded - counted;
    counted += n;
    return n;
  };
  hooks.pause = [] { g_logging = false; };
  hooks.logging = [] { return g_logging.load(); };
  hooks.standBy = [] { return !g_logging; };
  std::thread feeder([window] {
    SendMessageW(window, kReading, 0, 0);
    PostMessageW(window, kHold, 0, 0);
    while (!g_held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SendMessageW(window, kReading, 0, 0);
  });
  std::string failure;
  EXPECT_EQ(survey::WatchStretch(hooks, 2, 5000, &failure), 2) << failure;
  feeder.join();
  EXPECT_EQ(g_recorded, 2);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(plat::test::Wait(program), 0);
  CloseHandle(program);
  plat::test::Reset();
}

}  // namespace
