// The logging window's run states: Data File, GO, PAUSE and the end of the run, the commands of
// its buttons and keys, the soft marker's release, and timer 1's watchdog.
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/engine/models.h"
#include "desktop/engine/state.h"
#include "desktop/ui/dialogs.h"
#include "common/timing.h"
#include "desktop/engine/data_file_create.h"
#include "desktop/engine/meter_reading.h"
#include "desktop/engine/plot_scale.h"
#include "desktop/engine/records.h"
#include "desktop/engine/rz56_reading.h"
#include "desktop/engine/settings.h"
#include "desktop/ui/logging.h"
#include "desktop/ui/logging_commands.h"
#include "desktop/ui/plot.h"
#include "desktop/ui/run_start.h"
#include "desktop/ui/start_screen.h"

namespace desktop {
namespace {

// The model row of this build, looked up again on each call, so the helpers below always follow
// ThisModel().
const ModelRow& Row() { return ThisModel(); }
LoggingKind Kind() { return Row().logging; }
bool Rz56Mk2() { return Kind() == LoggingKind::kRz56Mk2; }

// The sizes of the Monitor and Stand By button sets depend on the logging kind; every loop over
// LoggingButtons.monitor or LoggingButtons.standBy takes its count from these.
int32_t MonitorCount() { return MonitorButtonCount(Kind()); }
int32_t StandByCount() { return StandByButtonCount(Kind()); }

void ShowSet(HWND* set, int32_t count, int show) {
  for (int32_t i = 0; i < count; ++i) ShowWindow(set[i], show);
}

// The set on show in this state, or null while Logging.
HWND* SetOnShow(int32_t* count) {
  // The state is loaded once, so the set and its count always belong to the same state; in Logging
  // no button set is on show, and callers get null with a count of 0.
  const int32_t state = SurveyRun.state.load();
  if (state == kRunMonitor) {
    *count = MonitorCount();
    return LoggingButtons.monitor;
  }
  if (state == kRunStandBy) {
    *count = StandByCount();
    return LoggingButtons.standBy;
  }
  *count = 0;
  return nullptr;
}

// Bit i is set when button i of the set on show is enabled. For example, with buttons 0 and 2
// enabled in a set of three, the mask is 0b101 = 5. While Logging the mask is 0.
uint32_t EnabledButtons() {
  int32_t count = 0;
  HWND* set = SetOnShow(&count);
  uint32_t mask = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (IsWindowEnabled(set[i])) mask |= 1u << i;
  }
  return mask;
}

void SetButtonsEnabled(HWND* set, int32_t count, BOOL enabled) {
  for (int32_t i = 0; i < count; ++i) EnableWindow(set[i], enabled);
}

// The readings at the station so far, in the marker field (Manual with several per station).
void ShowReadingsAtStation(HWND logging) {
  // The field is moved down to a top of 2 while the count is shown; Pause in Manual mode sets it
  // back to 0.
  LoggingLayout.markerRect.top = 2;
  HDC dc = GetDC(logging);
  SetBkMode(dc, TRANSPARENT);
  const std::string count = ReadingsAtStationText(SurveyRun.readingsAtStation, PlotState.groupsPerStation);
  DrawClippedField(dc, LoggingLayout.markerRect, AppWindows.brushValue, count.c_str(), AppWindows.fontBold);
  ReleaseDC(logging, dc);
}

// InvalidateRect (erase) and UpdateWindow of the logging window and CurveWnd, the profile redrawn,
// and the focus back on the logging window.
void Redraw(HWND logging) {
  // The logging window is erased and painted before the plot. UpdateWindow on CurveWnd flushes its
  // pending erase before the profile is drawn, so the erase cannot wipe the redrawn curves.
  InvalidateRect(logging, nullptr, TRUE);
  UpdateWindow(logging);
  InvalidateRect(AppWindows.curveWnd, nullptr, TRUE);
  UpdateWindow(AppWindows.curveWnd);
  if (Rz56Mk2()) {
    RedrawRz56Profile(AppWindows.curveWnd);
  } else {
    RedrawProfile(AppWindows.curveWnd);
  }
  SetFocus(logging);
}

void InvalidateAndUpdate(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// The state field is filled and the word drawn at y 0, straight to the window's DC without waiting
// for a paint; the previous font is put back before the DC is released.
void StateWordNow(HWND logging, const char* word, HFONT font) {
  HDC dc = GetDC(logging);
  const HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &LoggingLayout.stateRect, AppWindows.brushValue);
  ExtTextOutA(dc, LoggingLayout.stateRect.left, 0, 0, nullptr, word, static_cast<UINT>(std::strlen(word)), nullptr);
  SelectObject(dc, previous);
  ReleaseDC(logging, dc);
}

// Only a result of 1 from CreateDataFile moves the run to Stand By: the sets are swapped, the
// first Stand By button is made the default and the selection is reset to it. Otherwise the run
// stays in Monitor and the window is only repainted.
void DataFile(HWND logging) {
  if (CreateDataFile(logging) == 1) {
    ShowSet(LoggingButtons.monitor, MonitorCount(), SW_HIDE);
    ShowSet(LoggingButtons.standBy, StandByCount(), SW_SHOW);
    SendMessageA(LoggingButtons.standBy[0], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
    LoggingButtons.selected = 0;
    SurveyRun.state = kRunStandBy;
  }
  InvalidateAndUpdate(logging);
  SetFocus(logging);
}

void Go(HWND logging) {
  ShowSet(LoggingButtons.standBy, StandByCount(), SW_HIDE);
  SurveyRun.goTick = GetTickCount();
  // Manual mode leaves surveyModeChoice as it is; Auto and Wheel copy themselves into it.
  if (SurveySettings.surveyMode != kModeManual) SurveySettings.surveyModeChoice = SurveySettings.surveyMode;
  StateWordNow(logging, "Logging", AppWindows.fontLarge);
  // Models that do not request readings count frames: in Auto a reading every sampleDivisor
  // frames, otherwise every frame. The frame counter restarts at GO.
  if (!Row().requestsReadings) {
    SurveyRun.framesPerReading = SurveySettings.surveyMode == kModeAuto ? LinkState.sampleDivisor : 1;
    LinkState.frameCount = 0;
    if (SurveySettings.surveyMode == kModeManual && PlotState.groupsPerStation > 1) ShowReadingsAtStation(logging);
  } else if (Rz56Mk2() && SurveySettings.surveyMode == kModeAuto) {
    // In RZ56-MK2 Auto mode, timer 1 is restarted at the reading interval in place of the Stand By
    // poll; Pause restores kRz56PollMs.
    KillTimer(logging, kWatchdogTimer);
    SetTimer(logging, kWatchdogTimer, static_cast<UINT>(Watchdog.readingIntervalMs), nullptr);
  } else if (Rz56Mk2() && SurveySettings.surveyMode == kModeWheel) {
    SwitchRz56ToWheel(logging);
  }
  HDC numbers = GetDC(AppWindows.numbersWnd);
  // Clears the value row of the numbers panel to white before the first reading of the run.
  FillRect(numbers, &LoggingLayout.valueRowRect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(AppWindows.numbersWnd, numbers);
  ShowWindow(LoggingButtons.pause, SW_SHOW);
  SendMessageA(LoggingButtons.standBy[0], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  // The $STARTED record is written while the state is still Stand By; readings are recorded only
  // after the state below becomes Logging.
  WriteEventRecord("$STARTED", 'X');
  // A PAUSE before the next recorded reading keeps the times as they stand now.
  SurveyRun.lineTimeNowMs = SurveyRun.lineTimeMs;
  SurveyRun.totalTimeNowMs = SurveyRun.totalTimeMs;
  SurveyRun.state = kRunLogging;
  // The record flag starts at 0, so the marker of the coming frames decides when recording starts.
  SurveyRun.recordFlag = 0;
}

void Pause(HWND logging) {
  WriteEventRecord("$PAUSED", 'X');
  DropSampleSeries();  // a series cut short: the operator's Manual mode back, the samples dropped
  StateWordNow(logging, "Stand By", AppWindows.fontNormal);
  ShowWindow(LoggingButtons.pause, SW_HIDE);
  ShowSet(LoggingButtons.standBy, StandByCount(), SW_SHOW);
  SendMessageA(LoggingButtons.standBy[0], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  LoggingButtons.selected = 0;
  // This is the reverse of Go: one reading per frame, Wheel hands back Auto as the choice, and
  // Manual puts the marker field back at the top.
  if (!Row().requestsReadings) {
    SurveyRun.framesPerReading = 1;
    LinkState.frameCount = 0;
    if (SurveySettings.surveyMode == kModeWheel) SurveySettings.surveyModeChoice = kModeAuto;
    if (SurveySettings.surveyMode == kModeManual) LoggingLayout.markerRect.top = 0;
  } else if (Rz56Mk2() && SurveySettings.surveyMode == kModeAuto) {
    KillTimer(logging, kWatchdogTimer);
    SetTimer(logging, kWatchdogTimer, kRz56PollMs, nullptr);
  } else if (Rz56Mk2() && SurveySettings.surveyMode == kModeWheel) {
    SwitchRz56ToRequests(logging);
  }
  // Stand By is set before the 50 ms delay. The line and total times are then rolled back to the
  // values saved at GO or at the last recorded reading.
  SurveyRun.state = kRunStandBy;
  survey::DelayMs(50);
  SurveyRun.lineTimeMs = SurveyRun.lineTimeNowMs;
  SurveyRun.totalTimeMs = SurveyRun.totalTimeNowMs;
  Redraw(logging);
  // rz56Ready is set only after the redraw, at the end of the pause.
  LinkState.rz56Ready = 1;
  SetFocus(logging);
}

// Every end of a run aborts an RZ27-MK2 calibration under way: the offsets come back.
void AbortCalibration() {
  // An active value of -1 marks a calibration under way; only then are the saved offsets copied
  // back. The phase and stage counters are zeroed in every case.
  if (Rz27Mk2Calibration.active == -1) {
    std::memcpy(SurveySettings.mk2Offset, Rz27Mk2Calibration.backup, sizeof SurveySettings.mk2Offset);
  }
  Rz27Mk2Calibration.active = 0;
  Rz27Mk2Calibration.phase = 0;
  Rz27Mk2Calibration.stage = 0;
}

void Exit(HWND logging) {
  // StopLogging returns 0 when the operator declines the exit; the run goes on and the window is
  // only redrawn.
  const int ended = StopLogging();
  if (ended == 0) {
    Redraw(logging);
    return;
  }
  // A completed stop hides the logging window, so this branch puts back the start screen: the
  // Monitor set with its first button as default, the menu buttons, and main mode 0.
  if (!IsWindowVisible(logging)) {
    ShowSet(LoggingButtons.standBy, StandByCount(), SW_HIDE);
    ShowSet(LoggingButtons.monitor, MonitorCount(), SW_SHOW);
    SendMessageA(LoggingButtons.monitor[0], BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
    LoggingButtons.selected = 0;
    InvalidateRect(logging, nullptr, TRUE);
    for (HWND button : AppWindows.menuButtons) ShowWindow(button, SW_SHOW);
    MainMenu.mode = 0;
    InvalidateAndUpdate(logging);
  }
}

// The three lines are joined with CRLF into one 256-byte buffer, and snprintf truncates longer
// text. Callers compare the result with IDYES.
int YesNoBox(HWND owner, const char* a, const char* b, const char* c, const char* caption) {
  char text[256];
  std::snprintf(text, sizeof text, "%s\r\n%s\r\n%s\r\n", a, b, c);
  return MessageBoxA(owner, text, caption, MB_YESNO | MB_ICONINFORMATION);
}

void NewLineCommand(HWND logging) {
  // Only a dialog result of 1 starts a new line. Its header and time record are written, the line
  // count is raised, and the line's times and station count restart from 0.
  if (RunDialog("GETNEWLINE", logging, NewLineDlgProc) != 1) {
    Redraw(logging);
    return;
  }
  WriteLineHeader();
  WriteTimeRecord();
  SurveyRun.linesTotal += 1;
  SurveyRun.lineTimeMs = 0;
  SurveyRun.lineTimeNowMs = 0;
  SurveyRun.stationsInLine = 0;
  InvalidateAndUpdate(logging);
}

void NewStationCommand(HWND logging) {
  // The dialog's result is not checked. The profile is redrawn directly, without erasing CurveWnd
  // first.
  RunDialog("NEWSTATION", logging, NewStationDlgProc);
  InvalidateAndUpdate(logging);
  if (Rz56Mk2()) {
    RedrawRz56Profile(AppWindows.curveWnd);
  } else {
    RedrawProfile(AppWindows.curveWnd);
  }
  SetFocus(logging);
}

void CommentCommand(HWND logging) {
  RunDialog("COMMENT", logging, CommentDlgProc);
  Redraw(logging);
}

// Nulling starts only while readings run; in Stand By the operator confirms it first.
void StartNulling(HWND logging) {
  // Nothing happens unless acquisition is running. In Monitor and Logging nulling starts without a
  // question; in Stand By any answer other than No counts as yes.
  if (SurveyRun.acquisitionState != kAcqRunning) return;
  const int32_t state = SurveyRun.state.load();
  bool null = true;
  if (state == kRunStandBy) {
    null = MessageBoxA(logging, "DO YOU WANT TO PERFORM NULLING", "NULLING", MB_YESNO | MB_ICONEXCLAMATION) != IDNO;
    if (!null) InvalidateRect(logging, nullptr, TRUE);
  }
  if (null) {
    SurveyRun.acquisitionState = kAcqNulling;
    Rz56Calibration.nullCount = 0;
    // All four havePrev flags are cleared together with the null count when nulling starts.
    for (int i = 0; i < 4; ++i) PlotState.havePrev[i] = 0;
  }
  // In Monitor only the focus is restored, with no redraw.
  if (state != kRunMonitor) Redraw(logging);
  SetFocus(logging);
}

void ScaleCommand(HWND logging) {
  RunDialog(Row().scaleDialog, logging, ProfileScaleDlgProc);
  Redraw(logging);
}

void ProfilesCommand(HWND logging) {
  RunDialog(Row().displayDialog, logging, DisplayOptionsDlgProc);
  // The grid is recomputed from the new display options unless the model has the one-millivolt
  // scale.
  if (!Row().oneMillivoltScale) ComputeGridInForce();
  Redraw(logging);
}

// A QC check with the internal or the external coil: the run's buttons and the plot are disabled
// and a QC nulling begins; the QC panel follows it.
void StartQcCheck(bool external) {
  if (SurveyRun.acquisitionState != kAcqRunning) return;
  EnableWindow(AppWindows.curveWnd, FALSE);
  // In Stand By and in Logging the Stand By set is disabled; the Monitor set is disabled only in
  // Monitor.
  if (SurveyRun.state.load() != kRunMonitor) {
    SetButtonsEnabled(LoggingButtons.standBy, StandByCount(), FALSE);
  } else {
    SetButtonsEnabled(LoggingButtons.monitor, MonitorCount(), FALSE);
  }
  Rz56Calibration.qcExternalCoil = external ? 1 : 0;
  Rz56Calibration.qcStep = 0;
  Rz56Calibration.qcResult = 0;
  Rz56Calibration.qcSecondsOrOk = 0;
  SurveyRun.acquisitionState = kAcqQcNulling;
  Rz56Calibration.nullCount = 0;
  // The QC code is 'E' for the external coil and 'I' for the internal one.
  Rz56Calibration.qcCode = external ? 'E' : 'I';
}

void StartInternalQc(HWND) { StartQcCheck(false); }
void StartExternalQc(HWND) { StartQcCheck(true); }

// The offsets are kept as the backup and zeroed; the calibration runs once the operator has placed
// the instrument, and otherwise the backup comes back.
void StartMk2Calibration(HWND logging) {
  if (Rz27Mk2Calibration.active == -1) return;  // a second Calibrate would save the zeros
  std::memcpy(Rz27Mk2Calibration.backup, SurveySettings.mk2Offset, sizeof Rz27Mk2Calibration.backup);
  for (float& offset : SurveySettings.mk2Offset) offset = 0.0f;
  if (YesNoBox(logging, "Place  RZ27-MK2  on  Monopod", "in  Vertical  Dipole  Mode", "and  press  YES  when  ready",
               "Calibration") == IDYES) {
    // Phase 1 with empty sums and the start tick begins the calibration. active = -1 is what makes
    // OnRz27Mk2Reading pass each reading to the calibration and makes AbortCalibration restore the
    // backup.
    Rz27Mk2Calibration.phase = 1;
    Rz27Mk2Calibration.count = 0;
    for (float& sum : Rz27Mk2Calibration.sums) sum = 0.0f;
    Rz27Mk2Calibration.t0 = GetTickCount();
    Rz27Mk2Calibration.active = -1;
  } else {
    std::memcpy(SurveySettings.mk2Offset, Rz27Mk2Calibration.backup, sizeof SurveySettings.mk2Offset);
    Rz27Mk2Calibration.phase = 0;
    Rz27Mk2Calibration.active = 0;
    Redraw(logging);
  }
}

void DeleteMk2Calibration(HWND logging) {
  if (YesNoBox(logging, "Are you sure you want to", "remove Calibration factors?", "press  YES  or  NO",
               "Delete Calibration") == IDYES) {
    // The offsets in force are kept in previous before they are zeroed. The zeros are then saved
    // to the settings and written as calibration records. step is set to 0, where a successful
    // calibration sets it to 1.
    std::memcpy(Rz27Mk2Calibration.previous, SurveySettings.mk2Offset, sizeof Rz27Mk2Calibration.previous);
    for (float& offset : SurveySettings.mk2Offset) offset = 0.0f;
    LoadSaveSettings(kSave);
    WriteCalibrationRecords();
    Rz27Mk2Calibration.step = 0;
    for (int32_t& have : PlotState.havePrev) have = 0;
  }
  Redraw(logging);
}

// The logging window's commands, each with its function.
struct CommandEntry {
  int32_t command;
  void (*run)(HWND logging);
};

// Command searches this table in order and runs the first entry that matches; an unknown command
// does nothing.
constexpr CommandEntry kCommands[] = {
    {kCmdNewLine, NewLineCommand},
    {kCmdNewStation, NewStationCommand},
    {kCmdComment, CommentCommand},
    {kCmdNulling, StartNulling},
    {kCmdScale, ScaleCommand},
    {kCmdProfiles, ProfilesCommand},
    {kCmdInternalQc, StartInternalQc},
    {kCmdExternalQc, StartExternalQc},
    {kCmdCalibrateMk2, StartMk2Calibration},
    {kCmdDeleteCalibration, DeleteMk2Calibration},
};

void Command(HWND logging, int32_t command) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.command == command) {
      entry.run(logging);
      return;
    }
  }
}

// One decoded step leads to at most one action; kNone covers input that the decoder ignores.
void Act(HWND logging, const LoggingStep& step) {
  switch (step.effect) {
    case LoggingEffect::kDataFile: DataFile(logging); break;
    case LoggingEffect::kGo: Go(logging); break;
    case LoggingEffect::kPause: Pause(logging); break;
    case LoggingEffect::kExit: Exit(logging); break;
    case LoggingEffect::kCommand: Command(logging, step.command); break;
    case LoggingEffect::kNone: break;
  }
}

// The selection moves cyclically through the set on show. For example, with count 3 and selected
// 2, the next index is 0. The old default style is removed before the new one is set. While
// Logging there is no set, and nothing moves.
void MoveSelection() {
  int32_t count = 0;
  HWND* set = SetOnShow(&count);
  if (set == nullptr || count == 0) return;
  SendMessageA(set[LoggingButtons.selected], BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  LoggingButtons.selected = LoggingButtons.selected + 1 >= count ? 0 : LoggingButtons.selected + 1;
  SendMessageA(set[LoggingButtons.selected], BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

// A write that the data file latched as failed is told once; the run goes on.
void ReportWriteFailure(HWND owner) {
  // The latch is cleared before the box is shown, so a timer tick handled while the box is open
  // does not report the same failure again.
  if (!SurveyRun.dataFile.WriteFailed()) return;
  SurveyRun.dataFile.ClearWriteFailed();
  MessageBoxA(owner, "Data file could not be saved", "WARNING", MB_OK | MB_ICONEXCLAMATION);
}

LRESULT LoggingOnCommand(HWND logging, UINT message, WPARAM wParam, LPARAM) {
  SetFocus(logging);
  // Every input the decoder needs is gathered into one snapshot, so the decision rests on a single
  // reading of each state value.
  LoggingInput in;
  in.kind = Kind();
  in.monitorVariant = IsMonitorVariant(BuildConfig);
  in.state = SurveyRun.state.load();
  in.mainMode = MainMenu.mode;
  in.pauseKey = SurveySettings.pauseKey;
  in.softMarker = SurveySettings.softMarker;
  in.softMarkerHeld = SurveyRun.softMarkerHeld.load();
  in.selected = LoggingButtons.selected;
  in.acquisitionState = SurveyRun.acquisitionState;
  in.calibrating = Rz27Mk2Calibration.active == -1;
  in.enabledButtons = EnabledButtons();
  in.message = message;
  in.wParam = wParam;
  const LoggingStep step = DecodeLoggingCommand(in);
  // The selection moves and the soft marker is latched before the step's action runs.
  if (step.nextButton) MoveSelection();
  if (step.holdSoftMarker) SurveyRun.softMarkerHeld = 1;
  Act(logging, step);
  ReportWriteFailure(logging);
  return 0;
}

LRESULT LoggingOnKeyUp(HWND logging, UINT, WPARAM key, LPARAM) {
  SetFocus(logging);
  // The soft marker is released only when ReleasesSoftMarker accepts this key in the current mode
  // with the marker held.
  if (ReleasesSoftMarker(MainMenu.mode, SurveySettings.softMarker, SurveyRun.softMarkerHeld.load(), key)) {
    SurveyRun.softMarkerHeld = 0;
  }
  return 0;
}

int StopLogging() {
  HWND logging = AppWindows.loggingWnd;
  // Stand By and Logging both have a data file open, so only those states ask for confirmation and
  // close a file.
  const bool fileOpen = SurveyRun.state.load() != kRunMonitor;
  if (fileOpen) {
    if (MessageBoxA(logging, "Exit Logging?", "Confirm Exit", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // A declined exit continues the run in Stand By.
      SurveyRun.state = kRunStandBy;
      Redraw(logging);
      return 0;
    }
  }
  // Timer 1 is stopped first, so no watchdog tick runs while the links close. The instrument link
  // ends before the data file is closed, and a pending write failure is reported before the close.
  KillTimer(logging, kWatchdogTimer);
  StopInstrumentLink(fileOpen);
  if (fileOpen) {
    ReportWriteFailure(logging);
    SurveyRun.dataFile.Close();
  }
  StopOtherLinks();
  DropSampleSeries();
  AbortCalibration();
  Rz56Calibration.currentIndex = 0;  // the next run's normalisation fills the ring anew
  // After a stop the acquisition state is Normalising, with all four null offsets cleared.
  SurveyRun.acquisitionState = kAcqNormalising;
  for (int i = 0; i < 4; ++i) {
    Rz56Calibration.previousNullOffset[i] = 0;
    Rz56Calibration.nullOffset[i] = 0;
  }
  WorkerThreads.gpsRun = 0;
  // The file name, the counts and the times are reset only when a file was open; the run returns
  // to Monitor.
  if (fileOpen) {
    SurveyRun.dataFileName.clear();
    SurveyRun.stationsInLine = 0;
    SurveyRun.stationsTotal = 0;
    SurveyRun.linesTotal = 0;
    SurveyRun.gpsFixCount = 0;
    SurveyRun.lineTimeMs = 0;
    SurveyRun.totalTimeMs = 0;
    SurveyRun.lineTimeNowMs = 0;
    SurveyRun.totalTimeNowMs = 0;
    SurveyRun.goTick = 0;
    for (int32_t& v : SurveyRun.totalTimeHms) v = 0;
    SurveyRun.state = kRunMonitor;
  }
  // The window is hidden and the main window repainted; 1 tells Exit that the run ended.
  ShowWindow(logging, SW_HIDE);
  InvalidateAndUpdate(AppWindows.mainWnd);
  return 1;
}

LRESULT LoggingOnTimer(HWND logging, UINT, WPARAM, LPARAM) {
  // For meter models, a late frame logs $CONN BREAK only while a data file is open; in every state
  // it clears havePrev and shows that the link is lost. RZ56-MK2 timing is left to Rz56TimerTick.
  if (Row().watchdog == WatchdogKind::kMeter && MeterLinkLate(GetTickCount(), LinkState.lastFrameTick.load())) {
    if (SurveyRun.state.load() != kRunMonitor) WriteEventRecord("$CONN BREAK", 'X');
    for (int32_t& have : PlotState.havePrev) have = 0;
    ShowNoConnection();
  } else if (Row().watchdog == WatchdogKind::kRz56Mk2) {
    Rz56TimerTick();
  }
  // A latched write failure is checked on every tick, whatever the model.
  ReportWriteFailure(logging);
  return 1;
}

}  // namespace desktop
