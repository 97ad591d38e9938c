#include "driver/driver_steps.h"

#include <plat/testing.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/record_fields.h"

namespace survey {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

bool IsUnexpected(const plat::test::ModalRecord& r) {
  using plat::test::ModalHandledBy;
  return r.handledBy == ModalHandledBy::Policy || r.handledBy == ModalHandledBy::Unexpected;
}

// Boxes no step expected that were in the log when the watch began; the watch stops the waits at
// the next one.
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_unexpectedBefore{0};

size_t UnexpectedCount() {
  const std::vector<plat::test::ModalRecord> log = plat::test::ModalLog();
  return static_cast<size_t>(std::count_if(log.begin(), log.end(), IsUnexpected));
}

// What the program tells of its ports (the COMn a box's text names by default).
std::mutex g_portMutex;
PortHooks g_ports;

int ComNamedIn(const std::string& text) {
  for (size_t at = text.find("COM"); at != std::string::npos; at = text.find("COM", at + 3)) {
    int n = 0;
    size_t i = at + 3;
    while (i < text.size() && i < at + 6 && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
    if (i > at + 3 && n >= 1 && n <= 255) return n;
  }
  return 0;
}

// The first box or dialog that no step expected since the watch began (since the start when no
// watch is on), as "CAPTION: TEXT" on one line, and the COM port it is about; empty when there was
// none.
std::string UnexpectedModal(int* com, std::vector<int>* runPorts) {
  const std::vector<plat::test::ModalRecord> log = plat::test::ModalLog();
  size_t skip = g_watching ? g_unexpectedBefore.load() : 0;
  for (const plat::test::ModalRecord& r : log) {
    if (!IsUnexpected(r) || skip-- > 0) continue;
    std::string caption, text;
    for (wchar_t c : r.caption) caption += c < 0x80 ? static_cast<char>(c) : '?';
    for (wchar_t c : r.text) text += c == L'\n' || c == L'\r' ? ' ' : c < 0x80 ? static_cast<char>(c) : '?';
    PortHooks ports;
    {
      std::lock_guard<std::mutex> lock(g_portMutex);
      ports = g_ports;
    }
    *com = ports.portOfBox ? ports.portOfBox(text) : ComNamedIn(text);
    if (*com != 0 && ports.runPorts) *runPorts = ports.runPorts();
    return text.empty() ? caption : caption + ": " + text;
  }
  return "";
}

// What a logging stretch shares with the hook that sees each reading handled.
struct Stretch {
  int target = 0;
  std::mutex mutex;
  std::condition_variable changed;
  int recorded = 0;     // under mutex
  bool paused = false;  // under mutex
};

// The layer cancels a box that no step expected at once and destroys it within a second.
constexpr DWORD kBoxGoneMs = 3000;

// Waits (bounded) until no modal window is open.
void AwaitNoModal(DWORD limitMs) {
  const auto end = Clock::now() + milliseconds(limitMs);
  while (!plat::test::ModalStack().empty() && Clock::now() < end) std::this_thread::sleep_for(milliseconds(10));
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, DWORD limitMs) {
  // Most outcomes show within a few milliseconds: a brisk poll for the first second, then one
  // that costs nothing beside the program.
  const auto start = Clock::now();
  const auto end = start + milliseconds(limitMs);
  for (;;) {
    if (plat::test::OnUiThread([&] { return LRESULT{done() ? 1 : 0}; }) == 1) return true;
    const auto now = Clock::now();
    if (now >= end || StoppedByBox()) return false;
    const milliseconds pause(now - start < std::chrono::seconds(1) ? 5 : 50);
    std::this_thread::sleep_for(std::min<Clock::duration>(end - now, pause));
  }
}

bool AwaitStartScreen(const std::function<HWND()>& startScreen, DWORD limitMs, const std::function<void()>& before) {
  if (!WaitFor([&startScreen] { return startScreen() != nullptr && IsWindowVisible(startScreen()) != FALSE; }, limitMs)) {
    return false;
  }
  if (before) {
    plat::test::OnUiThread([&before] {
      before();
      return LRESULT{0};
    });
  }
  return true;
}

bool KeyTo(const std::function<HWND()>& window, int vk, DWORD limitMs) {
  if (!WaitFor([&window] { return GetFocus() == window(); }, limitMs)) return false;
  plat::test::KeyPress(vk);
  return true;
}

namespace {

std::string DeviceEntry(int com) { return std::string(plat::DeviceDir()) + "/" + ComName(com - 1); }

bool HasNoLink(int com) {
  struct stat st {};
  return lstat(DeviceEntry(com).c_str(), &st) != 0;
}

// "no COM1 link in DIR (comlink makes one: COM1=DEVICE)"; for more ports "no COM1, COM2 or COM4
// link in DIR (comlink makes them: COM1=DEVICE COM2=DEVICE COM4=DEVICE)".
std::string NoLinks(const std::vector<int>& coms) {
  std::string names, commands;
  for (size_t i = 0; i < coms.size(); ++i) {
    const std::string name = ComName(coms[i] - 1);
    names += (i == 0 ? "" : i + 1 == coms.size() ? " or " : ", ") + name;
    commands += (i == 0 ? "" : " ") + name + "=DEVICE";
  }
  return "no " + names + " link in " + plat::DeviceDir() + " (comlink makes " + (coms.size() == 1 ? "one" : "them") +
         ": " + commands + ")";
}

}  // namespace

std::string DescribeComLink(int com) {
  const std::string name = ComName(com - 1);
  const std::string entry = DeviceEntry(com);
  struct stat st {};
  if (lstat(entry.c_str(), &st) != 0) return NoLinks({com});
  if (S_ISCHR(st.st_mode)) return name + " is the device " + entry;
  std::string target;
  if (S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(entry.c_str(), buf, sizeof buf - 1);
    target.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
  } else if (S_ISREG(st.st_mode)) {  // a file holding the device's path
    std::ifstream in(entry);
    std::getline(in, target);
    const size_t start = target.find_first_not_of(" \t");
    const size_t end = target.find_last_not_of(" \t\r");
    target = start == std::string::npos ? "" : target.substr(start, end - start + 1);
    if (target.empty()) return name + " in " + plat::DeviceDir() + " names no device";
  } else {
    return entry + " is no link to a serial device";
  }
  // The device itself: where the link leads, or the path the file names.
  const std::string device = S_ISLNK(st.st_mode) ? entry : target;
  const std::string link = name + " -> " + target;
  struct stat dev {};
  if (stat(device.c_str(), &dev) != 0) return link + ", which does not exist";
  if (!S_ISCHR(dev.st_mode)) return link + ", which is no serial device";
  if (access(device.c_str(), R_OK | W_OK) != 0) {
    return link + ", which this user may not open (" + std::strerror(errno) + ")";
  }
  return link + ", which another program may hold";
}

std::string DescribeComLinks(int com, const std::vector<int>& others) {
  std::vector<int> missing;
  for (int c : others) {
    if (c >= 1 && c <= 255 && c != com && HasNoLink(c)) missing.push_back(c);
  }
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  if (missing.empty()) return DescribeComLink(com);
  if (!HasNoLink(com)) return DescribeComLink(com) + "; " + NoLinks(missing);
  missing.insert(std::lower_bound(missing.begin(), missing.end(), com), com);
  return NoLinks(missing);
}

void StopAtUnexpectedBoxes(bool on) {
  g_unexpectedBefore = UnexpectedCount();
  g_watching = on;
}

bool StoppedByBox() { return g_watching && UnexpectedCount() > g_unexpectedBefore; }

void DescribeBoxPortsWith(PortHooks hooks) {
  std::lock_guard<std::mutex> lock(g_portMutex);
  g_ports = std::move(hooks);
}

std::string ShownBox() {
  int com = 0;
  std::vector<int> runPorts;
  const std::string modal = UnexpectedModal(&com, &runPorts);
  if (modal.empty()) return "";
  std::string out = "the program showed \"" + modal + "\"";
  if (com != 0) out += "; " + DescribeComLinks(com, runPorts);
  return out;
}

std::string Shown() {
  const std::string box = ShownBox();
  return box.empty() ? "" : box + "; ";
}

std::string Saw(DWORD limitMs) {
  const std::string box = ShownBox();
  if (!box.empty() && StoppedByBox()) return box;
  return (box.empty() ? "" : box + "; ") + NothingIn(limitMs);
}

std::string HostPath(const std::wstring& path) {
  char host[4096];
  return plat::HostPath(path.c_str(), host, sizeof host) ? std::string(host) : std::string();
}

std::string NothingIn(DWORD limitMs) { return "nothing in " + std::to_string(limitMs / 1000) + " s"; }

bool ModalsSettled(DWORD limitMs) {
  return WaitFor([] { return plat::test::PendingExpectations() == 0 && plat::test::ModalStack().empty(); }, limitMs);
}

std::string ComName(int port) { return "COM" + std::to_string(port + 1); }

int ReadingsWrittenSince(DataFile& file, uint32_t length, bool (*isReadingTag)(unsigned char), uint64_t* from) {
  unsigned char buf[kRecordMax * 256];
  int n = 0;
  for (;;) {
    const uint64_t end = file.Size();
    if (*from + length > end) return n;
    const auto want = static_cast<uint32_t>(std::min<uint64_t>(end - *from, sizeof buf / length * length));
    uint32_t got = 0;
    if (!file.ReadAt(*from, buf, want, &got) || got < length) return n;
    got -= got % length;
    for (uint32_t at = 0; at < got; at += length) n += isReadingTag(buf[at]) ? 1 : 0;
    *from += got;
  }
}

int WatchStretch(const StretchHooks& hooks, int readings, DWORD limitMs, std::string* failure) {
  auto fail = [failure](const std::string& what) {
    if (failure) *failure = what;
    return -1;
  };
  const auto s = std::make_shared<Stretch>();
  s->target = readings;
  // After each reading handed over, while the reader waits: count what the handler recorded and,
  // at the last reading wanted, pause before the next one comes.
  plat::test::OnSendHandled([s, hooks](HWND hwnd, UINT msg) {
    if (!hooks.isReading(hwnd, msg) || !hooks.logging()) return;
    const int n = hooks.recordedSince();
    if (n == 0) return;
    bool pause = false;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      if (s->paused) return;
      s->recorded += n;
      pause = s->paused = s->recorded >= s->target;
    }
    if (pause) hooks.pause();
    s->changed.notify_all();
  });
  // Wakes on every reading, and every quarter second to see whether the run is still Logging.
  int seen = 0;
  auto lastProgress = Clock::now();
  std::string stopped;
  const std::string port = ComName(hooks.port);
  for (;;) {
    std::unique_lock<std::mutex> lock(s->mutex);
    s->changed.wait_for(lock, milliseconds(250), [&] { return s->paused || s->recorded != seen; });
    if (s->paused) break;
    if (s->recorded != seen) {
      seen = s->recorded;
      lastProgress = Clock::now();
      continue;
    }
    lock.unlock();
    // A box that no step expected: once the layer has cancelled it, the run shows what the
    // program made of it.
    const bool box = StoppedByBox();
    if (box) AwaitNoModal(kBoxGoneMs);
    const bool logging = plat::test::OnUiThread([&hooks] { return LRESULT{hooks.logging() ? 1 : 0}; }) == 1;
    // The last reading may have been handled since the wait: the stretch then paused itself,
    // which is why the run is no longer Logging.
    lock.lock();
    if (s->paused) break;
    const bool progressed = s->recorded != seen;
    lock.unlock();
    if (progressed) continue;
    const std::string counted = std::to_string(seen) + " of " + std::to_string(readings) + " readings";
    if (!logging) {
      stopped = Shown() + "Logging ended after " + counted + ": is the instrument connected to " + port + "?";
      break;
    }
    if (box) {
      stopped = ShownBox() + " after " + counted;
      break;
    }
    if (Clock::now() - lastProgress >= milliseconds(kReadingProgressLimitMs)) {
      const std::string quiet = std::to_string(kReadingProgressLimitMs / 1000) + " s";
      stopped = seen == 0 ? "no frames on " + port + " in " + quiet
                          : "no new reading on " + port + " after " + counted + " for " + quiet;
      stopped += ": is the instrument connected?";
      break;
    }
  }
  plat::test::OnSendHandled(nullptr);
  if (!stopped.empty()) return fail(stopped);
  if (!WaitFor(hooks.standBy, limitMs)) return fail(Shown() + "the pause did not return to Stand By");
  std::lock_guard<std::mutex> lock(s->mutex);
  return s->recorded;
}

namespace {

// Whether a paint of the window or any window within it is pending (UI thread).
bool PaintPending(HWND window) {
  if (window == nullptr) return false;
  if (!plat::test::UpdateRegion(window).empty()) return true;
  for (HWND child : plat::test::Children(window)) {
    if (PaintPending(child)) return true;
  }
  return false;
}

// What the settle has seen since it began (touched on the UI thread only).
struct Settle {
  int readings = 0;
  int ggas = 0;      // GGA sentences drawn
  bool cycle = false;  // a GGA and the receiver's cycle after it, up to the next GGA, drawn
  char mark = 0;
};

}  // namespace

bool SaveSettledScreen(const SettleHooks& hooks, const std::string& path, DWORD limitMs, std::string* late) {
  const auto s = std::make_shared<Settle>();
  bool gps = false;
  plat::test::OnUiThread([&] {
    s->mark = hooks.ggaMark();
    gps = hooks.gpsOn();
    return LRESULT{0};
  });
  // A drawing counts when no paint that could wipe it was pending once its handler had returned.
  plat::test::OnSendHandled([s, hooks](HWND hwnd, UINT msg) {
    const bool reading = hooks.isReading(hwnd, msg);
    const bool sentence = hooks.isGpsSentence(hwnd, msg);
    if (!reading && !sentence) return;
    const char mark = hooks.ggaMark();
    const bool gga = sentence && mark != s->mark;
    s->mark = mark;
    if (PaintPending(hooks.window())) {
      if (gga) s->ggas = 0;  // its cycle may be wiped: it starts again at the next GGA
      return;
    }
    if (reading) ++s->readings;
    if (gga && ++s->ggas >= 2) s->cycle = true;
  });
  bool saved = false;
  const auto settled = [&] { return s->readings > 0 && (!gps || s->cycle) && !PaintPending(hooks.window()); };
  const bool inTime = WaitFor(
      [&] {
        if (!settled()) return false;
        saved = plat::SaveScreenPng(path.c_str());
        return true;
      },
      limitMs);
  plat::test::OnSendHandled(nullptr);
  if (!inTime) {
    std::string missing;
    plat::test::OnUiThread([&] {
      if (s->readings == 0) missing = "no reading";
      if (gps && !s->cycle) missing += std::string(missing.empty() ? "" : ", ") + "no GPS fix cycle";
      if (PaintPending(hooks.window())) missing += std::string(missing.empty() ? "" : ", ") + "a paint pending";
      saved = plat::SaveScreenPng(path.c_str());
      return LRESULT{0};
    });
    if (late) *late = missing + " in " + std::to_string(limitMs / 1000) + " s after the pause";
  }
  return saved;
}

ScriptOutcome RunScript(const ProgramSteps& steps, const ScriptOptions& o) {
  ScriptOutcome r;
  const DWORD limit = o.stepLimitMs;
  HANDLE program = nullptr;
  auto fail = [&](const std::string& step, const std::string& saw) {
    r.failure = step + ": " + saw;
    StopAtUnexpectedBoxes(false);
    if (program != nullptr) steps.endAfterFailure(program, limit);
    return r;
  };
  // A box that no step asked for ends the script at once, with what it said.
  StopAtUnexpectedBoxes(true);
  const auto late = [limit] { return Saw(limit); };
  if (!steps.start(&program, limit)) return fail("the main menu did not come up", late());
  if (!steps.startRun(limit)) return fail(std::string(steps.runStart) + " did not start a run", late());
  if (!steps.createDataFile(o.fileName, &r.dataFilePath, limit)) {
    return fail("Create File did not open a data file", late());
  }
  r.dataFileHostPath = HostPath(r.dataFilePath);
  if (steps.prepare) {
    r.failure = steps.prepare(limit);
    if (!r.failure.empty()) {
      StopAtUnexpectedBoxes(false);
      steps.endAfterFailure(program, limit);
      return r;
    }
  }
  std::string saw;
  r.recordedFirst = steps.stretch(o.firstReadings, limit, &saw);
  if (r.recordedFirst < 0) return fail("the first stretch of readings did not complete", saw);
  if (!steps.newStation(o.newStation, limit)) return fail("the New Station dialog did not end", late());
  r.recordedSecond = steps.stretch(o.secondReadings, limit, &saw);
  if (r.recordedSecond < 0) return fail("the second stretch of readings did not complete", saw);
  if (!o.screenshot.empty()) SaveSettledScreen(steps.settle, o.screenshot, kSettleLimitMs, &r.screenshotLate);
  if (!steps.exitRun(true, limit)) return fail("Exit did not end the run", late());
  StopAtUnexpectedBoxes(false);
  r.exitCode = steps.exitProgram(program, limit);
  program = nullptr;
  if (r.exitCode != 0) return fail("the program did not end with 0", "it ended with " + std::to_string(r.exitCode));
  r.ok = true;
  return r;
}

}  // namespace survey
