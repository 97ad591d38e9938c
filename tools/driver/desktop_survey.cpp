/*
 * Drives a desktop survey program that runs in this process, by sending it the keys and button
 * clicks a user would and then watching its globals (SurveyRun, MainMenu, the calibration structs)
 * until they show the expected state. App names map to build switches through a table built from
 * apps/app_list.h. StartProgram must come first: it fills BuildConfig, which later steps read to
 * choose the build's record tags, ports and preparation. Clicks and state reads go through the UI
 * thread, and waits poll from the calling thread up to each step's limit. RunScriptedSurvey packs
 * the steps into a ProgramSteps for RunScript.
 */
#include "driver/desktop_survey.h"

#include <plat/testing.h>

#include <atomic>
#include <memory>
#include <vector>

#include "common/model_numbers.h"
#include "common/record_fields.h"
#include "common/rz27mk2_reading.h"
#include "desktop/engine/build_config.h"
#include "desktop/engine/messages.h"
#include "desktop/engine/models.h"
#include "desktop/engine/ports.h"
#include "desktop/engine/records.h"
#include "desktop/engine/rz56_frames.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "desktop/resources/resources.h"
#include "desktop/ui/logging.h"
#include "desktop/ui/main_window.h"

namespace survey::desktop_driver {

namespace {

using desktop::AppWindows;
using desktop::LoggingButtons;
using desktop::MainMenu;
using desktop::Rz27Mk2Calibration;
using desktop::Rz56Calibration;
using desktop::SurveyRun;
using desktop::SurveySettings;

struct App {
  const char* name;
  desktop::BuildSwitches switches;
};
// Each DESKTOP_APP entry expands to {name, {model, gpsSimulator, smallLayout, monitorVariant}}, so
// the table, and with it AppNames, keeps the list's order.
constexpr App kApps[] = {
#define DESKTOP_APP(name, model, gpsSimulator, smallLayout, monitorVariant) \
  {name, {model, gpsSimulator, smallLayout, monitorVariant}},
#include "apps/app_list.h"
#undef DESKTOP_APP
};

// Exact, case-sensitive match, and the first entry wins. nullptr for an unknown name is what makes
// IsApp false, CannotDrive empty and AppModel -99.
const App* Find(const std::string& name) {
  for (const App& a : kApps) {
    if (name == a.name) return &a;
  }
  return nullptr;
}

// Any of the three reading messages counts, so one hook serves meter, RZ27-MK2 and RZ56 builds
// alike.
bool IsReading(UINT msg) {
  return msg == desktop::WM_READING || msg == desktop::WM_RZ27MK2_READING || msg == desktop::WM_RZ56_READING;
}

// Presses a logging-window button as its click does (call on the UI thread).
void PressButton(HWND button) {
  // SendMessageA returns only after the logging window's handler has run, so a state check made
  // right after the press already sees its effect.
  SendMessageA(AppWindows.loggingWnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// These are functions rather than stored handles, so KeyTo and the hooks get the window the
// program has made by the time they call them.
HWND MainWindow() { return AppWindows.mainWnd; }
HWND LoggingWindow() { return AppWindows.loggingWnd; }
HWND QcPanel() { return AppWindows.calibrateWnd; }

bool InState(int32_t state) { return SurveyRun.state == state; }
bool IsRz56Mk2() { return desktop::BuildConfig.modelIndex == kModelRz56Mk2; }

// Reading records in the data file from byte *from to its end (UI thread). An RZ56 reading record
// starts with its frame's tag, one of eight.
int ReadingsWritten(uint64_t* from) {
  // The tag test follows the build: IsRz56Tag on the RZ56-MK2, IsReadingTag on every other build.
  // Other records in the file, such as null or comment records, are not counted.
  return ReadingsWrittenSince(SurveyRun.dataFile, static_cast<uint32_t>(desktop::RecordLength()),
                              IsRz56Mk2() ? desktop::IsRz56Tag : IsReadingTag, from);
}

// The QC panel's wait for values, and the RZ27-MK2 calibration's for the horizontal mode.
constexpr DWORD kQcWaitMs = 60000;
// Each wait is added to the caller's limit rather than replacing it.
constexpr DWORD kHorizontalWaitMs = 60000;

// A dialog of the logging window opened by `key`, handled by `handler`; true once it has ended.
bool DialogBy(int key, const std::wstring& title, plat::test::ModalHandler handler, DWORD limitMs) {
  // The handler is registered before the key that opens the dialog. True only when the key was
  // delivered and the modal has settled.
  plat::test::ExpectDialog(title, std::move(handler));
  if (!KeyTo(LoggingWindow, key, limitMs)) return false;
  return ModalsSettled(limitMs);
}

// The ports a run opens: the instrument's, the GPS receiver's when GPS input is on (and not
// simulated), and the RZ27-MK2 marker's when it is on a port of its own.
std::vector<int> RunPorts() {
  std::vector<int> ports;
  plat::test::OnUiThread([&ports] {
    using desktop::PortComNumber;
    using desktop::PortRole;
    ports.push_back(PortComNumber(PortRole::kInstrument, SurveySettings.instrumentPort));
    // A GPS-simulator build opens no GPS port even when GPS input is on.
    if (SurveySettings.gpsEnabled > 0 && desktop::BuildConfig.gpsSimulator == 0) {
      ports.push_back(PortComNumber(PortRole::kGps, SurveySettings.gpsPort));
    }
    if (desktop::ThisModel().reader == desktop::RunReader::kMk2 &&
        !desktop::MarkerSharesInstrumentPort(SurveySettings.markerPort, SurveySettings.instrumentPort)) {
      // A marker that shares the instrument's port adds nothing, because that port is already
      // listed.
      ports.push_back(PortComNumber(PortRole::kMarker, SurveySettings.markerPort));  // 0 when off
    }
    return LRESULT{0};
  });
  return ports;
}

void EndAfterFailure(HANDLE program, DWORD limitMs) {
  // 0 no run, 1 a run without a data file (Exit asks nothing), 2 one with a data file.
  const LRESULT run = plat::test::OnUiThread([] {
    // A logging run is paused first so that it is back in Stand By before Exit is pressed.
    if (InState(desktop::kRunLogging)) PressButton(LoggingButtons.pause);
    return LRESULT{MainMenu.mode != 1 ? 0 : InState(desktop::kRunMonitor) ? 1 : 2};
  });
  // Code 2 makes ExitRun expect the confirmation box. With no run, only the start screen's Exit is
  // pressed.
  if (run != 0) ExitRun(run == 2, limitMs);
  ExitProgram(program, limitMs);
}

}  // namespace

std::vector<std::string> AppNames() {
  std::vector<std::string> names;
  for (const App& a : kApps) names.emplace_back(a.name);
  return names;
}

bool IsApp(const std::string& name) { return Find(name) != nullptr; }

std::string CannotDrive(const std::string& name) {
  const App* a = Find(name);
  if (a == nullptr) return "";
  // The monitor switch is tested before the model, so rz27mk2xp-monitor gets this reason whatever
  // its model index.
  if (a->switches.monitorVariant == 1) return "the RZ27-MK2 monitoring build has Data File disabled: it records nothing";
  if (a->switches.modelIndex == kModelRz56) {
    return "the plain RZ56 branch is partial: a run starts no instrument reader and records nothing";
  }
  if (a->switches.modelIndex == kModelZol12) {
    return "the desktop ZOL12 branch is partial: its logging window takes no ice-thickness reading, so a run "
           "records and draws nothing";
  }
  return "";
}

int AppModel(const std::string& name) {
  const App* a = Find(name);
  return a ? a->switches.modelIndex : -99;
}

bool IsMeterApp(const std::string& name) {
  const int model = AppModel(name);
  // A range test on the index: it holds only while every meter model's index lies between
  // kModelRz12 and kModelRz89 and no other model's does.
  return model >= kModelRz12 && model <= kModelRz89;
}

void EnableGps() {
  SurveySettings.gpsEnabled = 1;
  // The setting 3 is the port the header calls COM4; RunPorts turns settings into COM numbers
  // through PortComNumber.
  SurveySettings.gpsPort = 3;
  desktop::LoadSaveSettings(1);
}

bool StartProgram(const std::string& app, HANDLE* program, DWORD limitMs, const std::function<void()>& before) {
  const App* a = Find(app);
  if (a == nullptr) return false;
  // BuildConfig must be filled, and the resources registered, before WinMain starts. The small
  // layout gets a 240x320 screen, the others 800x574.
  desktop::FillBuildConfig(a->switches);
  desktop::RegisterDesktopResources();
  *program = plat::test::RunProgram(desktop::WinMain, plat::Profile::Desktop,
                                    a->switches.smallLayout ? plat::test::Screen{240, 320} : plat::test::Screen{800, 574});
  return AwaitStartScreen(MainWindow, limitMs, before);
}

bool StartRun(DWORD limitMs) {
  if (!KeyTo(MainWindow, 'L', limitMs)) return false;
  return WaitFor(
      [] {
        // The RZ56-MK2 also needs acquisitionState 1, the end of its normalisation, before its
        // buttons respond.
        return MainMenu.mode == 1 && IsWindowVisible(LoggingWindow()) != FALSE && GetFocus() == LoggingWindow() &&
               (!IsRz56Mk2() || SurveyRun.acquisitionState == 1);
      },
      limitMs);
}

bool CreateDataFile(const std::wstring& name, std::wstring* path, DWORD limitMs) {
  // An empty name keeps the text the dialog proposes.
  plat::test::OnModal(plat::test::ModalKind::OpenSave, L"Create Data File", [name](plat::test::ModalContext& ctx) {
    ctx.ChooseFile(name.empty() ? ctx.Text() : name);
  });
  if (!KeyTo(LoggingWindow, 'F', limitMs)) return false;
  return WaitFor(
      [path] {
        // Stand By marks the file as made. Its path is then copied byte by byte into the wide
        // string.
        if (!InState(desktop::kRunStandBy)) return false;
        const std::string p = SurveyRun.dataFilePath;
        path->assign(p.begin(), p.end());
        return true;
      },
      limitMs);
}

int RecordedReadings() {
  // Counting from byte 0 counts every reading record in the file.
  uint64_t from = 0;
  return ReadingsWritten(&from);
}

bool Null(DWORD limitMs) {
  plat::test::ExpectMessageBox({L"NULLING", L"DO YOU WANT TO PERFORM NULLING", IDYES});
  if (!KeyTo(LoggingWindow, 'U', limitMs) || !ModalsSettled(limitMs)) return false;
  // The nulling runs for 50 readings after the Yes, then the run is back in the running state.
  return WaitFor([] { return SurveyRun.acquisitionState == -1; }, limitMs) &&
         WaitFor([] { return SurveyRun.acquisitionState == 1; }, limitMs);
}

std::string InternalQcCheck(const QcCoil& coil, DWORD limitMs) {
  if (!KeyTo(LoggingWindow, 'I', limitMs) ||
      !WaitFor([] { return SurveyRun.acquisitionState == -3 && GetFocus() == QcPanel(); }, limitMs)) {
    return "the QC nulling did not end in the QC panel: " + Saw(limitMs);
  }
  if (!KeyTo(QcPanel, VK_RETURN, limitMs) || !WaitFor([] { return Rz56Calibration.qcStep == 1; }, limitMs)) {
    return "OK did not start the QC panel's wait: " + Saw(limitMs);
  }
  // The panel's first reading only arms the check, so the coil is pressed before one is judged.
  if (coil) coil(true);
  // The verdict shows, and its records are written, at the panel's next tick.
  const DWORD verdictLimit = limitMs + kQcWaitMs;
  // A time-out shows as qcResult 2. A pass or a failure is judged here only once the verdict's
  // records are written.
  if (!WaitFor([] { return Rz56Calibration.qcStep == 2 &&
                           (Rz56Calibration.qcResult == 2 || Rz56Calibration.qcRecordsWritten == 1); },
               verdictLimit)) {
    return "the QC panel showed no verdict: " + Saw(verdictLimit);
  }
  const LRESULT verdict = plat::test::OnUiThread([] {
    // 2 is a time-out, 1 a pass and 0 a failure. These fields are read while the panel is still
    // open.
    return LRESULT{Rz56Calibration.qcResult == 2 ? 2 : Rz56Calibration.qcSecondsOrOk == 1 ? 1 : 0};
  });
  // OK on the verdict closes the panel, whatever it says.
  if (!KeyTo(QcPanel, VK_RETURN, limitMs) ||
      !WaitFor([] { return SurveyRun.acquisitionState == 1 && GetFocus() == LoggingWindow(); }, limitMs)) {
    return "OK did not close the QC panel: " + Saw(limitMs);
  }
  if (coil) {
    // Readings handed over after the release carry the counts without the coil.
    const auto after = std::make_shared<std::atomic<int>>(0);
    plat::test::OnSendHandled([after](HWND hwnd, UINT msg) {
      if (hwnd == AppWindows.loggingWnd && IsReading(msg)) ++*after;
    });
    coil(false);
    const bool released = WaitFor([after] { return *after >= kReadingsAfterRelease; }, limitMs);
    // The hook is removed whether or not enough readings came.
    plat::test::OnSendHandled(nullptr);
    if (!released) return "no reading came after the QC coil's release: " + Saw(limitMs);
  }
  // The verdict is reported only after the coil has been released, so even a failed check leaves
  // the coil up.
  if (verdict == 2) return "the QC check did not pass: CALIBRATION TIME OUT";
  if (verdict == 0) return "the QC check did not pass: CALIBRATION FAILED";
  return "";
}

std::string CalibrateRz27Mk2(DWORD limitMs) {
  plat::test::ExpectMessageBox({L"Calibration", L"Place  RZ27-MK2  on  Monopod", IDYES});
  if (!KeyTo(LoggingWindow, 'A', limitMs) || !ModalsSettled(limitMs) ||
      !WaitFor([] { return Rz27Mk2Calibration.active == -1; }, limitMs)) {
    return "Calibrate did not start a calibration: " + Saw(limitMs);
  }
  // It ends on its completed screen or on a failure screen, each shown for 3 s; the horizontal
  // mode may take its minute to come.
  const DWORD endLimit = limitMs + kHorizontalWaitMs;
  // active back at 0 without the completed stage means a failure screen closed.
  if (!WaitFor([] { return Rz27Mk2Calibration.stage == kStageCompleted || Rz27Mk2Calibration.active == 0; },
               endLimit)) {
    return "the calibration did not end: " + Saw(endLimit);
  }
  // Read before the completed screen closes, while the stage still shows how the calibration
  // ended.
  const bool completed =
      plat::test::OnUiThread([] { return LRESULT{Rz27Mk2Calibration.stage == kStageCompleted ? 1 : 0}; }) == 1;
  if (!WaitFor([] { return Rz27Mk2Calibration.active == 0 && GetFocus() == LoggingWindow(); }, limitMs)) {
    return "the calibration's last screen did not close: " + Saw(limitMs);
  }
  return completed ? "" : "the calibration did not complete: was the instrument vertical, then horizontal?";
}

std::string PrepareInstrument(const QcCoil& coil, DWORD limitMs) {
  if (IsRz56Mk2()) {
    // A nulling that does not end stops the preparation before the QC check begins.
    if (!Null(limitMs)) return "the nulling did not end: " + Saw(limitMs);
    return InternalQcCheck(coil, limitMs);
  }
  if (desktop::BuildConfig.modelIndex == kModelRz27Mk2) return CalibrateRz27Mk2(limitMs);
  return "";
}

SettleHooks Settle() {
  SettleHooks h;
  h.isReading = [](HWND hwnd, UINT msg) { return hwnd == AppWindows.loggingWnd && IsReading(msg); };
  h.isGpsSentence = [](HWND hwnd, UINT msg) { return hwnd == AppWindows.loggingWnd && msg == desktop::WM_GPS_SENTENCE; };
  h.ggaMark = [] { return desktop::GpsBoxState.activity; };
  h.gpsOn = [] { return SurveySettings.gpsEnabled == 1; };
  h.window = LoggingWindow;
  return h;
}

bool Go(DWORD limitMs) {
  plat::test::OnUiThread([] {
    // standBy[0] is the GO button.
    PressButton(LoggingButtons.standBy[0]);
    return LRESULT{0};
  });
  return WaitFor([] { return InState(desktop::kRunLogging); }, limitMs);
}

bool Pause(DWORD limitMs) {
  plat::test::OnUiThread([] {
    // Pressed only while Logging, so Pause in Stand By just waits for the focus.
    if (InState(desktop::kRunLogging)) PressButton(LoggingButtons.pause);
    return LRESULT{0};
  });
  return WaitFor([] { return InState(desktop::kRunStandBy) && GetFocus() == LoggingWindow(); }, limitMs);
}

int LoggingStretch(int readings, DWORD limitMs, std::string* failure) {
  StretchHooks hooks;
  // Go in one piece of UI-thread work with the data file's size, from which the stretch's
  // readings are counted.
  const auto read = std::make_shared<uint64_t>(0);
  plat::test::OnUiThread([&hooks, read] {
    hooks.port = SurveySettings.instrumentPort;
    *read = SurveyRun.dataFile.Size();
    PressButton(LoggingButtons.standBy[0]);
    return LRESULT{0};
  });
  if (!WaitFor([] { return InState(desktop::kRunLogging); }, limitMs)) {
    if (failure) *failure = Shown() + "GO did not start Logging";
    return -1;
  }
  hooks.isReading = [](HWND hwnd, UINT msg) { return hwnd == AppWindows.loggingWnd && IsReading(msg); };
  // Counts from the size taken before GO, so records written earlier in the file are left out.
  hooks.recordedSince = [read] { return ReadingsWritten(read.get()); };
  hooks.pause = [] { PressButton(LoggingButtons.pause); };
  hooks.logging = [] { return InState(desktop::kRunLogging); };
  // The pause gives the focus back to the logging window last.
  hooks.standBy = [] { return InState(desktop::kRunStandBy) && GetFocus() == LoggingWindow(); };
  // The hooks are filled only once Logging has started; a GO that fails has already returned -1.
  return WatchStretch(hooks, readings, limitMs, failure);
}

bool NewStation(const std::wstring& station, DWORD limitMs) {
  return DialogBy('N', L"New Station", [station](plat::test::ModalContext& ctx) {
    ctx.SetText(1183, station);
    ctx.Click(IDOK);
  }, limitMs);
}

bool NewLine(DWORD limitMs) {
  return DialogBy('L', L"New Survey Line", [](plat::test::ModalContext& ctx) { ctx.Click(IDOK); }, limitMs);
}

bool Comment(const std::wstring& text, DWORD limitMs) {
  return DialogBy('C', L"Enter Comment", [text](plat::test::ModalContext& ctx) {
    ctx.SetText(1187, text);
    ctx.Click(IDOK);
  }, limitMs);
}

bool ExitRun(bool asked, DWORD limitMs) {
  // The box is expected only when a data file is open, since only then does Exit ask.
  if (asked) plat::test::ExpectMessageBox({L"Confirm Exit", L"Exit Logging?", IDYES});
  if (!KeyTo(LoggingWindow, 'X', limitMs)) return false;
  // Done once the main menu is back (mode 0), the run is in Monitoring and the logging window is
  // hidden.
  return WaitFor([] { return MainMenu.mode == 0 && InState(desktop::kRunMonitor) && !IsWindowVisible(LoggingWindow()); },
                 limitMs);
}

int ExitProgram(HANDLE program, DWORD limitMs) {
  // -1 when the key could not be sent; otherwise whatever the wait for the program returns.
  if (!KeyTo(MainWindow, 'X', limitMs)) return -1;
  return plat::test::Wait(program, limitMs);
}

ScriptOutcome RunScriptedSurvey(const std::string& app, const ScriptOptions& o, const std::function<void()>& before,
                                const QcCoil& coil) {
  ProgramSteps steps;
  steps.runStart = "Logging";
  // app, before and coil are captured by reference. This works because RunScript returns before
  // this function does.
  steps.start = [&app, &before](HANDLE* program, DWORD limitMs) { return StartProgram(app, program, limitMs, before); };
  steps.startRun = StartRun;
  steps.createDataFile = CreateDataFile;
  steps.prepare = [&coil](DWORD limitMs) { return PrepareInstrument(coil, limitMs); };
  steps.stretch = LoggingStretch;
  steps.newStation = NewStation;
  steps.exitRun = ExitRun;
  steps.exitProgram = ExitProgram;
  steps.endAfterFailure = EndAfterFailure;
  steps.settle = Settle();
  // The port description is set only for this run and cleared afterwards, so later scripts do not
  // see this program's ports.
  DescribeBoxPortsWith({nullptr, RunPorts});
  const ScriptOutcome r = RunScript(steps, o);
  DescribeBoxPortsWith({});
  return r;
}

}  // namespace survey::desktop_driver
