// test-labels: threads
#include "common/timing.h"

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <ctime>

namespace survey {
namespace {

class DelayTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::test::Reset(); }
};

TEST_F(DelayTest, DelayWaitsOnTheVirtualTickWithoutSleeping) {
  plat::test::UseVirtualClock(1000, plat::test::MakeSystemTime(2013, 3, 5, 14, 7, 9),
                              plat::test::ClockMode::Auto);
  const auto realStart = std::chrono::steady_clock::now();
  const struct {
    DWORD start;
    int ms;
    DWORD elapsed;
  } cases[] = {
      {1000, 0, 1},           // still waits for the tick to move
      {1000, 50, 51},
      {0xFFFFFFF0u, 50, 51},  // across the wrap
      {1000, -5, 0},
  };
  for (const auto& c : cases) {
    plat::test::SetTick(c.start);
    DelayMs(c.ms);
    EXPECT_EQ(GetTickCount() - c.start, c.elapsed) << c.ms;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
}

// On the real clock the wait keeps its length on the tick counter but sleeps through it.
TEST_F(DelayTest, DelaySleepsOnTheRealClock) {
  for (int ms : {0, 3, 300}) {
    timespec cpu0{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const auto realStart = std::chrono::steady_clock::now();
    const DWORD start = GetTickCount();
    DelayMs(ms);
    const DWORD elapsed = GetTickCount() - start;
    const auto real = std::chrono::steady_clock::now() - realStart;
    timespec cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    const double cpuMs = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
    EXPECT_GT(static_cast<int32_t>(elapsed), ms);
    EXPECT_GE(real, std::chrono::milliseconds(ms));
    if (ms >= 300) {
      EXPECT_LT(cpuMs, ms * 0.05) << ms;
    }
  }
}

// The slices of DelayWhile: it gives up within one slice of its check turning false.
TEST_F(DelayTest, DelayWhileGivesUpWithinASlice) {
  plat::test::UseVirtualClock(5000, plat::test::MakeSystemTime(2013, 3, 5, 14, 7, 9),
                              plat::test::ClockMode::Auto);
  const struct {
    DWORD falseFrom;  // ms after the start; 0: false from the outset
    int ms;
    bool result;
    DWORD elapsedMin, elapsedMax;
  } cases[] = {
      {1000, 50, true, 51, 51},
      {25, 100, false, 25, 25 + kDelayCheckMs},
      {0, 100, false, 0, 0},
      {50, 50, false, 50, 51},
      {51, 50, false, 51, 51},  // seen by the check at the end
  };
  for (const auto& c : cases) {
    const DWORD start = GetTickCount();
    const bool got = DelayWhile(c.ms, [&] { return GetTickCount() - start < c.falseFrom; });
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(got, c.result) << c.falseFrom;
    EXPECT_GE(elapsed, c.elapsedMin) << c.falseFrom;
    EXPECT_LE(elapsed, c.elapsedMax) << c.falseFrom;
  }
}

// The wait serves nothing: a send made to the waiting thread stays unanswered until it is over.
TEST_F(DelayTest, ServesNoSendWhileItWaits) {
  static std::atomic<int> handled{0};
  handled = 0;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 1) {
      ++handled;
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "DelayTestWnd";
  RegisterClassA(&wc);
  HWND wnd = CreateWindowA("DelayTestWnd", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  struct Sender {
    HWND wnd;
    std::atomic<int> sending{0};
    std::atomic<int> done{0};
  } sender{wnd};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* s = static_cast<Sender*>(p);
        s->sending = 1;
        SendMessageA(s->wnd, WM_USER + 1, 0, 0);
        s->done = 1;
        return 0;
      },
      &sender, 0, nullptr);
  ASSERT_NE(t, nullptr);
  while (sender.sending.load() == 0) Sleep(1);
  DelayMs(30);
  EXPECT_EQ(handled.load(), 0);
  EXPECT_EQ(sender.done.load(), 0);
  // Served once this thread looks at its messages again.
  MSG msg;
  while (sender.done.load() == 0) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(1);
  }
  EXPECT_EQ(handled.load(), 1);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  DestroyWindow(wnd);
}

}  // namespace
}  // namespace survey
