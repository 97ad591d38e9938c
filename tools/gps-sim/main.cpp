// gps-sim: plays a GPS receiver on a pseudo-terminal linked as <devdir>/COMn, and writes what the
// program sends to the receiver into a capture file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sim/cli.h"
#include "sim/gps.h"

namespace {

// The help text printed for --help; the ranges it states (speed 0 to 100, rate above 0 to 1000,
// bits 7 to 12, shares 0 to 1) are the ones the option parser in main enforces, so they must
// change together.
const char kUsage[] =
    "usage: gps-sim --com N [options]\n"
    "  --com N              link <devdir>/COMN to the pty (1 to 255)\n"
    "  --devdir DIR         device folder (default $PLAT_DEVDIR, else $PLAT_ROOT/dev)\n"
    "  --file PATH          replay the lines of an NMEA file (else synthetic GGA, GSA, RMC)\n"
    "  --speed M/S          the synthetic fix walks south from 51 30'N 0 10'W at this pace,\n"
    "                       0 to 100 (default 1; 0 stands still)\n"
    "  --rate HZ            fix cycles per second (default 1)\n"
    "  --count N            cycles to send, then end (default 0: until a signal; a file once)\n"
    "  --bad-checksums R    share of sentences with a spoilt checksum (0 to 1)\n"
    "  --lf-only            end sentences with LF alone\n"
    "  --garbage R          share of cycles followed by a garbage burst (0 to 1)\n"
    "  --any-garbage        garbage may hold '$' and LF\n"
    "  --silence AT,FOR     send nothing from AT ms for FOR ms\n"
    "  --capture PATH       file for what the program sends (default <devdir>/gps-sim-COMN.capture)\n"
    "  --seed N             seed of the spoilt checksums and garbage (default 1)\n"
    "  --paced              send at the line rate: --baud bits a second, --bits to a byte\n"
    "  --baud N             the line rate --paced sends at, bits a second (default 4800)\n"
    "  --bits N             bits a byte takes on the line with its start, parity and stop bits,\n"
    "                       7 to 12 (default 11)\n"
    "  --no-wait            stream at once instead of waiting for the program to open the port\n";

int Usage(const std::string& problem) { return sim::cli::Usage("gps-sim", problem); }

}  // namespace

// Parses the options, builds a replayed or synthetic NMEA stream, links the pty, opens the capture
// file and streams until the stream ends, a stop comes or writing fails. Exits 1 on an unreadable
// file, capture or failed stream, the Usage or StartLink code on bad options or link trouble, else
// 0.
int main(int argc, char** argv) {
  sim::GpsOptions o;
  sim::cli::CommonOptions common;
  // Set before parsing so that a --baud given on the command line replaces it; 4800 is the default
  // the help text states.
  common.baud = 4800;
  // Kept as long for ParseLong and narrowed to int only when the pty options are filled.
  long bits = 11;
  std::string file, capture;
  // Flag options are bound straight to their bools; each valued option goes to the lambda, which
  // returns an empty string to accept the value or a message that becomes `problem`.
  const std::string problem = sim::cli::ParseArgs(
      argc, argv, &common, {{"lf-only", &o.lfOnly}, {"any-garbage", &o.anyGarbage}},
      {"file", "speed", "rate", "count", "bad-checksums", "garbage", "silence", "capture", "bits"},
      [&](const std::string& name, const std::string& v) -> std::string {
        double d = 0;
        std::vector<long> list;
        const std::string notValue = sim::cli::Not(v);
        if (name == "file") {
          file = v;
        } else if (name == "speed") {
          // The negated range also turns away a NaN, whose comparisons are all false.
          if (!sim::cli::ParseDouble(v, &o.walkMps) || !(o.walkMps >= 0 && o.walkMps <= 100)) {
            return "--speed takes 0 to 100 m/s" + notValue;
          }
        } else if (name == "rate") {
          if (!sim::cli::ParseDouble(v, &o.rateHz) || o.rateHz <= 0 || o.rateHz > 1000) {
            return "--rate takes above 0 to 1000 Hz" + notValue;
          }
        } else if (name == "count") {
          // Zero is allowed: the help text gives it as sending until a signal.
          if (!sim::cli::ParseLong(v, &o.count) || o.count < 0) return "--count takes a whole number from 0" + notValue;
        } else if (name == "bad-checksums" || name == "garbage") {
          // Both shares take the same 0 to 1 check; the ternary then picks the field by name, so
          // any name other than "garbage" stores into the bad-checksum rate.
          if (!sim::cli::ParseDouble(v, &d) || d < 0 || d > 1) return "--" + name + " takes 0 to 1" + notValue;
          (name == "garbage" ? o.garbageRate : o.badChecksumRate) = d;
        } else if (name == "silence") {
          // Exactly two non-negative numbers: for example "5000,2000" gives silence from 5000 ms
          // for 2000 ms.
          if (!sim::cli::ParseList(v, &list) || list.size() != 2 || list[0] < 0 || list[1] < 0) {
            return "--silence takes AT,FOR in ms" + notValue;
          }
          o.silenceAtMs = static_cast<double>(list[0]);
          o.silenceMs = static_cast<double>(list[1]);
        } else if (name == "capture") {
          capture = v;
        } else if (name == "bits") {
          if (!sim::cli::ParseLong(v, &bits) || bits < 7 || bits > 12) return "--bits takes 7 to 12" + notValue;
        }
        return "";
      });
  // "help" is the parser's answer to a help request rather than a fault.
  if (problem == "help") return sim::cli::Help(kUsage);
  if (!problem.empty()) return Usage(problem);
  // The seed is copied only after parsing, since --seed lands in the common options.
  o.seed = common.seed;

  std::unique_ptr<sim::Stream> stream;
  if (!file.empty()) {
    // Read in binary mode so the replayed bytes, line endings included, reach the replay exactly
    // as they are in the file.
    std::ifstream in(file, std::ios::binary);
    // An unreadable file ends the run before any pty link is made, so there is nothing to remove.
    if (!in) {
      fprintf(stderr, "gps-sim: cannot read %s\n", file.c_str());
      return 1;
    }
    stream = std::make_unique<sim::NmeaReplay>(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), o);
  } else {
    stream = std::make_unique<sim::NmeaStream>(o);
  }

  sim::cli::Started started;
  if (const int code = sim::cli::StartLink("gps-sim", common, &started)) return code;
  // With no --capture the file goes in the device folder: --com 3 gives
  // <folder>/gps-sim-COM3.capture.
  if (capture.empty()) capture = started.folder + "/gps-sim-COM" + std::to_string(common.com) + ".capture";
  // O_TRUNC starts every run with an empty capture rather than appending to the last one.
  const int captureFd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (captureFd < 0) {
    fprintf(stderr, "gps-sim: cannot write %s\n", capture.c_str());
    // StartLink has already made the link, so it must be removed on this early return.
    RemovePtyLink(&started.link);
    return 1;
  }
  // Flushed at once so a parent reading stdout learns the capture path before streaming begins.
  printf("capture %s\n", capture.c_str());
  fflush(stdout);

  sim::PtyOptions po;
  po.paced = common.paced;
  po.baud = static_cast<int>(common.baud);
  po.bitsPerByte = static_cast<int>(bits);
  po.waitForOpen = common.wait;
  po.captureFd = captureFd;
  po.stop = started.stop;
  const sim::PtyResult r = sim::StreamToPty(started.link.master, *stream, po);
  RemovePtyLink(&started.link);
  ::close(captureFd);
  // The summary goes to stderr, leaving the capture line as the only thing on stdout.
  fprintf(stderr, "gps-sim: %ld chunks, %ld bytes sent, %ld bytes captured%s\n", r.chunks, r.bytes, r.captured,
          r.stopped ? " (stopped)" : "");
  // A stream ended by a stop still exits 0; only a failed stream gives 1.
  return r.failed ? 1 : 0;
}
