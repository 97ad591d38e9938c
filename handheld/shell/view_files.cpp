// The file review window ViewFilesWnd: its class, creation (the plot child, the line box and ten
// buttons), paint (title, station label, scales and the value fields' layout), and one handler for
// the buttons, the line box, the key-downs and the characters.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "handheld/engine/state.h"
#include "handheld/logging/dialogs.h"
#include "handheld/logging/screen.h"
#include "common/window_table.h"
#include "handheld/logging/dialog_support.h"
#include "handheld/shell/file_review.h"
#include "handheld/shell/file_review_rules.h"
#include "handheld/shell/shell.h"

namespace handheld {

namespace {

// Commands, key-downs, characters and focus loss all go to ViewFilesOnCommand, which turns them
// into one review action; WM_SIZE is accepted and ignored.
constexpr survey::MessageHandler kViewFilesHandlers[] = {
    {WM_CREATE, ViewFilesOnCreate},     {WM_PAINT, ViewFilesOnPaint},   {WM_COMMAND, ViewFilesOnCommand},
    {WM_KEYDOWN, ViewFilesOnCommand},   {WM_CHAR, ViewFilesOnCommand}, {WM_KILLFOCUS, ViewFilesOnCommand},
    {WM_SIZE, ViewFilesOnSize},
};

// Caption i belongs to button i, whose control id is kReviewButtonIdBase + i; an ampersand
// underlines the following letter as the button's mnemonic.
constexpr const wchar_t* kButtonCaptions[kReviewButtons] = {
    L"<<--", L"<--", L"|<--", L"-->|", L"-->", L"-->>", L"&File", L"&Scale", L"E&xit", L"?",
};

// A scale value as "%d" shows it: cut toward zero, within the int range.
int ScaleInt(float v) {
  // NaN gives 0; other values are clamped as doubles before the cast so the conversion stays
  // defined: -3.9 gives -3 and 1e12 gives INT32_MAX.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}

// The line box's label at the top left of its field, clipped to it.
void DrawLineLabel(HDC dc, const wchar_t* text) {
  RECT r = FileReview.lineLabelRect;
  // DrawTextW takes a writable RECT, hence the copy; a length of -1 draws up to the terminating
  // zero.
  DrawTextW(dc, text, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void StoreFields(const ReviewFields& f) {
  // The layout is computed at each paint and copied here, so ShowCursorValues, DrawScales and
  // MoveSelection draw into the rectangles the last paint laid out.
  FileReview.row1Y = f.row1Y;
  FileReview.row2Y = f.row2Y;
  FileReview.underPlotY = f.underPlotY;
  FileReview.bottomY = f.bottomY;
  FileReview.lineLabelRect = f.lineLabel;
  FileReview.fileRect = f.file;
  FileReview.stationRect = f.station;
  FileReview.scaleRect = f.scale;
  FileReview.scaleRectC = f.scaleC;
  FileReview.scaleRectI = f.scaleI;
  for (int i = 0; i < kReviewChannels; ++i) FileReview.valueRect[i] = f.value[i];
  FileReview.iceRect = f.ice;
}

void DrawScales(HDC dc) {
  const SurveySettingsData& s = SurveySettings;
  const ModelRow& row = ThisModel();
  wchar_t text[96];
  if (row.splitReviewScale) {
    EraseField(dc, FileReview.scaleRectC);
    EraseField(dc, FileReview.scaleRectI);
    swprintf(text, 96, L"C:%d/%d", ScaleInt(s.scale1Min), ScaleInt(s.scale1Max));
    DrawTextAt(dc, FileReview.scaleRectC.left, FileReview.scaleRectC.top, text);
    swprintf(text, 96, L"I:%d/%d", ScaleInt(s.scale2Min), ScaleInt(s.scale2Max));
    DrawTextAt(dc, FileReview.scaleRectI.left + 2, FileReview.scaleRectI.top, text);
    return;
  }
  EraseField(dc, FileReview.scaleRect);
  if (row.reviewChannels == 0) return;  // the RZ89 shows no scales
  // Otherwise one field carries every range, two pixels in from its left edge on the bottom row; a
  // scale choice not listed leaves it erased. With scale1 -10.7..40.2 and scale2 0..100, the first
  // case shows "C:-10/40  I:0/100".
  switch (row.scales) {
    case ScaleChoice::kConductivityInphase:
      swprintf(text, 96, L"C:%d/%d  I:%d/%d", ScaleInt(s.scale1Min), ScaleInt(s.scale1Max), ScaleInt(s.scale2Min),
               ScaleInt(s.scale2Max));
      break;
    case ScaleChoice::kConductivity:
      swprintf(text, 96, L"C:%d/%d", ScaleInt(s.scale1Min), ScaleInt(s.scale1Max));
      break;
    case ScaleChoice::kThicknessInphase:
      swprintf(text, 96, L"T:%.1f/%.1f  I:%d/%d", static_cast<double>(s.scale1Min), static_cast<double>(s.scale1Max),
               ScaleInt(s.scale2Min), ScaleInt(s.scale2Max));
      break;
    default:
      return;
  }
  DrawTextAt(dc, FileReview.scaleRect.left + 2, FileReview.bottomY, text);
}

void Repaint(HWND window) {
  // Erasing the background and then calling UpdateWindow paints at once rather than through the
  // message queue, so drawing that follows lands on the new picture.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// The plot drawn again at once from the per-slot arrays (grid, curves and bar when a file shows).
void RepaintPlot() { Repaint(AppWindows.viewCurveWnd); }

// ---- Line box -------------------------------------------------------------------------------

void ShowSelectedLine() {
  // The combo's zero-based index is currentLine, while the file's lines are addressed from 1,
  // hence currentLine + 1 in ExtractLine.
  SendMessageW(FileReview.lineBox, CB_SETCURSEL, static_cast<WPARAM>(FileReview.currentLine), 0);
}

void LineBoxNotification(HWND window, WORD code) {
  switch (code) {
    case CBN_SELENDOK: {
      const LRESULT selection = SendMessageW(FileReview.lineBox, CB_GETCURSEL, 0, 0);
      // A negative selection means none; choosing the line already shown re-reads nothing. A new
      // line restarts at the first screen: slots 1 to slotsPerScreen from row 1, with the cursor
      // at slot 50.
      if (selection >= 0 && selection != FileReview.currentLine) {
        FileReview.lastSlot = FileReview.slotsPerScreen;
        FileReview.firstSlot = 1;
        FileReview.firstRow = 1;
        FileReview.cursorSlot = 50;
        FileReview.currentLine = static_cast<int32_t>(selection);
        ExtractLine(FileReview.file, FileReview.currentLine + 1);
        ReadLineRows(1, FileReview.lastSlot, 1);
        ShowCursorValues(FileReview.cursorSlot);
      }
      // With open cleared the plot paints its grid only; open is set back at once so later paints
      // draw the curves again.
      FileReview.open = 0;
      RepaintPlot();  // the grid alone
      FileReview.open = 1;
      ShowSelectedLine();
      SetFocus(window);
      break;
    }
    case CBN_CLOSEUP:
      ShowSelectedLine();
      // Two paints: the first, with open cleared, draws the grid alone; the second draws the grid,
      // curves and cursor bar.
      FileReview.open = 0;
      RepaintPlot();
      FileReview.open = 1;
      RepaintPlot();
      SetFocus(window);
      break;
    case CBN_SELENDCANCEL:
      SetFocus(window);
      break;
    default:
      break;
  }
}

// ---- Actions ----------------------------------------------------------------------------------

// Tab: the default-button frame moves on; on the line box the label turns bold and its list opens.
void MoveSelection(HWND window) {
  const int32_t old = FileReview.selectedButton;
  // Only an index inside the button array has a frame to clear; kLineBoxSelection stands for the
  // line box, not a button.
  if (old >= 0 && old < kReviewButtons) SetButtonFrame(FileReview.buttons[old], false);
  const int32_t selected = NextReviewSelection(old);
  FileReview.selectedButton = selected;
  {
    // The label is drawn in bold while the line box holds the selection and in the normal font
    // otherwise, and the DC's previous font is put back.
    WindowDc dc(window);
    EraseField(dc, FileReview.lineLabelRect);
    HGDIOBJ font = SelectObject(dc, selected == kLineBoxSelection ? AppWindows.fontBold : AppWindows.fontNormal);
    DrawLineLabel(dc, L"Ln");
    SelectObject(dc, font);
  }
  if (selected == kLineBoxSelection) {
    SendMessageW(FileReview.lineBox, CB_SHOWDROPDOWN, TRUE, 0);
    SetFocus(FileReview.lineBox);
  } else {
    SetButtonFrame(FileReview.buttons[selected], true);
  }
}

void RunSlotAction(HWND window, int32_t action) {
  // The slot arithmetic works on a copy of the review state; only cursorSlot and firstRow come
  // back, while firstSlot and lastSlot stay as they are.
  SlotState state;
  state.firstRow = FileReview.firstRow;
  state.cursorSlot = FileReview.cursorSlot;
  state.rowCount = FileReview.rowCount;
  state.slotsPerScreen = FileReview.slotsPerScreen;
  state.lastSlot = FileReview.lastSlot;
  state.pageStep = FileReview.pageStep;
  const SlotStep step = SlotAction(action, state);
  // The bar moves before cursorSlot is overwritten, since MoveCursorBar needs the old slot to
  // restore the column it saved.
  if (step.cursorMoved) MoveCursorBar(FileReview.cursorSlot, step.cursorSlot);
  FileReview.cursorSlot = step.cursorSlot;
  FileReview.firstRow = step.firstRow;
  // When the rows change, the arrays are read again before the values and the plot are redrawn
  // from them.
  if (step.reread) ReadLineRows(FileReview.firstSlot, FileReview.lastSlot, FileReview.firstRow);
  if (step.showValues) ShowCursorValues(FileReview.cursorSlot);
  if (step.reread) RepaintPlot();
  SetFocus(window);
}

void FileAction(HWND window) {
  // The plot is invalidated before the chooser runs so it redraws afterwards; the SIP is hidden
  // and the window repainted even when no file was picked.
  InvalidateRect(AppWindows.viewCurveWnd, nullptr, TRUE);
  OpenReviewFile(AppWindows.viewCurveWnd);
  ShowSipButton(0);
  SetSipPreference(window, 0);
  Repaint(window);
  if (FileReview.open != 1) return;  // no file chosen
  SendMessageW(FileReview.lineBox, CB_RESETCONTENT, 0, 0);
  IndexLines(FileReview.file);
  ExtractLine(FileReview.file, 1);
  FileReview.currentLine = 0;
  FileReview.cursorSlot = FirstCursorSlot(FileReview.rowCount);
  FileReview.lastSlot = FileReview.slotsPerScreen;
  FileReview.firstSlot = 1;
  FileReview.firstRow = 1;
  ReadLineRows(1, FileReview.slotsPerScreen, 1);
  RepaintPlot();
  Repaint(window);  // the title and the values at the cursor
  SetFocus(window);
}

void ScaleAction(HWND window) {
  // The SIP is shown for typing in the dialog and hidden after it; both windows repaint so the
  // scale texts and grid follow the new ranges.
  ShowSipButton(1);
  SetSipPreference(window, 1);
  const bool single = ThisModel().scales == ScaleChoice::kConductivity;  // the RZ45's one scale
  RunDialogByName(window, single ? L"GetNewProfileScale45" : L"GetNewProfileScale12",
                  ProfileScaleDlgProc);
  ShowSipButton(0);
  SetSipPreference(window, 0);
  Repaint(window);
  RepaintPlot();
  SetFocus(window);
}

void ExitAction(HWND window) {
  // The handle is reset to INVALID_HANDLE_VALUE, so a later Exit skips CloseHandle; the window is
  // hidden, not destroyed.
  FileReview.open = 0;
  if (FileReview.file != INVALID_HANDLE_VALUE) CloseHandle(FileReview.file);
  FileReview.file = INVALID_HANDLE_VALUE;
  InvalidateRect(window, nullptr, TRUE);
  InvalidateRect(AppWindows.viewCurveWnd, nullptr, TRUE);
  SendMessageW(FileReview.lineBox, CB_RESETCONTENT, 0, 0);
  ShowWindow(window, SW_HIDE);
}

void RunAction(HWND window, int32_t action) {
  switch (action) {
    // The six stepping buttons share one path through SlotAction.
    case kActionStart:
    case kActionBack:
    case kActionLeft:
    case kActionRight:
    case kActionOn:
    case kActionEnd:
      RunSlotAction(window, action);
      break;
    case kActionFile:
      FileAction(window);
      break;
    case kActionScale:
      ScaleAction(window);
      break;
    case kActionExit:
      ExitAction(window);
      break;
    case kActionHelp:
      MessageBoxW(window, ReviewHelpText(BuildConfig.storageRoot).c_str(), L"View Files Help", MB_OK);
      SetFocus(window);
      break;
    case kActionLine:
      // Line opens the line box's list and gives it the focus, as a Tab onto it does.
      SendMessageW(FileReview.lineBox, CB_SHOWDROPDOWN, TRUE, 0);
      SetFocus(FileReview.lineBox);
      break;
    default:
      break;
  }
}

}  // namespace

int RegisterViewFilesWnd(HINSTANCE instance) {
  // Returns 1 when the review class fails, 2 when the plot class fails and 0 when both register,
  // treating a nonzero RegisterProgramClass result as failure.
  if (RegisterProgramClass(instance, L"ViewFilesWnd", ViewFilesWndProc, LTGRAY_BRUSH) != 0) return 1;
  return RegisterViewCurveWnd(instance) != 0 ? 2 : 0;
}

LRESULT CALLBACK ViewFilesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return survey::DispatchByTable(kViewFilesHandlers, DefWindowProcW, window, message, wParam, lParam);
}

LRESULT ViewFilesOnCreate(HWND window, UINT, WPARAM, LPARAM) {
  FileReview.firstSlot = 1;
  // One slot per pixel column inside the border: a plotWidth of 240 gives slots 1 to 238 on
  // screen.
  FileReview.lastSlot = FileReview.slotsPerScreen = ScreenLayout.plotWidth - 2;
  // The plot child sits one pixel up and left of the plot area and one pixel larger, so its border
  // frames that area.
  AppWindows.viewCurveWnd =
      CreateWindowW(L"ViewCurveWnd", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, ScreenLayout.plotLeft - 1,
                    ScreenLayout.plotTop - 1, ScreenLayout.plotWidth + 1, ScreenLayout.plotHeight + 1, window,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(kViewCurveWndId)), AppWindows.instance, nullptr);
  const ReviewScreen screen = CurrentScreen();
  const RECT box = LineBoxRect(screen);
  constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
  FileReview.lineBox = CreateWindowW(L"combobox", L"", kBoxStyle, box.left, box.top, box.right - box.left,
                                     box.bottom - box.top, window,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(kLineBoxId)), AppWindows.instance,
                                     nullptr);
  for (int i = 0; i < kReviewButtons; ++i) {
    const RECT r = ReviewButtonRect(screen, i);
    FileReview.buttons[i] =
        CreateWindowW(L"BUTTON", kButtonCaptions[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER | BS_PUSHBUTTON,
                      r.left, r.top, r.right - r.left, r.bottom - r.top, window,
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kReviewButtonIdBase + i)), AppWindows.instance,
                      nullptr);
  }
  // The stored selection's button starts with the default-button frame; the line box selection
  // gets none here.
  const int32_t selected = FileReview.selectedButton;
  if (selected >= 0 && selected < kReviewButtons) {
    SendMessageW(FileReview.buttons[selected], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  }
  return 0;
}

LRESULT ViewFilesOnPaint(HWND window, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, AppWindows.fontNormal);
  const bool portrait = ScreenLayout.portrait != 0;
  const wchar_t* label = portrait ? L"Line" : L"Ln";

  // Widths are measured in the normal font just selected, and the field layout is recomputed from
  // them on each paint before anything is drawn.
  ReviewTextWidths widths;
  widths.lineLabel = TextWidth(dc, label);
  widths.fileField = TextWidth(dc, L"File:WWWWWWWW");
  widths.stationLabel = TextWidth(dc, L"Stn:");
  widths.stationDigits = TextWidth(dc, L"999999999");
  widths.mk2Scale = TextWidth(dc, L"C:99999/99999");
  StoreFields(ComputeReviewFields(CurrentScreen(), widths));

  DrawLineLabel(dc, label);
  DrawTextAt(dc, 5, FileReview.row1Y, L"File:");
  if (FileReview.open == 1) {
    EraseField(dc, FileReview.fileRect);
    std::wstring text = L"File:";
    // The title holds at most 8 bytes and ends early at a zero byte; each byte is widened from
    // code page 1252.
    for (int i = 0; i < 8 && FileReview.title[i] != 0; ++i) {
      text += plat::Cp1252ToWide(static_cast<unsigned char>(FileReview.title[i]));
    }
    DrawTextAt(dc, 5, FileReview.row1Y, text.c_str());
    // The cursor values are drawn during the paint by ShowCursorValues, which opens its own DC on
    // the review window.
    ShowCursorValues(FileReview.cursorSlot);
  }
  DrawTextAt(dc, ScreenLayout.plotLeft, FileReview.row2Y, L"Stn:");
  DrawScales(dc);

  SelectObject(dc, oldFont);
  EndPaint(window, &ps);
  return 0;
}

LRESULT ViewFilesOnCommand(HWND window, UINT message, WPARAM wParam, LPARAM) {
  // slotsPerScreen is refreshed from the plot width on every input, as at creation.
  FileReview.slotsPerScreen = ScreenLayout.plotWidth - 2;
  // The line box's notifications are handled apart; anything else goes through ReviewInputAction,
  // which uses the selected button to turn the message into an action or none.
  if (message == WM_COMMAND && LOWORD(wParam) == kLineBoxId) {
    LineBoxNotification(window, HIWORD(wParam));
    return 0;
  }
  const int32_t action = ReviewInputAction(message, wParam, FileReview.selectedButton);
  if (action == kReviewTab) {
    MoveSelection(window);
  } else if (action != kReviewNoAction) {
    RunAction(window, action);
  }
  return 0;
}

// Size changes need no work; returning 0 marks the message as handled.
LRESULT ViewFilesOnSize(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace handheld
