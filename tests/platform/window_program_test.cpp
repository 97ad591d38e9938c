// A small window program run on its own UI thread: found, read, clicked, typed into, waited for,
// captured, and ended through its message loop.
// test-labels: threads
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "window_test_util.h"

namespace {

// Control IDs of the two SmallButton children. kButtonColour is the fill ButtonProc paints, and
// the test later reads it off the screen.
constexpr int kStartId = 3;
constexpr int kEntryId = 4;
constexpr COLORREF kButtonColour = RGB(0, 0, 200);

// Set by SmallWinMain on the program's own thread. The test thread then compares it with the
// thread OnUiThread runs on, so it is atomic.
std::atomic<DWORD> g_programThread{0};

// On button release, ButtonProc sends BN_CLICKED with its control ID to the parent synchronously.
// Its paint fills the whole client with kButtonColour, which BeginPaint clips to the update
// region.
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_LBUTTONUP:
      SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), reinterpret_cast<LPARAM>(h));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      HBRUSH b = CreateSolidBrush(kButtonColour);
      FillRect(dc, &rc, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(h, msg, w, l);
  }
}

// The buttons are created during WM_CREATE, so they exist before SmallWinMain's CreateWindowExW
// returns. WM_DESTROY posts quit code 7, which becomes the program's exit code.
LRESULT CALLBACK MainProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE:
      CreateWindowExW(0, L"SmallButton", L"Start", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, h,
                      reinterpret_cast<HMENU>(uintptr_t{kStartId}), nullptr, nullptr);
      CreateWindowExW(0, L"SmallButton", L"", WS_CHILD | WS_VISIBLE, 10, 50, 80, 30, h,
                      reinterpret_cast<HMENU>(uintptr_t{kEntryId}), nullptr, nullptr);
      return 0;
    case WM_COMMAND:
      if (LOWORD(w) == kStartId) SetWindowTextW(h, L"Started");
      return 0;
    case WM_CHAR: {
      wchar_t text[64];
      HWND entry = GetDlgItem(h, kEntryId);
      // A limit of 62 copies at most 61 characters, so text[n] and text[n + 1] stay inside the
      // 64-slot buffer. Each WM_CHAR appends one character to the entry's text.
      const int n = GetWindowTextW(entry, text, 62);
      text[n] = static_cast<wchar_t>(w);
      text[n + 1] = 0;
      SetWindowTextW(entry, text);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(7);
      return 0;
    default:
      return DefWindowProcW(h, msg, w, l);
  }
}

// Register failures return 1 or 2, and a failed window returns 16. The second class reuses wc, so
// the buttons also get the light-gray brush. The loop ends on WM_QUIT, whose wParam is the
// returned code.
int WINAPI SmallWinMain(HINSTANCE inst, HINSTANCE, LPWSTR, int show) {
  g_programThread = GetCurrentThreadId();
  WNDCLASSW wc{};
  wc.hInstance = inst;
  wc.lpfnWndProc = MainProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = L"SmallApp";
  if (!RegisterClassW(&wc)) return 1;
  wc.lpfnWndProc = ButtonProc;
  wc.lpszClassName = L"SmallButton";
  if (!RegisterClassW(&wc)) return 2;
  HWND main = CreateWindowExW(0, L"SmallApp", L"Small", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, inst, nullptr);
  if (!main) return 16;
  ShowWindow(main, show);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::test::Reset(); }
};

// The sequence runs: start on a 320×240 handheld screen, find the window by title and by its
// lowercased class name, click Start, type into the main window and read the entry's text. Screen
// (200,200) shows main's light-gray brush. WM_CLOSE destroys main by default, and WM_DESTROY's
// quit code 7 is what Wait returns.
TEST_F(ProgramTest, FoundReadClickedTypedIntoCapturedAndEnded) {
  HANDLE program = plat::test::RunProgram(SmallWinMain, plat::Profile::Handheld, {320, 240});
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(plat::test::WaitIdle());

  HWND main = plat::test::FindTop(L"Small");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(plat::test::FindTop(L"smallapp"), main);
  HWND start = plat::test::Child(main, kStartId);
  HWND entry = plat::test::Child(main, kEntryId);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(plat::test::Text(start), L"Start");
  EXPECT_EQ(plat::test::WindowRect(main).right, 320);  // CW_USEDEFAULT fills the handheld screen
  EXPECT_EQ(plat::test::OnUiThread([] { return static_cast<LRESULT>(GetCurrentThreadId()); }),
            static_cast<LRESULT>(g_programThread.load()));

  plat::test::Click(start);
  ASSERT_TRUE(plat::test::WaitIdle());
  EXPECT_EQ(plat::test::Text(main), L"Started");

  plat::test::TypeText("Ab1?");
  ASSERT_TRUE(plat::test::WaitIdle());
  EXPECT_EQ(plat::test::Text(entry), L"Ab1?");

  const std::string shot = plat::test::OutputPath("window_program_screen.png");
  ASSERT_TRUE(plat::SaveScreenPng(shot.c_str()));
  struct stat st{};
  ASSERT_EQ(stat(shot.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 100);
  const RECT button = plat::test::ClientRectScreen(start);
  EXPECT_EQ(plat::test::ScreenPixel(button.left + 5, button.top + 5), kButtonColour);
  EXPECT_EQ(plat::test::ScreenPixel(200, 200), RGB(192, 192, 192));

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(plat::test::Wait(program), 7);
  EXPECT_FALSE(IsWindow(main));
  CloseHandle(program);
}

// Thread-local state whose clean-up takes a while after the program's code has returned.
std::atomic<bool> g_slowCleanUpDone{false};
// The destructor runs when a thread that has used this object exits. Only a thread that set used
// sleeps for 100 ms and raises the flag, so threads that never touched it end at once.
struct SlowCleanUp {
  bool used = false;
  ~SlowCleanUp() {
    if (!used) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_slowCleanUpDone = true;
  }
};
thread_local SlowCleanUp t_slowCleanUp;

// The program returns 5 at once. Wait must return only after the thread-exit destructor has
// finished, so the flag is already true.
TEST_F(ProgramTest, WaitReturnsOnlyOnceTheProgramThreadHasEndedWhole) {
  g_slowCleanUpDone = false;
  HANDLE program = plat::test::RunProgram(
      +[](HINSTANCE, HINSTANCE, LPWSTR, int) -> int {
        t_slowCleanUp.used = true;
        return 5;
      },
      plat::Profile::Handheld);
  EXPECT_EQ(plat::test::Wait(program), 5);
  EXPECT_TRUE(g_slowCleanUpDone.load());
  CloseHandle(program);
}

// ExitProcess(255) on the program's thread comes back from Wait as code 255, and the test itself
// goes on running.
TEST_F(ProgramTest, AnExitProcessOnTheUiThreadComesBackAsTheCode) {
  HANDLE program = plat::test::RunProgram(
      +[](HINSTANCE, HINSTANCE, LPWSTR, int) -> int { ExitProcess(255); }, plat::Profile::Handheld);
  EXPECT_EQ(plat::test::Wait(program), 255);
  CloseHandle(program);
}

}  // namespace
