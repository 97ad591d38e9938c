// The fixture of both programs' port opener tests: the layer in the program's profile, a temporary
// drive root and the virtual clock; a window standing in for the GPS monitor, which owns the
// failure boxes; the opened ports closed at the end; and the checks of a failure box and of what
// an open set on a virtual port.
// What belongs to a program comes from its hooks, a type with:
//   kProfile: the layer's profile; UseBuild(model): the build;
//   Ports(): the LinkState port fields (instrument, GPS, marker);
//   SetMonitor(window): AppWindows.monitorGpsWnd; Reset(): the program's state after a test.
#pragma once

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <atomic>
#include <vector>

namespace test_support {

template <class Program>
class PortOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset(Program::kProfile);
    plat::test::UseTempRoot();
    plat::test::UseVirtualClock(70000, plat::test::MakeSystemTime(2014, 5, 3, 9, 0, 0), plat::test::ClockMode::Auto);
  }
  void TearDown() override {
    for (std::atomic<HANDLE>* f : Program::Ports()) {
      const HANDLE h = f->exchange(INVALID_HANDLE_VALUE);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    if (monitor_) DestroyWindow(monitor_);
    monitor_ = nullptr;
    Program::Reset();
    plat::test::Reset();
  }
  // The build, and the window standing in for the GPS monitor.
  void Use(int model) {
    Program::UseBuild(model);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"TestMonitorGpsWnd";
    RegisterClassW(&wc);
    monitor_ = CreateWindowExW(0, L"TestMonitorGpsWnd", L"Monitor GPS", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    Program::SetMonitor(monitor_);
  }
  // What the last open set on the port.
  static DCB Dcb(plat::test::VirtualPort& p) {
    DCB d{};
    EXPECT_TRUE(p.LastDcb(&d));
    return d;
  }
  static COMMTIMEOUTS Timeouts(plat::test::VirtualPort& p) {
    COMMTIMEOUTS t{};
    EXPECT_TRUE(p.LastTimeouts(&t));
    return t;
  }
  // The failure box the next open is to show, answered OK.
  static void ExpectBox(const wchar_t* text) { plat::test::ExpectMessageBox({L"Serial Port", text, IDOK}); }
  // The one failure box the opener showed: its text, caption "Serial Port", MB_OK, owned by the
  // GPS monitor window, answered OK.
  void ExpectFailureBox(const wchar_t* text) {
    const std::vector<plat::test::ModalRecord> log = plat::test::ModalLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, plat::test::ModalKind::MessageBox);
    EXPECT_EQ(log[0].text, text);
    EXPECT_EQ(log[0].caption, L"Serial Port");
    EXPECT_EQ(log[0].flags, UINT{MB_OK});
    EXPECT_EQ(log[0].owner, monitor_);
    EXPECT_TRUE(log[0].hasResult);
    EXPECT_EQ(log[0].result, IDOK);
  }

  HWND monitor_ = nullptr;
};

}  // namespace test_support
