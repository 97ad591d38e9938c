// The GPS monitor window (MonitorGPSWnd): the lines of the GPS receiver in a list, and four buttons
// that pause and resume the display, send a command to the receiver and leave. The monitor's reader
// (GpsMonitorThread) stores each line and has this window painted; the paint adds the line.
#include "handheld/shell/gps_monitor.h"

#include "handheld/engine/state.h"
#include "handheld/engine/timing.h"
#include "common/window_table.h"
#include "handheld/logging/dialog_support.h"
#include "handheld/shell/shell.h"

namespace handheld {

// The one shared monitor record: button, list and edit handles, the running and paused flags, the
// framed button and the command text, read and written by every handler below.
GpsMonitorData GpsMonitor;

// Replaces the whole record with a value-initialized one, so handles, flags, selection and command
// all go back together.
void ResetGpsMonitor() { GpsMonitor = GpsMonitorData{}; }

namespace {

constexpr int kCommandEditId = 854;  // of the GPS message dialog
// The edit starts with this text; Send later copies whatever the edit then holds into the command
// buffer.
constexpr wchar_t kPresetCommand[] = L"$PASHS,NME,SAT,A,ON";
// Position i is button i's caption, and the same i is the action its id maps back to in
// MonitorGpsOnCommand.
constexpr const wchar_t* kButtonCaptions[4] = {L"&Go", L"&Pause", L"&Send", L"E&xit"};

// WM_CHAR goes to the command handler as well, which then reads wParam as a character through
// MonitorCharAction instead of as a control id.
constexpr survey::MessageHandler kMonitorHandlers[] = {
    {WM_CREATE, MonitorGpsOnCreate},   {WM_PAINT, MonitorGpsOnPaint}, {WM_COMMAND, MonitorGpsOnCommand},
    {WM_CHAR, MonitorGpsOnCommand},    {WM_SIZE, MonitorGpsOnSize},
};

// Both null and INVALID_HANDLE_VALUE count as no handle, so neither is ever passed to the thread
// or port calls.
bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// The reader is only ever suspended or resumed through a handle this monitor started.
void SuspendReader() {
  if (Valid(WorkerThreads.gps)) SuspendThread(WorkerThreads.gps);
}
void ResumeReader() {
  if (Valid(WorkerThreads.gps)) ResumeThread(WorkerThreads.gps);
}
// Loads the port with acquire order, pairing with the acq_rel exchange in Exit.
void Purge(DWORD flags) { PurgeComm(LinkState.gpsPort.load(std::memory_order_acquire), flags); }

// Snapshot of the three fields the rule functions take, so those rules never touch the global
// record.
MonitorState CurrentState() { return MonitorState{GpsMonitor.running, GpsMonitor.paused, GpsMonitor.selected}; }

// An index outside 0 to 3 gives nullptr instead of reading past the four buttons.
HWND Button(int i) { return i >= 0 && i < 4 ? GpsMonitor.buttons[i] : nullptr; }

void MoveFrame(int32_t selected) {
  // An unchanged index would be unframed and then framed again; returning early skips both
  // restyles.
  if (selected == GpsMonitor.selected) return;
  SendMessageW(Button(GpsMonitor.selected), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  GpsMonitor.selected = selected;
  SendMessageW(Button(GpsMonitor.selected), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// The buttons of a state: "&Go" offered while paused, "&Pause" while running.
void ApplyState(const MonitorState& next) {
  // Go and Pause share one place at x 2, so exactly one of them is shown and enabled, chosen by
  // running.
  const bool running = next.running == 1;
  ShowWindow(Button(kMonitorGo), running ? SW_HIDE : SW_SHOW);
  EnableWindow(Button(kMonitorGo), running ? FALSE : TRUE);
  ShowWindow(Button(kMonitorPause), running ? SW_SHOW : SW_HIDE);
  EnableWindow(Button(kMonitorPause), running ? TRUE : FALSE);
  GpsMonitor.running = next.running;
  GpsMonitor.paused = next.paused;
  // Runs after the flags are stored; MoveFrame still compares against the old selection held in
  // the record.
  MoveFrame(next.selected);
}

void Go(HWND window) {
  // Both buffers are emptied before the reader resumes, so it starts on fresh data and not on
  // bytes queued during the pause.
  Purge(PURGE_TXCLEAR);
  Purge(PURGE_RXCLEAR);
  ResumeReader();
  // Example: paused {running 0, paused 1, selected Go} becomes {1, 0, Pause}, so Pause replaces Go
  // and takes the frame.
  ApplyState(MonitorStateAfter(kMonitorGo, CurrentState()));
  SetFocus(window);
}

void Pause(HWND window) {
  SuspendReader();
  Purge(PURGE_TXCLEAR);
  Purge(PURGE_RXCLEAR);
  ApplyState(MonitorStateAfter(kMonitorPause, CurrentState()));
  SetFocus(window);
}

// The command goes out while the reader is held, between purges of both buffers; the display runs
// afterwards, also when it was paused before.
void Send(HWND window) {
  // The input panel is shown for typing in the dialog and hidden again below on OK and cancel
  // alike.
  ShowSipButton(1);
  SetSipPreference(window, 1);
  // Seeds the buffer from the edit, so the dialog opens with the edit's current text, hand edits
  // included; the count leaves room for the terminator.
  GetWindowTextW(GpsMonitor.edit, GpsMonitor.command, kGpsCommandMax + 1);
  // Only result 1, from the dialog's OK, sends; any other result leaves the edit and the port
  // untouched.
  if (RunDialogByName(window, L"GetGPSMessage", GpsMessageDlgProc) == 1) {
    SetWindowTextW(GpsMonitor.edit, GpsMonitor.command);
    // Room for the narrowed command plus the CR LF that GpsCommandLine appends.
    char line[kGpsCommandMax + 3];
    const int length = GpsCommandLine(GpsMonitor.command, line, sizeof line);
    // A paused reader is already suspended; suspending it again would raise its suspend count, and
    // the single ResumeReader below would leave it held.
    if (GpsMonitor.paused == 0) {
      SuspendReader();
      DelayMs(2);
    }
    Purge(PURGE_TXCLEAR);
    DelayMs(2);
    Purge(PURGE_RXCLEAR);
    DelayMs(2);
    DWORD put = 0;
    WriteFile(LinkState.gpsPort.load(std::memory_order_acquire), line, static_cast<DWORD>(length), &put, nullptr);
    DelayMs(5);
    ResumeReader();
    // Example: from paused, Send gives running 1 and paused 0, matching the resume just done.
    ApplyState(MonitorStateAfter(kMonitorSend, CurrentState()));
  }
  ShowSipButton(0);
  SetSipPreference(window, 0);
  SetFocus(window);
}

// The port is closed first, so that a paused reader, once resumed, finds it closed and ends; its
// handle is then closed and the slot emptied.
void Exit(HWND window) {
  // The exchange takes the handle and leaves INVALID_HANDLE_VALUE in one atomic step, so only the
  // thread that got the handle closes it.
  const HANDLE port = LinkState.gpsPort.exchange(INVALID_HANDLE_VALUE, std::memory_order_acq_rel);
  if (Valid(port)) CloseHandle(port);
  if (GpsMonitor.paused == 1) ResumeReader();
  ReleaseThreadHandle(WorkerThreads.gps);
  ApplyState(MonitorStateAfter(kMonitorExit, CurrentState()));
  // The window is hidden, not destroyed, so its controls stay for the next start.
  ShowWindow(window, SW_HIDE);
}

}  // namespace

int RegisterMonitorGpsWnd(HINSTANCE instance) {
  return RegisterProgramClass(instance, L"MonitorGPSWnd", MonitorGpsWndProc, LTGRAY_BRUSH);
}

LRESULT CALLBACK MonitorGpsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return survey::DispatchByTable(kMonitorHandlers, DefWindowProcW, window, message, wParam, lParam);
}

LRESULT MonitorGpsOnCreate(HWND window, UINT, WPARAM, LPARAM) {
  const bool portrait = ScreenLayout.portrait == 1;
  const int height = ScreenLayout.windowHeight;
  // Example: portrait gives a 236-wide list and edit with 76-wide buttons at x 2, 82, 162;
  // landscape gives 316 wide with 104-wide buttons at 2, 108, 214.
  const int width = portrait ? 236 : 316;
  const int buttonWidth = portrait ? 76 : 104;
  const int buttonX[4] = {2, 2, portrait ? 82 : 108, portrait ? 162 : 214};
  for (int i = 0; i < 4; ++i) {
    // Only Go starts hidden, matching a monitor that opens running with Pause offered.
    const DWORD style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | (i == kMonitorGo ? 0 : WS_VISIBLE);
    // Id kMonitorButtonIdBase + i lets MonitorGpsOnCommand recover action i by subtraction.
    GpsMonitor.buttons[i] =
        CreateWindowExW(0, L"BUTTON", kButtonCaptions[i], style, buttonX[i], height - 28, buttonWidth, 24, window,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(kMonitorButtonIdBase + i)),
                        AppWindows.instance, nullptr);
  }
  GpsMonitor.list = CreateWindowExW(0, L"LISTBOX", L"  ", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_EXTENDEDSEL,
                                    2, 2, width, portrait ? 260 : 178, window,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(kMonitorListId)),
                                    AppWindows.instance, nullptr);
  // Buttons sit at windowHeight - 28 and the edit at windowHeight - 54, so both rows are placed
  // from the bottom of the window.
  GpsMonitor.edit = CreateWindowExW(0, L"EDIT", kPresetCommand, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 2,
                                    height - 54, width, 22, window,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(kMonitorEditId)),
                                    AppWindows.instance, nullptr);
  // Go disabled and Pause enabled, the same as ApplyState with running 1.
  EnableWindow(Button(kMonitorGo), FALSE);
  EnableWindow(Button(kMonitorPause), TRUE);
  SendMessageW(Button(GpsMonitor.selected), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  return 0;
}

LRESULT MonitorGpsOnPaint(HWND window, UINT, WPARAM, LPARAM) {
  // A paint adds at most one line, and only when the reader has marked one ready and GPS input is
  // on.
  if (GpsState.sentenceValid == 1 && SurveySettings.gpsEnabled == 1) {
    // The oldest line at index 0 is dropped first, so the list never grows past kMonitorMaxLines.
    if (SendMessageW(GpsMonitor.list, LB_GETCOUNT, 0, 0) >= kMonitorMaxLines) {
      SendMessageW(GpsMonitor.list, LB_DELETESTRING, 0, 0);
    }
    const LRESULT index =
        SendMessageW(GpsMonitor.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GpsState.sentenceWide));
    // Without LBS_SORT the line is appended; a negative index means it was not added and the list
    // is not scrolled.
    if (index >= 0) SendMessageW(GpsMonitor.list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    // Marks the line consumed, so a later paint with no new line adds nothing.
    GpsState.sentenceValid = 0;
    UpdateWindow(GpsMonitor.list);
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  GetClientRect(window, &client);
  DrawTextW(dc, L"  ", -1, &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  EndPaint(window, &ps);
  UpdateWindow(window);
  SetFocus(window);  // the keys go to this window, not to the edit
  return 0;
}

LRESULT MonitorGpsOnCommand(HWND window, UINT message, WPARAM wParam, LPARAM) {
  const MonitorState state = CurrentState();
  int action = -1;
  if (message == WM_COMMAND) {
    // An id whose offset is not one of the four actions is rejected by MonitorActionOffered and
    // leaves -1.
    action = static_cast<int>(LOWORD(wParam)) - kMonitorButtonIdBase;
    // Also blocks the hidden one of Go and Pause, e.g. Go while running.
    if (!MonitorActionOffered(action, state)) action = -1;
  } else {
    int32_t selected = state.selected;
    // Tab only moves the frame and returns -1; other keys leave selected unchanged.
    action = MonitorCharAction(wParam, state, &selected);
    MoveFrame(selected);
  }
  switch (action) {
    case kMonitorGo:
      Go(window);
      break;
    case kMonitorPause:
      Pause(window);
      break;
    case kMonitorSend:
      Send(window);
      break;
    case kMonitorExit:
      Exit(window);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT MonitorGpsOnSize(HWND, UINT, WPARAM, LPARAM) { return 0; }

// ---- Pure rules ------------------------------------------------------------------------------

bool MonitorActionOffered(int action, const MonitorState& state) {
  // Go is offered only while not running and Pause only while running, matching which one is
  // shown; Send and Exit always are.
  switch (action) {
    case kMonitorGo:
      return state.running == 0;
    case kMonitorPause:
      return state.running == 1;
    case kMonitorSend:
    case kMonitorExit:
      return true;
    default:
      return false;
  }
}

int MonitorCharAction(WPARAM ch, const MonitorState& state, int32_t* selected) {
  *selected = state.selected;
  int action = -1;
  switch (ch) {
    case '\t': {
      // An out-of-range selection starts from 3, so the first step lands on 0.
      int32_t next = state.selected >= 0 && state.selected < 4 ? state.selected : 3;
      // Example: running with Exit (3) framed: 0 (Go) is not offered, 1 (Pause) is. The loop
      // always ends because Send and Exit are always offered.
      do {
        next = (next + 1) % 4;
      } while (!MonitorActionOffered(next, state));
      *selected = next;
      return -1;
    }
    case '\r':
      // Enter runs the framed button's action, still subject to the check at the end.
      action = state.selected;
      break;
    case 'G':
    case 'g':
      action = kMonitorGo;
      break;
    case 'P':
    case 'p':
      action = kMonitorPause;
      break;
    case 'S':
    case 's':
      action = kMonitorSend;
      break;
    case 'X':
    case 'x':
      action = kMonitorExit;
      break;
    default:
      return -1;
  }
  // A letter for the hidden one of Go and Pause gives -1.
  return MonitorActionOffered(action, state) ? action : -1;
}

MonitorState MonitorStateAfter(int action, const MonitorState& state) {
  MonitorState next = state;
  switch (action) {
    case kMonitorPause:
      next.running = 0;
      next.paused = 1;
      if (next.selected == kMonitorPause) next.selected = kMonitorGo;
      break;
    case kMonitorGo:
    case kMonitorSend:
    case kMonitorExit:
      next.running = 1;
      next.paused = 0;
      if (next.selected == kMonitorGo) next.selected = kMonitorPause;
      break;
    default:
      break;
  }
  return next;
}

int GpsCommandLine(const wchar_t* command, char* out, int outSize) {
  // Fewer than 3 bytes cannot hold a character plus CR LF; nothing is written and 0 is returned.
  if (outSize < 3) return 0;
  // Two bytes are held back for CR LF; a negative result counts as empty, giving a bare CR LF. The
  // line is not NUL-terminated, since it is written with its length. Example: if Narrow returns
  // the preset's 19 characters, the result is 21.
  int n = plat::Narrow(command, out, outSize - 2);
  if (n < 0) n = 0;
  out[n] = '\r';
  out[n + 1] = '\n';
  return n + 2;
}

INT_PTR CALLBACK GpsMessageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Opens with the command buffer that Send filled from the edit.
    SetDlgItemTextW(dialog, kCommandEditId, GpsMonitor.command);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      // At most 27 characters are kept.
      GetDlgItemTextW(dialog, kCommandEditId, GpsMonitor.command, kGpsCommandMax + 1);
      // Send tests for this 1; Cancel ends with 0.
      EndDialog(dialog, 1);
      return FALSE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return FALSE;
    default:
      return TRUE;
  }
}

}  // namespace handheld
