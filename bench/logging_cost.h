// The measuring of the logging-cost benchmarks: what a program costs while it logs (its CPU share
// of one core over a stretch of real time, peak resident memory, threads, OpenGL libraries mapped),
// with its instrument and GPS receiver played on pseudo-terminals by simulator processes of their
// own (their CPU is not the program's). The program is brought to Logging by the scripted-survey
// steps; then this thread only sleeps until the stretch is over, so no driver wait runs while the
// cost is measured, and the process's CPU time is the program's.
//
// With --bare the same simulators play the same byte streams, and in place of the program one
// bare loop per port (poll, then one-byte reads until the line is empty; for an instrument that
// answers requests, the request written at the program's rate) reads them with no layer at all:
// the machine's own cost for those bytes, which bench/logging-cost prints beside the program's.
//
// With PLAT_DISPLAY=sdl (under xvfb-run, say) the program shows in an SDL window, opened on its UI
// thread once its start screen is up.
#pragma once

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <plat/test_files.h>
#include <plat/testing.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/pty_sink.h"

#ifdef BENCH_HAVE_SDL
#include "sdl_display.h"
#endif

namespace bench::logging_cost {

using Clock = std::chrono::steady_clock;

// ---- The process's use of the machine ----------------------------------------------------------

inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

inline double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

inline int Threads() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// OpenGL driver libraries mapped into the process.
inline int GlLibraries() {
  std::ifstream maps("/proc/self/maps");
  std::string line, last;
  int n = 0;
  const char* kNames[] = {"libGL", "libEGL", "libGLX", "libGLdispatch", "libgallium", "_dri.so"};
  while (std::getline(maps, line)) {
    const size_t slash = line.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash + 1);
    if (file == last) continue;
    for (const char* name : kNames) {
      if (file.find(name) != std::string::npos) {
        ++n;
        break;
      }
    }
    last = file;
  }
  return n;
}

// Every thread's CPU time (s) and voluntary context switches so far, by thread id.
struct ThreadUse {
  int tid;
  double cpu;
  long wakes;
};
inline std::vector<ThreadUse> ThreadUses() {
  std::vector<ThreadUse> out;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const std::string dir = std::string("/proc/self/task/") + e->d_name;
      // The time on a CPU in nanoseconds (the clock ticks of stat are too coarse for a thread
      // that runs a few milliseconds a second).
      std::ifstream schedstat(dir + "/schedstat");
      double ranNs = 0;
      if (!(schedstat >> ranNs)) continue;
      long wakes = 0;
      std::ifstream status(dir + "/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) wakes = std::atol(line.c_str() + 24);
      }
      out.push_back({std::atoi(e->d_name), ranNs * 1e-9, wakes});
    }
    closedir(d);
  }
  return out;
}

// ---- Simulators ------------------------------------------------------------------------------

inline std::vector<pid_t>& Simulators() {
  static std::vector<pid_t> pids;
  return pids;
}

// A simulator process running play(master) on a new pty linked as <devdir>/COMn. It ends with this
// process.
inline bool StartSimulator(int com, const std::function<void(int master)>& play) {
  sim::PtyLink link;
  std::string error;
  if (!sim::CreatePtyLink(plat::DeviceDir(), com, &link, &error)) {
    std::fprintf(stderr, "logging-cost: COM%d: %s\n", com, error.c_str());
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    play(link.master);
    _exit(0);
  }
  ::close(link.master);  // the simulator holds it
  Simulators().push_back(pid);
  return true;
}

inline void StopSimulators() {
  for (pid_t pid : Simulators()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  Simulators().clear();
}

// ---- The bare loop ---------------------------------------------------------------------------

// A port the bare loop reads; an instrument that answers requests gets `request` written every
// requestMs.
struct BarePort {
  int com;
  char request = 0;
  int requestMs = 0;
};

// One thread per port: poll, then one-byte reads until the line is empty, as a reader that takes
// every byte as it comes would with no layer in between.
class BareReaders {
 public:
  bool Start(const std::vector<BarePort>& ports) {
    for (const BarePort& p : ports) {
      const std::string path = std::string(plat::DeviceDir()) + "/COM" + std::to_string(p.com);
      const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        std::fprintf(stderr, "logging-cost: %s does not open: %s\n", path.c_str(), std::strerror(errno));
        return false;
      }
      fds_.push_back(fd);
      threads_.emplace_back([this, fd, p] { Read(fd, p); });
    }
    return true;
  }
  ~BareReaders() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
    for (int fd : fds_) ::close(fd);
  }
  long Bytes() const { return bytes_.load(); }

 private:
  void Read(int fd, const BarePort& p) {
    Clock::time_point next = Clock::now();
    while (!stop_.load(std::memory_order_relaxed)) {
      int timeout = 200;  // so that the stop is seen
      if (p.requestMs > 0) {
        const Clock::time_point now = Clock::now();
        if (now >= next) {
          if (::write(fd, &p.request, 1) == 1) next += std::chrono::milliseconds(p.requestMs);
          if (next < now) next = now + std::chrono::milliseconds(p.requestMs);
        }
        timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count()) + 1;
      }
      pollfd f{fd, POLLIN, 0};
      if (::poll(&f, 1, timeout) <= 0) continue;
      unsigned char b;
      while (::read(fd, &b, 1) == 1) bytes_.fetch_add(1, std::memory_order_relaxed);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<long> bytes_{0};
  std::vector<int> fds_;
  std::vector<std::thread> threads_;
};

// ---- The benchmark ---------------------------------------------------------------------------

// What a program's measuring needs from it.
struct Program {
  const char* name;  // for the messages
  std::vector<const char*> cases;
  // Starts the simulators of case i.
  std::function<bool(int)> startSimulators;
  // The ports the bare loop reads in case i.
  std::function<std::vector<BarePort>(int)> barePorts;
  // Brings the program to Logging in case i.
  std::function<bool(int)> start;
  // The reading records in the data file and the GPS fixes so far (the benchmark calls it on the
  // program's UI thread).
  std::function<void(int* readings, int* fixes)> counts;
  // Pauses, ends the run and the program: true when it ended with 0.
  std::function<bool()> end;
  // Fewer reading records a second than this fail a run of case i.
  std::function<double(int)> minReadingsPerS;
};

// On the program's UI thread (a start step's `before`): the window when the display asks for one.
inline void OpenWindowIfAsked(int defaultScale) {
  const char* display = std::getenv("PLAT_DISPLAY");
  if (!display || std::strcmp(display, "sdl") != 0) return;
#ifdef BENCH_HAVE_SDL
  const char* scale = std::getenv("PLAT_SCALE");
  if (!plat::detail::sdl::Start(scale ? std::atoi(scale) : defaultScale)) std::fprintf(stderr, "no SDL window\n");
#else
  (void)defaultScale;
  std::fprintf(stderr, "logging-cost: built without the SDL display\n");
#endif
}

struct Sample {
  double wall = 0;
  double cpu = 0;
  int readings = 0;
  int fixes = 0;
  long bareBytes = 0;
  std::vector<ThreadUse> threads;
};

// Every thread's share of a core and wake-ups a second between two samples, on standard error
// (beside the benchmark's table).
inline void PrintThreads(const Sample& a, const Sample& b) {
  const double wall = b.wall - a.wall;
  for (const ThreadUse& t : b.threads) {
    double cpu = t.cpu;
    long wakes = t.wakes;
    for (const ThreadUse& was : a.threads) {
      if (was.tid == t.tid) {
        cpu -= was.cpu;
        wakes -= was.wakes;
      }
    }
    std::fprintf(stderr, "thread %d: %.2f %% of a core, %.0f wake-ups a second\n", t.tid, 100.0 * cpu / wall,
                 static_cast<double>(wakes) / wall);
  }
}

// The main of a logging-cost benchmark: --case=NAME (default the first), --seconds=N (default
// 60), --bare. Exits 0 when the stretch was measured and the program (or the bare loop) ended as
// it should.
[[noreturn]] inline void Main(int argc, char** argv, const Program& program) {
  benchmark::Initialize(&argc, argv);
  int which = 0;
  int seconds = 60;
  bool bare = false;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--case=", 0) == 0) {
      which = -1;
      for (size_t c = 0; c < program.cases.size(); ++c) {
        if (a.substr(7) == program.cases[c]) which = static_cast<int>(c);
      }
      ok = which >= 0;
    } else if (a.rfind("--seconds=", 0) == 0) {
      seconds = std::atoi(a.c_str() + 10);
      ok = seconds >= 1;
    } else if (a == "--bare") {
      bare = true;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    std::string names;
    for (const char* c : program.cases) names += std::string(names.empty() ? "" : "|") + c;
    std::fprintf(stderr, "usage: %s [benchmark options] [--case=%s] [--seconds=N] [--bare]\n", program.name,
                 names.c_str());
    _exit(2);
  }
  plat::test::UseTempRoot();
  if (!program.startSimulators(which)) _exit(1);
  const char* display = std::getenv("PLAT_DISPLAY");
  const std::string name = std::string("LoggingCost/") + program.cases[which] + "/" +
                           (bare ? "bare" : display && std::strcmp(display, "sdl") == 0 ? "window" : "headless");

  static BareReaders* readers = nullptr;
  static bool started = false;
  static const Program* measured = &program;
  static int stretch = seconds;
  static int measuredCase = which;
  static bool asBare = bare;
  if (bare) {
    readers = new BareReaders;
    started = readers->Start(program.barePorts(which));
  } else {
    started = program.start(which);
  }
  benchmark::RegisterBenchmark(name.c_str(), [](benchmark::State& state) {
    if (!started) {
      state.SkipWithError(asBare ? "the bare loop did not open its ports" : "the program did not reach Logging");
      return;
    }
    auto take = [] {
      Sample s;
      s.wall = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
      s.cpu = CpuSeconds();
      s.threads = ThreadUses();
      if (asBare) {
        s.bareBytes = readers->Bytes();
      } else {
        plat::test::OnUiThread([&s] {
          measured->counts(&s.readings, &s.fixes);
          return LRESULT{0};
        });
      }
      return s;
    };
    Sample a, b;
    for (auto _ : state) {
      std::this_thread::sleep_for(std::chrono::seconds(2));  // the first readings and fixes settle
      a = take();
      std::this_thread::sleep_for(std::chrono::seconds(stretch));
      b = take();
      state.SetIterationTime(b.wall - a.wall);
    }
    const double wall = b.wall - a.wall;
    state.counters["cpu_pct_of_core"] = 100.0 * (b.cpu - a.cpu) / wall;
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["threads"] = Threads();
    state.counters["gl_libraries"] = GlLibraries();
    PrintThreads(a, b);
    if (asBare) {
      state.counters["bytes_per_s"] = static_cast<double>(b.bareBytes - a.bareBytes) / wall;
      state.counters["readings_per_s"] = 0;
      state.counters["fixes_per_s"] = 0;
      return;
    }
    const double readings = (b.readings - a.readings) / wall;
    state.counters["readings_per_s"] = readings;
    state.counters["fixes_per_s"] = (b.fixes - a.fixes) / wall;
    if (readings < measured->minReadingsPerS(measuredCase)) state.SkipWithError("too few reading records a second");
  })
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bool ended = started;
  if (bare) {
    delete readers;
  } else if (started) {
    ended = program.end();
    if (!ended) std::fprintf(stderr, "%s: the program did not end by its Exit\n", program.name);
  }
  std::fflush(stdout);
  StopSimulators();
  // The program's threads (the handheld's keep-alive thread sleeps for a minute) are left to the exit.
  _exit(ended ? 0 : 1);
}

}  // namespace bench::logging_cost
