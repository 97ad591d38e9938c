// The logging window: its classes, message table, creation (the plot child and the three button
// sets) and paint, and the drawing pieces that the run-state commands share.
#include <cwchar>
#include <string>

#include "handheld/engine/readers.h"
#include "handheld/engine/state.h"
#include "handheld/logging/layout.h"
#include "handheld/logging/logging.h"
#include "handheld/logging/screen.h"
#include "common/window_table.h"

namespace handheld {

// Holds the window handles of the monitor, stand-by and pause button sets, with the count, first
// and selected fields that ShowStandBySet and ShowMonitorButtons reset.
LoggingButtonsData LoggingButtons;
// Overwritten on every paint by the computed field rectangles, so the draw helpers called outside
// paint use the rectangles of the last paint.
LoggingLayoutData LoggingLayout;
// Both resets restore value-initialised defaults; LoggingOnCreate then indexes the monitor buttons
// with the reset selected value.
void ResetLoggingButtons() { LoggingButtons = LoggingButtonsData{}; }
void ResetLoggingLayout() { LoggingLayout = LoggingLayoutData{}; }

namespace {

// LoggingWndProc dispatches through this table and sends any message not listed to DefWindowProcW;
// WM_KEYDOWN shares the WM_COMMAND handler, so key presses and button clicks take one path.
constexpr survey::MessageHandler kLoggingHandlers[] = {
    {WM_CREATE, LoggingOnCreate},
    {WM_PAINT, LoggingOnPaint},
    {WM_COMMAND, LoggingOnCommand},
    {WM_TIMER, LoggingOnTimer},
    {WM_READING, OnReading},
    {WM_ZOL12_READING, OnZol12Reading},
    {WM_RZ27MK2_READING, OnRz27Mk2Reading},
    {WM_GPS_SENTENCE, OnGpsSentence},
    {WM_KEYDOWN, LoggingOnCommand},
    {WM_KEYUP, LoggingOnKeyUp},
};

// Rows 0-7 landscape, 8-15 landscape RZ27-MK2, 16-23 portrait, 24-31 portrait RZ27-MK2; in each
// block the first four are Auto and Wheel (pause keys 0 to 3), the last four Manual.
constexpr const wchar_t* kPauseCaptions[kPauseCaptionRows] = {
    L"TAP ME or press any key to Pause",
    L"TAP ME or press SPACE bar to Pause",
    L"TAP ME or press ENTER key to Pause",
    L"TAP ME or press P key to Pause",
    L"Trigger to Log, Tap/any key to Pause",
    L"Trigger to Log, Tap or press SPACE bar to Pause",
    L"Trigger to Log, Tap or press ENTER key to Pause",
    L"Trigger to Log, Tap or press P key to Pause",

    L"TAP ME or press any non numeric key to Pause",
    L"TAP ME or press SPACE bar to Pause",
    L"TAP ME or press ENTER key to Pause",
    L"TAP ME or press P key to Pause",
    L"Trigger to Log, Tap or non numeric key to Pause",
    L"Trigger to Log, Tap or press SPACE bar to Pause",
    L"Trigger to Log, Tap or press ENTER key to Pause",
    L"Trigger to Log, Tap or press P key to Pause",

    L"TAP ME or press any key to Pause",
    L"TAP ME or press SPACE bar to Pause",
    L"TAP ME or press ENTER key to Pause",
    L"TAP ME or press P key to Pause",
    L"Trigger to Log, Tap/any key to Pause",
    L"Trigger to Log, Tap/SPACE to Pause",
    L"Trigger to Log, Tap/ENTER to Pause",
    L"Trigger to Log, Tap/P to Pause",

    L"TAP ME or press any non numeric key to Pause",
    L"TAP ME or press SPACE bar to Pause",
    L"TAP ME or press ENTER key to Pause",
    L"TAP ME or press P key to Pause",
    L"Trigger to Log, Tap or press any non numeric key to Pause",
    L"Trigger to Log, Tap/SPACE to Pause",
    L"Trigger to Log, Tap/ENTER to Pause",
    L"Trigger to Log, Tap/P to Pause",
};

// The '&' marks each caption's mnemonic letter; a caption's index is also its button's offset from
// kLoggingButtonIdBase.
constexpr const wchar_t* kMonitorCaptions[kMonitorButtons] = {L"&Create File", L"E&xit"};
constexpr const wchar_t* kMonitorCaptionsMk2[kMonitorButtonsMk2] = {L"&Create File", L"C&alibrate",
                                                                    L"D&el Calibr.", L"E&xit"};
// Shorter captions for portrait, where each of the four buttons is 57 pixels wide instead of 77.
constexpr const wchar_t* kMonitorCaptionsMk2Portrait[kMonitorButtonsMk2] = {L"&Cr. File", L"C&alib.",
                                                                            L"D&el Cal.", L"E&xit"};
// Go, at index 0, is the button ShowStandBySet frames as selected.
constexpr const wchar_t* kStandByCaptions[kStandByButtons] = {L"&Go",   L"&Line", L"&NStn",
                                                              L"&Cmnt", L"&Menu", L"E&xit"};

// Centred on the GPS row by DrawGpsRow when GPS input is off.
constexpr const wchar_t* kGpsDisabled = L"GPS  Input  disabled";

// Button row geometry, fixed at creation by the orientation.
struct ButtonGeometry {
  // Left edge of the first button in every set.
  int x0;
  // Pitch is the distance between left edges, so the gap is pitch minus width: 158 - 154 = 4
  // pixels in landscape.
  int monitorWidth, monitorPitch;
  int standByWidth, standByPitch;
  // One wide button, because the pause buttons all sit at x0.
  int pauseWidth;
};
// Landscape: the sixth stand-by button starts at 4 + 5 * 52 = 264 and ends at 314; the pause
// button spans 4 to 316.
constexpr ButtonGeometry kLandscapeButtons{4, 154, 158, 50, 52, 312};
constexpr ButtonGeometry kPortraitButtons{2, 114, 118, 38, 39, 236};
// With y = windowHeight - 22 in LoggingOnCreate, this leaves 2 pixels below the buttons.
constexpr int kButtonHeight = 20;

// The control ID is kLoggingButtonIdBase plus the index within its set, so the three sets reuse
// the same IDs and only the shown set tells them apart.
HWND MakeButton(HWND parent, const wchar_t* caption, DWORD style, int x, int y, int width, int index) {
  return CreateWindowW(L"BUTTON", caption, style | BS_PUSHBUTTON, x, y, width, kButtonHeight, parent,
                       reinterpret_cast<HMENU>(static_cast<intptr_t>(kLoggingButtonIdBase + index)),
                       AppWindows.instance, nullptr);
}

// The previous font handle is dropped; the paint handler restores the font it saved at the start.
void SelectNormal(HDC dc) { SelectObject(dc, AppWindows.fontNormal); }
void SelectBold(HDC dc) { SelectObject(dc, AppWindows.fontBold); }

// Returns nullptr for a mode outside 0 to 2, and the paint handler then draws no mode word.
const wchar_t* SurveyModeWord(int32_t model, int32_t mode) {
  switch (mode) {
    case 0:
      return L"Auto";
    case 1:
      // The ZOL12's second mode, Wheel, is the survey setup's "Manual".
      return ModelRowOf(model).modes == ModeChoice::kTwoSecondWheel ? L"Manual" : L"Wheel";
    case 2:
      return L"Manual";
    default:
      return nullptr;  // a mode outside the table has no word
  }
}

// With GPS on, draws the labels and their starting placeholders: the fix count, NO FIX, N/A for
// PDOP and 0 satellites.
void DrawGpsRow(HDC dc, const LoggingPaintLayout& layout) {
  const LoggingLayoutData& f = layout.fields;
  SelectNormal(dc);
  if (SurveySettings.gpsEnabled == 1) {
    wchar_t text[16];
    DrawTextAt(dc, 5, f.gpsRowY, L"Pos");
    DrawTextAt(dc, f.gpsMarkRect.left, f.gpsMarkRect.top, L"/");
    DrawTextAt(dc, f.gpsMarkRect.right + 1, f.gpsRowY, L"#");
    // Left-justified in five characters, for example 42 gives "42   ".
    swprintf(text, 16, L"%-5d", SurveyRun.gpsFixCount);
    DrawTextAt(dc, f.gpsCountRect.left, f.gpsCountRect.top, text);
    DrawTextAt(dc, f.gpsFixRect.left, f.gpsFixRect.top, L"NO FIX");
    DrawTextAt(dc, layout.pdopLabelX, f.gpsRowY, L"PDOP:");
    DrawTextAt(dc, f.gpsPdopRect.left, f.gpsPdopRect.top, L"N/A");
    DrawTextAt(dc, layout.satLabelX, f.gpsRowY, L"Sat:");
    swprintf(text, 16, L"%2d", 0);
    DrawTextAt(dc, f.gpsSatRect.left, f.gpsSatRect.top, text);
  } else if (BuildConfig.rz27Mk2Diagnostics == 0) {
    DrawCentredAt(dc, f.gpsRowY, kGpsDisabled);
  }
}

}  // namespace

// ---- Shared pieces -----------------------------------------------------------------------------

int MonitorButtonCount(int32_t model) {
  // Models that calibrate get the four-button set, all others the two-button set.
  return ModelRowOf(model).calibrates ? kMonitorButtonsMk2 : kMonitorButtons;  // with Calibrate and Del Calibr.
}

// A key outside 0 to 3 falls back to 0: 7 gives 0, while 2 stays 2.
int32_t EffectivePauseKey(int32_t pauseKey) { return pauseKey >= 0 && pauseKey <= 3 ? pauseKey : 0; }

// Manual (mode 2) adds 4 to pick the Trigger captions; for example key 3 in Manual gives button 7,
// and Auto and Wheel share 0 to 3.
int PauseButtonIndex(int32_t pauseKey, int32_t surveyMode) {
  return EffectivePauseKey(pauseKey) + (surveyMode == 2 ? 4 : 0);
}

// For example, portrait on a model with its own pause keys and i = 5 gives 5 + 16 + 8 = 29,
// "Trigger to Log, Tap/SPACE to Pause".
int PauseCaptionRow(bool portrait, int32_t model, int i) {
  return i + (portrait ? 16 : 0) + (ModelRowOf(model).ownPauseKeys ? 8 : 0);
}

// A row outside the table gives an empty caption instead of reading past it.
const wchar_t* PauseCaption(int row) { return row >= 0 && row < kPauseCaptionRows ? kPauseCaptions[row] : L""; }

// An unknown state gives an empty word, so DrawStateField then only erases the field.
const wchar_t* StateWord(int32_t state) {
  switch (state) {
    case kRunStandBy:
      return L"Stand By";
    case kRunMonitor:
      return L"Monitor";
    case kRunLogging:
      return L"Logging";
    default:
      return L"";
  }
}

// The length comes from wcslen, so the text must be a non-null, terminated string; TextWidth has
// the same rule.
void DrawTextAt(HDC dc, int x, int y, const wchar_t* text) {
  TextOutW(dc, x, y, text, static_cast<int>(wcslen(text)));
}

int TextWidth(HDC dc, const wchar_t* text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
  return size.cx;
}

// Centres on the window width: a 100-pixel text in a 320-pixel window starts at x = 110. A text
// wider than the window gets a negative x.
void DrawCentredAt(HDC dc, int y, const wchar_t* text) {
  DrawTextAt(dc, (ScreenLayout.windowWidth - TextWidth(dc, text)) / 2, y, text);
}

// Fills with the same light grey brush the LoggingWnd class paints its background with. The paint
// handler draws text transparently, so a field has to be erased before its new text or the old
// text shows through.
void EraseField(HDC dc, const RECT& rect) {
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void DrawStateField(HDC dc, int32_t state) {
  SelectNormal(dc);
  EraseField(dc, LoggingLayout.stateRect);
  DrawTextAt(dc, LoggingLayout.stateRect.left, LoggingLayout.stateRect.top, StateWord(state));
}

// Shows at most 8 characters: "ABCDEFGHIJ" becomes "File:ABCDEFGH". Nothing is erased first, so it
// relies on a freshly painted background.
void DrawFileName(HDC dc) {
  // The name's bytes widened one by one, as they were narrowed from the dialog's path.
  std::wstring text = L"File:";
  for (size_t i = 0; i < SurveyRun.dataFileName.size() && i < 8; ++i) {
    // Going through unsigned char maps bytes 0x80 to 0xFF to U+0080 to U+00FF, where a plain char
    // could be negative.
    text += static_cast<wchar_t>(static_cast<unsigned char>(SurveyRun.dataFileName[i]));
  }
  SelectNormal(dc);
  DrawTextAt(dc, 5, LoggingLayout.topRowY, text.c_str());
}

// The paint handler passes erase = false because BeginPaint has already painted the background.
void DrawLineName(HDC dc, bool erase) {
  SelectBold(dc);
  if (erase) EraseField(dc, LoggingLayout.lineNameRect);
  DrawTextAt(dc, LoggingLayout.lineNameRect.left, LoggingLayout.lineNameRect.top, SurveySettings.surveyLine);
}

void DrawStation(HDC dc) {
  wchar_t text[64];
  // Two decimals, left-justified in 11 characters: 12.5 becomes "12.50" followed by six spaces.
  swprintf(text, 64, L"%-11.2f", SurveyRun.station);
  SelectBold(dc);
  EraseField(dc, LoggingLayout.stationRect);
  DrawTextAt(dc, LoggingLayout.stationRect.left, LoggingLayout.stationRect.top, text);
}

// TRUE makes the button redraw at once; BS_DEFPUSHBUTTON gives the heavy frame that marks the
// selected button.
void SetButtonFrame(HWND button, bool framed) {
  SendMessageW(button, BM_SETSTYLE, framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void HidePauseButtons() {
  for (HWND b : LoggingButtons.pause) ShowWindow(b, SW_HIDE);
}

void ShowStandBySet() {
  // Hides only the monitor buttons this model created, whose number MonitorButtonCount gives.
  for (int i = 0; i < MonitorButtonCount(BuildConfig.modelIndex); ++i) ShowWindow(LoggingButtons.monitor[i], SW_HIDE);
  HidePauseButtons();
  for (HWND b : LoggingButtons.standBy) {
    SetButtonFrame(b, false);
    ShowWindow(b, SW_SHOW);
  }
  // The selection restarts at Go, the first stand-by button.
  LoggingButtons.count = kStandByButtons;
  LoggingButtons.first = 0;
  LoggingButtons.selected = 0;
  SetButtonFrame(LoggingButtons.standBy[0], true);
}

void ShowMonitorButtons() {
  for (HWND b : LoggingButtons.standBy) ShowWindow(b, SW_HIDE);
  HidePauseButtons();
  const int n = MonitorButtonCount(BuildConfig.modelIndex);
  for (int i = 0; i < n; ++i) {
    SetButtonFrame(LoggingButtons.monitor[i], false);
    ShowWindow(LoggingButtons.monitor[i], SW_SHOW);
    // Each monitor button is also enabled as it is shown.
    EnableWindow(LoggingButtons.monitor[i], TRUE);
  }
  LoggingButtons.count = n;
  LoggingButtons.first = 0;
  LoggingButtons.selected = 0;
  SetButtonFrame(LoggingButtons.monitor[0], true);
}

// InvalidateRect with TRUE plus UpdateWindow paints and clears the plot child first, so the
// profile drawn after it is not erased. Focus then goes back so keys reach the logging window's
// handlers.
void RedrawPlot(HWND loggingWnd) {
  InvalidateRect(AppWindows.curveWnd, nullptr, TRUE);
  UpdateWindow(AppWindows.curveWnd);
  RedrawProfile(AppWindows.curveWnd);
  SetFocus(loggingWnd);
}

// ---- Classes and procedure ---------------------------------------------------------------------

namespace {

// No class style, no extra bytes, no icon, no menu, the arrow cursor, a stock background brush.
bool RegisterPlainClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int brush) {
  // Returns false when RegisterClassW fails with a zero atom.
  WNDCLASSW wc{};
  wc.style = 0;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
  wc.lpszClassName = name;
  return RegisterClassW(&wc) != 0;
}

}  // namespace

// Returns 0 on success, 1 if the logging class fails and 2 if the plot class fails; in that last
// case the logging class stays registered.
int RegisterLoggingClasses(HINSTANCE instance) {
  if (!RegisterPlainClass(instance, L"LoggingWnd", LoggingWndProc, LTGRAY_BRUSH)) return 1;
  return RegisterCurveWnd(instance) != 0 ? 2 : 0;
}

int RegisterCurveWnd(HINSTANCE instance) {
  return RegisterPlainClass(instance, L"CurveWnd", CurveWndProc, WHITE_BRUSH) ? 0 : 1;
}

LRESULT CALLBACK LoggingWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return survey::DispatchByTable(kLoggingHandlers, DefWindowProcW, hwnd, message, wParam, lParam);
}

// ---- Creation ----------------------------------------------------------------------------------

LRESULT LoggingOnCreate(HWND hwnd, UINT, WPARAM, LPARAM) {
  // The child starts one pixel up and left of the plot area and is one pixel larger, so its
  // WS_BORDER frames the plot: plotLeft = 10 puts it at x = 9. Its child ID is 5.
  AppWindows.curveWnd = CreateWindowW(L"CurveWnd", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, ScreenLayout.plotLeft - 1,
                                      ScreenLayout.plotTop - 1, ScreenLayout.plotWidth + 1,
                                      ScreenLayout.plotHeight + 1, hwnd, reinterpret_cast<HMENU>(5),
                                      AppWindows.instance, nullptr);

  const bool portrait = ScreenLayout.portrait != 0;
  const ButtonGeometry& g = portrait ? kPortraitButtons : kLandscapeButtons;
  // Every set sits in one row, 22 pixels above the window's bottom.
  const int y = ScreenLayout.windowHeight - 22;
  const int32_t model = BuildConfig.modelIndex;

  constexpr DWORD kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  constexpr DWORD kHidden = WS_CHILD | WS_TABSTOP;
  // Four buttons fit in the space of two by halving pitch and width, with the division after the
  // multiply: landscape i = 3 gives x = 4 + 474 / 2 = 241 and width 77, ending at 318.
  if (ModelRowOf(model).calibrates) {  // the monitor buttons with Calibrate and Del Calibr.
    const wchar_t* const* captions = portrait ? kMonitorCaptionsMk2Portrait : kMonitorCaptionsMk2;
    for (int i = 0; i < kMonitorButtonsMk2; ++i) {
      LoggingButtons.monitor[i] =
          MakeButton(hwnd, captions[i], kShown, g.x0 + (i * g.monitorPitch) / 2, y, g.monitorWidth / 2, i);
    }
  } else {
    for (int i = 0; i < kMonitorButtons; ++i) {
      LoggingButtons.monitor[i] =
          MakeButton(hwnd, kMonitorCaptions[i], kShown, g.x0 + i * g.monitorPitch, y, g.monitorWidth, i);
    }
  }
  // Indexes with selected, so it must be in range when the window is created. FALSE skips the
  // redraw because nothing has been painted yet; the monitor set starts visible and the other sets
  // start hidden.
  SendMessageW(LoggingButtons.monitor[LoggingButtons.selected], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  LoggingButtons.count = MonitorButtonCount(model);
  LoggingButtons.first = 0;

  for (int i = 0; i < kStandByButtons; ++i) {
    LoggingButtons.standBy[i] =
        MakeButton(hwnd, kStandByCaptions[i], kHidden, g.x0 + i * g.standByPitch, y, g.standByWidth, i);
  }
  // All pause buttons share one rectangle at x0; each gets the caption for its key and mode from
  // PauseCaptionRow.
  for (int i = 0; i < kPauseButtons; ++i) {
    LoggingButtons.pause[i] =
        MakeButton(hwnd, PauseCaption(PauseCaptionRow(ScreenLayout.portrait, model, i)), kHidden, g.x0, y, g.pauseWidth, i);
  }
  // Sets the frame-timing baseline at the moment the window is created.
  LinkState.lastFrameTick = GetTickCount();
  return 0;
}

// ---- Paint -------------------------------------------------------------------------------------

LRESULT LoggingOnPaint(HWND hwnd, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  SetBkMode(dc, TRANSPARENT);
  // Keeps the original font so it can be selected back before EndPaint.
  HGDIOBJ oldFont = SelectObject(dc, AppWindows.fontNormal);

  // The layout is measured with this DC's font on every paint and copied to LoggingLayout, so any
  // drawing before the first paint uses the default rectangles.
  const LoggingPaintLayout layout = ComputeLoggingLayout(CurrentScreen(), MeasureLayoutTexts(dc));
  LoggingLayout = layout.fields;
  const LoggingLayoutData& f = LoggingLayout;
  // The file name, line name and station are drawn only while a data file is open.
  const bool fileOpen = SurveyRun.dataFile.IsOpen();

  if (fileOpen) DrawFileName(dc);
  DrawStateField(dc, SurveyRun.state);

  EraseField(dc, f.batteryRect);
  SYSTEM_POWER_STATUS_EX2 power{};
  // TRUE asks for a fresh reading instead of a cached one.
  GetSystemPowerStatusEx2(&power, sizeof power, TRUE);
  wchar_t text[32];
  // Right-aligned in three digits: 87 gives " 87%".
  swprintf(text, 32, L"%3d%%", static_cast<int>(power.BatteryLifePercent));
  SelectBold(dc);
  DrawTextAt(dc, f.batteryRect.left, f.batteryRect.top, text);
  // Records the time of this battery draw, so the periodic battery refresh counts from here.
  SurveyRun.lastBatteryTick = GetTickCount();

  SelectNormal(dc);
  if (const wchar_t* mode = SurveyModeWord(BuildConfig.modelIndex, SurveySettings.surveyMode)) {
    DrawTextAt(dc, 130, f.topRowY, mode);
  }
  DrawTextAt(dc, 5, f.lineRowY, L"Ln:");
  if (fileOpen) DrawLineName(dc, false);

  SelectNormal(dc);
  // Models and modes that count readings show "S", a colon and a starting count of 0; all others
  // show "Stn:".
  if (ShowsReadingCount(BuildConfig.modelIndex, SurveySettings.surveyMode)) {
    DrawTextAt(dc, kStationLabelX, f.lineRowY, L"S");
    DrawTextAt(dc, layout.manualColonX, f.lineRowY, L":");
    DrawTextAt(dc, f.readingCountRect.left, f.readingCountRect.top, L"0");
  } else {
    DrawTextAt(dc, kStationLabelX, f.lineRowY, L"Stn:");
  }
  if (fileOpen) DrawStation(dc);

  DrawGpsRow(dc, layout);

  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
  // Keeps keyboard input on the logging window after every paint.
  SetFocus(hwnd);
  return 0;
}

}  // namespace handheld
