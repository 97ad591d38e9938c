// instrument-sim --model rz56mk2: the RZ56-MK2, which answers what the program sends.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/cli.h"
#include "sim/rz56.h"
#include "sim/rz56_pty.h"

namespace {

// Printed for --help once main has routed an RZ56MK2 run here; the ranges it states are the ones
// checked in Rz56Main's parser.
const char kUsage[] =
    "usage: instrument-sim --model RZ56MK2 --com N [options]\n"
    "  The instrument answers 'A' with a frame, 'H' 'X' and 'H' 'W' with \"OK\" (request and\n"
    "  wheel mode), and sends a frame every wheel period in wheel mode. SIGUSR1 presses its QC\n"
    "  coil button: for 5 s, or until SIGUSR2 releases it, the four counts are 10 higher.\n"
    "  Without --counts and --ramp it plays a survey line over the counts 100,100,100,100,\n"
    "  drifting up by 5 counts at most: the line begins once the first coil press has ended (2\n"
    "  minutes in when no press came first), so that it is nulled and QC-checked where the ground\n"
    "  is quiet; along it the ground reads 12, 10, 8 and 6 counts higher and every 110 frames a\n"
    "  smooth anomaly rises up to 70, 56, 42 and 28 counts over that.\n"
    "  --com N           link <devdir>/COMN to the pty (1 to 255)\n"
    "  --devdir DIR      device folder (default $PLAT_DEVDIR, else $PLAT_ROOT/dev)\n"
    "  --tags LETTERS    tags in turn (default TDEF)\n"
    "  --marker-every N  every N-th frame carries its pair's marked tag (M, N, P, Q)\n"
    "  --gain N          gain byte (default 0)\n"
    "  --counts LIST     C1,C2,C3,C4 channel counts, the same in every frame\n"
    "  --ramp            frame i varies the counts from a seeded start (no 0x7F bytes)\n"
    "  --current N       transmitter current count (default 1800)\n"
    "  --battery N       battery count, 0 to 255 (default 84: 12.6 V)\n"
    "  --latency MS      from 'A' to its frame (default 3)\n"
    "  --wheel-period MS wheel frames every MS (default 100; 0: none)\n"
    "  --off             answer nothing\n"
    "  --bad-tags N      every N-th frame carries a tag outside the eight\n"
    "  --partial N       every N-th answer is cut short\n"
    "  --garbage RATE    share of the answers after a garbage burst (0 to 1)\n"
    "  --any-garbage     garbage may hold 0x7F\n"
    "  --seed N          seed of the ramp, cuts and garbage (default 1)\n"
    "  --baud N          line rate (default 9600)\n"
    "  --capture FILE    log every received byte with its time (ms since start)\n";

int Usage(const std::string& problem) { return sim::cli::Usage("instrument-sim", problem); }

// Used to check --current and each --counts value before narrowing to int16_t, so an out-of-range
// number is refused rather than wrapped.
bool Int16(long v) { return v >= -32768 && v <= 32767; }

// The server that SIGUSR1 presses the coil of, and SIGUSR2 releases it.
sim::Rz56PtyServer* g_server = nullptr;
// The handlers only forward to the server; g_server is set before they are installed and cleared
// only after both signals are ignored.
void OnCoilPress(int) {
  if (g_server) g_server->PressCoil();
}
void OnCoilRelease(int) {
  if (g_server) g_server->ReleaseCoil();
}

}  // namespace

// Parses the RZ56MK2 options, opens an optional capture file, links the pty and runs the answering
// server until a stop or failure, with SIGUSR1 and SIGUSR2 wired to its coil button while it runs.
// Exits with the Usage or StartLink code, 1 on an unwritable capture or a failed run, else 0.
int Rz56Main(int argc, char** argv) {
  sim::Rz56Options o;
  sim::cli::CommonOptions common;
  std::string capture;
  // Records whether --counts was given, so that survey-line mode is chosen only when neither
  // --counts nor --ramp appears.
  bool countsGiven = false;
  const std::string problem = sim::cli::ParseArgs(
      argc, argv, &common, {{"ramp", &o.ramp}, {"off", &o.off}, {"any-garbage", &o.anyGarbage}},
      {"model", "tags", "marker-every", "bad-tags", "partial", "gain", "battery", "current", "counts", "latency",
       "wheel-period", "garbage", "capture"},
      [&](const std::string& name, const std::string& v) -> std::string {
        long n = 0;
        double d = 0;
        std::vector<long> list;
        const std::string notValue = sim::cli::Not(v);
        if (name == "model") {
          // main has already routed here on an RZ56 name, so any further --model must name the
          // same kind of instrument.
          if (!sim::IsRz56ModelName(v.c_str())) return "--model " + v + " after --model RZ56MK2: give one model";
        } else if (name == "tags") {
          if (v.empty()) return "--tags needs letters";
          o.tags = v;
        } else if (name == "marker-every" || name == "bad-tags" || name == "partial") {
          // All three share one range; the chained ternary picks marker-every, bad-tags or partial
          // by name.
          if (!sim::cli::ParseLong(v, &n) || n < 0 || n > 1000000) {
            return "--" + name + " takes 0 to 1000000" + notValue;
          }
          (name == "marker-every" ? o.markerEvery : name == "bad-tags" ? o.badTagEvery : o.partialEvery) =
              static_cast<int>(n);
        } else if (name == "gain" || name == "battery") {
          // Both are single bytes, hence 0 to 255.
          if (!sim::cli::ParseLong(v, &n) || n < 0 || n > 255) return "--" + name + " takes 0 to 255" + notValue;
          (name == "gain" ? o.gain : o.battery) = static_cast<uint8_t>(n);
        } else if (name == "current") {
          if (!sim::cli::ParseLong(v, &n) || !Int16(n)) return "--current takes a signed 16-bit count" + notValue;
          o.current = static_cast<int16_t>(n);
        } else if (name == "counts") {
          // Exactly four numbers, each of which must fit a signed 16-bit count.
          if (!sim::cli::ParseList(v, &list) || list.size() != 4) return "--counts takes four counts" + notValue;
          countsGiven = true;
          for (int k = 0; k < 4; ++k) {
            if (!Int16(list[k])) return "--counts takes signed 16-bit counts" + notValue;
            o.counts[k] = static_cast<int16_t>(list[k]);
          }
        } else if (name == "latency" || name == "wheel-period") {
          // Both are in ms up to 3600000; a wheel period of 0 means no wheel frames, as the help
          // text states.
          if (!sim::cli::ParseDouble(v, &d) || d < 0 || d > 3600000) {
            return "--" + name + " takes 0 to 3600000 ms" + notValue;
          }
          (name == "latency" ? o.latencyMs : o.wheelPeriodMs) = d;
        } else if (name == "garbage") {
          if (!sim::cli::ParseDouble(v, &d) || d < 0 || d > 1) return "--garbage takes 0 to 1" + notValue;
          o.garbageRate = d;
        } else if (name == "capture") {
          capture = v;
        }
        return "";
      });
  if (problem == "help") return sim::cli::Help(kUsage);
  if (!problem.empty()) return Usage(problem);
  o.seed = common.seed;
  // Only a --baud above 0 replaces the baud already set in the options.
  if (common.baud > 0) o.baud = static_cast<int>(common.baud);
  // Survey-line mode starts from 100 in each of the four counts, the base the help text describes.
  if (!countsGiven && !o.ramp) {
    o.line = true;
    for (int16_t& c : o.counts) c = 100;
  }

  int captureFd = -1;
  if (!capture.empty()) {
    // Opened before the link is made, so a failure here leaves no link to remove.
    captureFd = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (captureFd < 0) {
      fprintf(stderr, "instrument-sim: cannot write %s\n", capture.c_str());
      return 1;
    }
  }
  sim::cli::Started started;
  if (const int code = sim::cli::StartLink("instrument-sim", common, &started)) {
    // The capture file is already open, so it is closed before this early return.
    if (captureFd >= 0) close(captureFd);
    return code;
  }
  sim::Rz56PtyServer server(started.link.master, o, captureFd);
  // Set before the handlers are installed so that a signal always finds the server.
  g_server = &server;
  // Zeroed so no flags are set; the same struct serves SIGUSR2 with only the handler changed.
  struct sigaction sa {};
  sa.sa_handler = OnCoilPress;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGUSR1, &sa, nullptr);
  sa.sa_handler = OnCoilRelease;
  sigaction(SIGUSR2, &sa, nullptr);
  // Blocks until a stop or a failure ends the server.
  const sim::Rz56PtyResult r = server.Run(started.stop);
  // Both signals are ignored before the pointer is cleared and before the server goes out of scope
  // at the function's end.
  signal(SIGUSR1, SIG_IGN);
  signal(SIGUSR2, SIG_IGN);
  g_server = nullptr;
  RemovePtyLink(&started.link);
  if (captureFd >= 0) close(captureFd);
  fprintf(stderr, "instrument-sim: %ld frames sent, %ld bytes received%s\n", r.frames, r.received,
          r.stopped ? " (stopped)" : "");
  // A run ended by a stop still exits 0 unless the server reports a failure.
  return r.failed ? 1 : 0;
}
