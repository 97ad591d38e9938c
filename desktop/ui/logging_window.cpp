// The logging window's classes, message tables, children and button sets, and the measuring of
// its layout at every run start.
#include <cstring>

#include "desktop/engine/models.h"
#include "desktop/engine/state.h"
#include "desktop/engine/settings.h"
#include "desktop/ui/logging.h"
#include "desktop/ui/main_window.h"
#include "desktop/ui/start_screen.h"
#include "common/window_table.h"

namespace desktop {

// Filled by MakeButtons with the monitor set, the stand-by set and the pause button. All three use
// ids counted from kLoggingButtonIdBase, so an id alone does not tell which set a button belongs
// to.
LoggingButtonsData LoggingButtons;
// Rectangles from ComputeLoggingLayout, recomputed at each run start and read by the reading
// handlers when they fill and write the numbers panel and status fields.
LoggingLayoutData LoggingLayout;

// Returns both records to their reset value, so no button handle or rectangle from an earlier
// window stays in them.
void ResetLoggingState() {
  ResetObject(LoggingButtons);
  ResetObject(LoggingLayout);
}

namespace {

// Looked up by LoggingWndProc through DispatchByTable, and any message not listed goes to
// DefWindowProcA. WM_COMMAND, WM_DEADCHAR and WM_KEYDOWN share LoggingOnCommand, so buttons and
// keys take one path. The four reading messages hand the received GPS and meter frames to their
// handlers.
constexpr survey::MessageHandler kLoggingHandlers[] = {
    {WM_CREATE, LoggingOnCreate},
    {WM_SIZE, LoggingOnSize},
    {WM_COMMAND, LoggingOnCommand},
    {WM_DEADCHAR, LoggingOnCommand},
    {WM_KEYDOWN, LoggingOnCommand},
    {WM_KEYUP, LoggingOnKeyUp},
    {WM_PAINT, LoggingOnPaint},
    {WM_TIMER, LoggingOnTimer},
    {WM_SETFOCUS, LoggingOnSetFocus},
    {WM_GPS_SENTENCE, OnGpsSentence},
    {WM_RZ56_READING, OnRz56Reading},
    {WM_READING, OnReading},
    {WM_RZ27MK2_READING, OnRz27Mk2Reading},
};
// The curve and decay classes share this table; the numbers class handles only WM_PAINT, through
// the same CurveOnPaint.
constexpr survey::MessageHandler kCurveHandlers[] = {{WM_CREATE, CurveOnCreate}, {WM_PAINT, CurveOnPaint}};
constexpr survey::MessageHandler kNumbersHandlers[] = {{WM_PAINT, CurveOnPaint}};

// The whole client area is repainted when the width or the height changes.
constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;

HBRUSH White() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }
// For a child window CreateWindowExA takes the control id in the HMENU argument.
HMENU ChildId(int id) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)); }

// A child of the logging window; when it cannot be made the logging window destroys itself and
// the creation goes on.
HWND MakeChild(HWND logging, const char* cls, const char* caption, DWORD style, int x, int y, int w, int h, int id) {
  HWND child = CreateWindowExA(0, cls, caption, style, x, y, w, h, logging, ChildId(id), AppWindows.instance, nullptr);
  if (!IsWindow(child)) {
    // The logging window is gone after this, so each later child made on it fails as well and gets
    // nullptr.
    DestroyWindow(logging);
    return nullptr;
  }
  return child;
}

// No check on the result. The button stays hidden unless style carries WS_VISIBLE, and the caption
// and rectangle come from the plan.
HWND MakeButton(HWND logging, const ButtonPlace& place, DWORD style, int id) {
  return CreateWindowExA(0, "BUTTON", place.caption, WS_CHILD | WS_TABSTOP | style, place.x, place.y, place.width,
                         place.height, logging, ChildId(id), AppWindows.instance, nullptr);
}

// Only the monitor set is visible at first; the stand-by set and the pause button are made hidden.
// The first button of each set becomes the default push button, and BM_SETSTYLE with FALSE sets
// the style without redrawing.
void MakeButtons(HWND logging) {
  // The plan depends on the model's logging setup and on the window size and line height that
  // MainOnCreate stored.
  const LoggingButtonPlan plan = PlanLoggingButtons(ThisModel().logging, ScreenLayout.windowWidth,
                                                    ScreenLayout.windowHeight, ScreenLayout.lineHeight);
  for (int i = 0; i < plan.monitor.count; ++i) {
    LoggingButtons.monitor[i] = MakeButton(logging, plan.monitor.button[i], WS_VISIBLE, kLoggingButtonIdBase + i);
  }
  SendMessageA(LoggingButtons.monitor[0], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  for (int i = 0; i < plan.standBy.count; ++i) {
    LoggingButtons.standBy[i] = MakeButton(logging, plan.standBy.button[i], 0, kLoggingButtonIdBase + i);
  }
  SendMessageA(LoggingButtons.standBy[0], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  LoggingButtons.pause = MakeButton(logging, plan.pause, 0, kLoggingButtonIdBase);
  SendMessageA(LoggingButtons.pause, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  if (IsMonitorVariant(BuildConfig)) {
    EnableWindow(LoggingButtons.monitor[0], FALSE);
    EnableWindow(LoggingButtons.monitor[1], FALSE);
  }
}

}  // namespace

// Each of these three registers a white-background class with the redraw style and returns 0 when
// the class is registered.
int RegisterCurveWnd(HINSTANCE instance) {
  return RegisterProgramClass(instance, "CurveWnd", CurveWndProc, kClassStyle, White());
}
int RegisterDecayWnd(HINSTANCE instance) {
  return RegisterProgramClass(instance, "DecayWnd", DecayWndProc, kClassStyle, White());
}
int RegisterNumbersWnd(HINSTANCE instance) {
  return RegisterProgramClass(instance, "NumbersWnd", NumbersWndProc, kClassStyle, White());
}

// Returns 1 when the logging class fails and 2 when any of the others fails. The || stops at the
// first failure, so the classes after it are not tried.
int RegisterLoggingClasses(HINSTANCE instance) {
  if (RegisterProgramClass(instance, "ScreenLogWnd", LoggingWndProc, kClassStyle,
                           CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) != 0) {
    return 1;
  }
  if (RegisterDecayWnd(instance) != 0 || RegisterCurveWnd(instance) != 0 || RegisterNumbersWnd(instance) != 0 ||
      RegisterCalibrateWnd(instance) != 0) {
    return 2;
  }
  return 0;
}

LRESULT CALLBACK LoggingWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return survey::DispatchByTable(kLoggingHandlers, DefWindowProcA, hwnd, message, wParam, lParam);
}
LRESULT CALLBACK CurveWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return survey::DispatchByTable(kCurveHandlers, DefWindowProcA, hwnd, message, wParam, lParam);
}
// Decay windows use the curve table, so they are created and painted as curve windows are.
LRESULT CALLBACK DecayWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return survey::DispatchByTable(kCurveHandlers, DefWindowProcA, hwnd, message, wParam, lParam);
}
LRESULT CALLBACK NumbersWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return survey::DispatchByTable(kNumbersHandlers, DefWindowProcA, hwnd, message, wParam, lParam);
}

// Runs inside MainOnCreate's MakeChild, after the window size and lineHeight are stored. The
// geometry must reach ScreenLayout before the settings reload, which needs the plot height for its
// pixel factors.
LRESULT LoggingOnCreate(HWND logging, UINT, WPARAM, LPARAM) {
  const LoggingGeometry g =
      ComputeLoggingGeometry(ScreenLayout.windowWidth, ScreenLayout.windowHeight, ScreenLayout.lineHeight);
  ScreenLayout.plotLeft = g.plotLeft;
  ScreenLayout.plotTop = g.plotTop;
  ScreenLayout.plotWidth = g.plotWidth;
  ScreenLayout.plotHeight = g.plotHeight;
  ScreenLayout.boxesWidth = g.boxesWidth;
  ScreenLayout.numbersTop = g.numbersTop;
  // Loaded again now that the plot height is known, for the pixel factors.
  LoadSaveSettings(kLoad);
  // Repeated because the reload can overwrite the dipole and component.
  ApplyMonitorVariantSettings();

  AppWindows.curveWnd = MakeChild(logging, "CurveWnd", "", WS_CHILD | WS_BORDER, g.plotLeft, g.plotTop, g.plotWidth,
                                  g.plotHeight, kCurveWndId);
  // Made hidden, like the curve window, and placed at a fixed offset inside the plot area.
  AppWindows.calibrateWnd = MakeChild(logging, "CalibrateWnd", "Calibration", WS_CHILD | WS_BORDER, g.plotLeft + 230,
                                      g.plotTop + 75, 260, 178, kCalibrateWndId);
  // The same HasNumbersPanel test decides, in ShowPlotWindows, whether the panel is shown again.
  const DWORD numbersShown = HasNumbersPanel(g.boxesWidth) ? WS_VISIBLE : 0;
  AppWindows.numbersWnd = MakeChild(logging, "NumbersWnd", "", WS_CHILD | numbersShown | WS_BORDER, g.plotLeft,
                                    g.numbersTop, g.boxesWidth, g.numbersHeight, kNumbersWndId);
  MakeButtons(logging);
  return 0;
}

LRESULT LoggingOnSize(HWND logging, UINT, WPARAM, LPARAM) {
  RECT client{};
  GetClientRect(logging, &client);
  return 0;
}

// Returning 0 lets the window creation go on.
LRESULT CurveOnCreate(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Measures each layout text in the font it will be drawn in and passes the widths to the pure
// ComputeLoggingLayout overload. The stations label also supplies a line height.
void ComputeLoggingLayout(HWND loggingWnd) {
  HDC dc = GetDC(loggingWnd);
  // The DC's original font is kept so it can be selected back before the DC is released.
  const HGDIOBJ previous = SelectObject(dc, AppWindows.fontNormal);
  LayoutWidths widths;
  for (int i = 0; i < kLayoutTextCount; ++i) {
    const LayoutTextInfo info = LayoutTextOf(static_cast<LayoutText>(i));
    SelectObject(dc, info.font == LayoutFont::kLarge  ? AppWindows.fontLarge
                     : info.font == LayoutFont::kBold ? AppWindows.fontBold
                                                      : AppWindows.fontNormal);
    SIZE size{};
    GetTextExtentPointA(dc, info.text, static_cast<int>(std::strlen(info.text)), &size);
    widths.width[i] = size.cx;
    if (static_cast<LayoutText>(i) == LayoutText::kStationsLabel) widths.stationsHeight = size.cy;
  }
  SelectObject(dc, previous);
  ReleaseDC(loggingWnd, dc);
  LoggingLayout = ComputeLoggingLayout(
      {ScreenLayout.windowWidth, ScreenLayout.windowHeight, ScreenLayout.lineHeight, ThisModel().logging}, widths);
  const LoggingLayoutData& l = LoggingLayout;
  // GpsBoxFields is built from the rectangles just computed, so it has to follow the assignment
  // above.
  GpsBoxFields = {{l.gpsMarkRect[0], l.gpsMarkRect[1], l.gpsLatRect, l.gpsLonRect, l.gpsPdopRect, l.gpsSatRect}};
}

void ShowPlotWindows() {
  // The drawing area starts out equal to the plot area.
  ScreenLayout.drawLeft = ScreenLayout.plotLeft;
  ScreenLayout.drawWidth = ScreenLayout.plotWidth;
  ShowWindow(AppWindows.curveWnd, SW_SHOW);
  if (HasNumbersPanel(ScreenLayout.boxesWidth)) ShowWindow(AppWindows.numbersWnd, SW_SHOW);
}

}  // namespace desktop
