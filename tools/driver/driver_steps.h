// What the scripted surveys of both programs share: the waits on the UI thread, the keys that wait
// for their window's focus, the report of a box no step expected, the count of reading records in
// the data file, and the watch over a logging stretch. Includes neither program.
//
// A reader on a real descriptor never lets the program count as idle, so a step waits by polling
// the program's state on its UI thread, briskly for its first second and then every 50 ms, up to
// a limit. A logging stretch instead sleeps until the program has handled a reading, and its limit
// is on progress: it fails only when no reading comes for kReadingProgressLimitMs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/data_file.h"

namespace survey {

// The longest a logging stretch waits for its next reading.
constexpr DWORD kReadingProgressLimitMs = 10000;

// Polls `done` on the UI thread until it holds; false when it did not within limitMs.
bool WaitFor(const std::function<bool()>& done, DWORD limitMs);
// Waits until `startScreen` shows; then runs `before`, when given, on the UI thread.
bool AwaitStartScreen(const std::function<HWND()>& startScreen, DWORD limitMs, const std::function<void()>& before);
// A key press for `window` once it has the keyboard focus; false when it never gets it.
bool KeyTo(const std::function<HWND()>& window, int vk, DWORD limitMs);
// From `on` until it is called with false, a box or dialog that no step expected (the layer
// cancels it) ends every wait at once: WaitFor and KeyTo return false, a logging stretch fails.
// RunScript watches so.
void StopAtUnexpectedBoxes(bool on);
// Whether such a box has shown since the watch began.
bool StoppedByBox();
// "the program showed "CAPTION: TEXT"" for the first box or dialog that no step expected since
// the watch began (the first of all without a watch), on one line, followed by "; " and what the
// links of the COM port the box is about and of the run's other ports tell (DescribeComLinks);
// empty when there was none.
std::string ShownBox();
// ShownBox() and "; ", or empty.
std::string Shown();
// What a step that did not happen within limitMs saw: the box that stopped it, else Shown() and
// "nothing in N s".
std::string Saw(DWORD limitMs);
// What the program tells ShownBox of its COM ports (1 to 255). Each is called off the UI thread
// and asks the program there itself.
struct PortHooks {
  // The port a box is about, from its text; empty: the COMn the text names.
  std::function<int(const std::string& boxText)> portOfBox;
  // The ports a run opens (the instrument's, the GPS receiver's when GPS input is on, ...);
  // empty: the box's port alone.
  std::function<std::vector<int>()> runPorts;
};
// Empty hooks restore the defaults.
void DescribeBoxPortsWith(PortHooks hooks);
// What the device-folder entry of COM n leads to, for a port that did not open: "COM1 ->
// /dev/ttyUSB9, which does not exist", "no COM1 link in DIR (...)", and so on.
std::string DescribeComLink(int com);
// DescribeComLink(com), naming with it every port of `others` that has no link either, in one
// clause: "no COM1 or COM2 link in DIR (comlink makes them: COM1=DEVICE COM2=DEVICE)", or after
// what the link of COM n leads to when it has one.
std::string DescribeComLinks(int com, const std::vector<int>& others);
// The Linux path of a program's file path, as the platform's file calls resolve it; empty for a
// path they refuse.
std::string HostPath(const std::wstring& path);
// "nothing in N s", what a step that did not happen within limitMs saw.
std::string NothingIn(DWORD limitMs);
// Every box and dialog a step expected has been met and none is open.
bool ModalsSettled(DWORD limitMs);
// "COMn" of a port index 0 to 254.
std::string ComName(int port);

// Reading records (by their tag) in `file` from byte *from, a record boundary, to its end, which
// *from then holds. Call on the UI thread, where the reading records are written whole.
int ReadingsWrittenSince(DataFile& file, uint32_t recordLength, bool (*isReadingTag)(unsigned char), uint64_t* from);

// A program's side of a logging stretch, each called on its UI thread.
struct StretchHooks {
  std::function<bool(HWND, UINT)> isReading;  // the send just handled handed a reading over
  std::function<int()> recordedSince;         // reading records written since the last call
  std::function<void()> pause;                // PAUSE, as its button does
  std::function<bool()> logging;              // the run is Logging
  std::function<bool()> standBy;              // the run is in Stand By
  int port = 0;                               // the instrument's port index, for the messages
};
// Watches a stretch already started by Go until `readings` are recorded, and pauses on the UI
// thread right after the handler that recorded the last of them, so that no reading slips between
// the count and the state change. Returns the readings recorded while Logging, or -1 with what
// went wrong in *failure (when given): the run left Logging, or no reading came for
// kReadingProgressLimitMs. limitMs bounds the return to Stand By.
int WatchStretch(const StretchHooks& hooks, int readings, DWORD limitMs, std::string* failure);

// ---- A settled screen ------------------------------------------------------------------------

// What a program's settled screen waits for, each called on its UI thread.
struct SettleHooks {
  std::function<bool(HWND, UINT)> isReading;      // the send just handled drew a reading
  std::function<bool(HWND, UINT)> isGpsSentence;  // the send just handled drew a GPS sentence
  std::function<char()> ggaMark;                  // the GPS box's activity mark, turned by each GGA
  std::function<bool()> gpsOn;                    // the run reads a GPS receiver
  std::function<HWND()> window;                   // the window whose paints must all be done
};

// The longest the screenshot waits for the screen to settle.
constexpr DWORD kSettleLimitMs = 15000;

// Saves a PNG of the screen at `path` once the screen has settled after the last pause: a reading
// drawn since, with GPS on also a GGA sentence and every sentence after it up to the next GGA (the
// receiver's cycle, so that its PDOP is drawn too), each counted only when no paint of the window
// was pending after it, and no paint pending as the picture is taken. After limitMs it saves the
// screen as it stands and says in *late (when given) what had not come. False when the file could
// not be written.
bool SaveSettledScreen(const SettleHooks& hooks, const std::string& path, DWORD limitMs, std::string* late);

// ---- The whole survey, as either program's driver scripts it --------------------------------

struct ScriptOptions {
  int firstReadings = 100;
  int secondReadings = 50;
  std::wstring newStation = L"125";
  std::wstring fileName;   // typed into the save dialog; empty: the proposed name
  std::string screenshot;  // PNG of the screen settled after the second pause; empty: none
  DWORD stepLimitMs = 60000;  // the longest wait for a step that waits for no readings
};

struct ScriptOutcome {
  bool ok = false;
  // When !ok, one line: the step that did not happen and what the driver saw. The run has then
  // been ended as usual where it still could (pause, Exit answered Yes, the main menu's Exit).
  std::string failure;
  std::wstring dataFilePath;     // as the program names it
  std::string dataFileHostPath;  // under the drive root
  int recordedFirst = 0;         // readings recorded while Logging in each stretch
  int recordedSecond = 0;
  int exitCode = -1;             // WinMain's result
  std::string screenshotLate;    // what the screenshot did not wait for in time; empty when settled
};

// A program's steps, as its driver names them (each as described there).
struct ProgramSteps {
  const char* runStart = "";  // the start screen's action that starts a run
  std::function<bool(HANDLE* program, DWORD limitMs)> start;
  std::function<bool(DWORD limitMs)> startRun;
  std::function<bool(const std::wstring& name, std::wstring* path, DWORD limitMs)> createDataFile;
  // What the instrument needs before the survey, with the data file open: empty when done, else
  // "the step that did not happen: what the driver saw". None: nothing to do.
  std::function<std::string(DWORD limitMs)> prepare;
  std::function<int(int readings, DWORD limitMs, std::string* failure)> stretch;
  std::function<bool(const std::wstring& station, DWORD limitMs)> newStation;
  std::function<bool(bool asked, DWORD limitMs)> exitRun;
  std::function<int(HANDLE program, DWORD limitMs)> exitProgram;
  // After a failed step: pause when Logging, Exit answered Yes while the run is on, then the start
  // screen's Exit.
  std::function<void(HANDLE program, DWORD limitMs)> endAfterFailure;
  SettleHooks settle;  // what the screenshot waits for
};

// Start, the run, Create File, the instrument's preparation, a stretch, New Station, a second
// stretch, the screenshot, Exit answered Yes and the start screen's Exit.
ScriptOutcome RunScript(const ProgramSteps& steps, const ScriptOptions& options);

}  // namespace survey
