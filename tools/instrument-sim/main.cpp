// instrument-sim: plays a survey instrument on a pseudo-terminal linked as <devdir>/COMn.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sim/cli.h"
#include "sim/instrument.h"
#include "sim/rz56.h"

// Defined in rz56_main.cpp; it takes the whole argument list because the RZ56MK2 has its own set
// of options.
int Rz56Main(int argc, char** argv);

namespace {

// The RZ56MK2 help is not here: with --model RZ56MK2 the arguments go to Rz56Main before this
// parser runs, so its --help prints that file's text.
const char kUsage[] =
    "usage: instrument-sim --model NAME --com N [options]\n"
    "  --model NAME      RZ12, RZ27B, RZ27DD, RZ27, RZ45, RZ89, ZOL12, RZ27MK2 (or 0 to 7);\n"
    "                    RZ56MK2 answers requests (--model RZ56MK2 --help for its options)\n"
    "  --com N           link <devdir>/COMN to the pty (1 to 255)\n"
    "  --devdir DIR      device folder (default $PLAT_DEVDIR, else $PLAT_ROOT/dev)\n"
    "  --period MS       frame period (default 91, 72 with --short, ZOL12 1000, RZ27MK2 47)\n"
    "  --count N         frames to send, then end (default 0: until a signal)\n"
    "  --values LIST     meters: STATUS,FIELD1[,FIELD2]; ZOL12: THICKNESS,INPHASE;\n"
    "                    RZ27MK2: STATUS,C1,C2,C3,C4,C5,C6 (numbers, 0x for hex); without\n"
    "                    --values, --ramp and --script the instrument plays a survey line: a\n"
    "                    smooth anomaly every 110 frames over a slowly drifting background, with\n"
    "                    the model's default dipole and no marker, inside the default scales\n"
    "  --ramp            frame i adds i to the last value (of 0x74,-200,500; 123,45; or\n"
    "                    6,0x8100,0x8100,0x8200,0x8200,0x00FA,0x0100 without --values)\n"
    "  --script SEGMENTS RZ27MK2: segments played one after another, separated by ';' (or\n"
    "                    @FILE, one a line), each DURATION_MS STATUS C1 C2 C3 C4 C5 C6 [MARKER]\n"
    "                    or DURATION_MS STATUS line [MARKER] (the survey line's counts);\n"
    "                    a pseudo-terminal has no marker line, so MARKER must be 0\n"
    "  --start MS        first frame MS after the port opens (default one period, so the\n"
    "                    program's purge as its reader starts takes no frame)\n"
    "  --short           RZ27: the old 7-byte frames\n"
    "  --trigger K/N     marker bit 0x40 in K of every N meter frames\n"
    "  --garbage RATE    share of the gaps with a garbage burst (0 to 1)\n"
    "  --partial RATE    share of the gaps with a partial frame (0 to 1)\n"
    "  --any-garbage     garbage may hold end marks and frame starts\n"
    "  --seed N          seed of the garbage (default 1)\n"
    "  --baud N          the line rate --paced sends at (default the model's: 9600, RZ27MK2 19200)\n"
    "  --paced           send at the line rate (--baud, default the model's)\n"
    "  --no-wait         stream at once instead of waiting for the program to open the port\n";

int Usage(const std::string& problem) { return sim::cli::Usage("instrument-sim", problem); }

// What --values holds for each kind of instrument.
const char* ValuesForm(sim::Family family) {
  switch (family) {
    case sim::Family::kMeter:
      return "STATUS,FIELD1[,FIELD2]";
    case sim::Family::kZol12:
      return "THICKNESS,INPHASE";
    case sim::Family::kRz27Mk2:
      return "STATUS,C1,C2,C3,C4,C5,C6";
  }
  // Reached only for a value outside the three cases, which leaves the usage message with an empty
  // form.
  return "";
}

// Fills the options from a parsed --values list according to the family, and returns false when
// the count of numbers does not fit. For a meter, "0x74,-200,500" sets status 0x74, field1 -200
// and field2 500; with two numbers field2 keeps its previous value. Status keeps only its low
// byte, so 0x174 also gives 0x74.
bool SetValues(sim::InstrumentOptions& o, const std::vector<long>& v, sim::Family family) {
  switch (family) {
    case sim::Family::kMeter:
      if (v.size() < 2 || v.size() > 3) return false;
      o.status = static_cast<unsigned>(v[0]) & 0xFF;
      o.field1 = static_cast<int>(v[1]);
      if (v.size() == 3) o.field2 = static_cast<int>(v[2]);
      return true;
    case sim::Family::kZol12:
      if (v.size() != 2) return false;
      o.thickness = static_cast<int>(v[0]);
      o.inphase = static_cast<int>(v[1]);
      return true;
    case sim::Family::kRz27Mk2:
      // One status followed by every count; each count is cast to uint16_t, so -1 is stored as
      // 65535.
      if (v.size() != 1 + sim::kMk2Counts) return false;
      o.mk2Status = static_cast<unsigned>(v[0]) & 0xFF;
      for (int i = 0; i < sim::kMk2Counts; ++i) o.counts[i] = static_cast<uint16_t>(v[1 + i]);
      return true;
  }
  return false;
}

// Whether the arguments name the RZ56-MK2, whose options differ.
bool NamesRz56(int argc, char** argv) {
  // Only the first --model, in either its spaced or its "=" form, decides; a later RZ56 name is
  // caught by the option parser. A trailing --model with no value is passed over.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--model" && i + 1 < argc) return sim::IsRz56ModelName(argv[i + 1]);
    // The offset 8 skips the eight characters of "--model=".
    if (a.rfind("--model=", 0) == 0) return sim::IsRz56ModelName(a.c_str() + 8);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before any parsing, so the RZ56MK2 options are never refused as unknown here.
  if (NamesRz56(argc, argv)) return Rz56Main(argc, argv);
  sim::InstrumentOptions o;
  o.startMs = -1;  // one period
  sim::cli::CommonOptions common;
  // Stays null until a --model is accepted; a later --model replaces an earlier one, and main
  // refuses to go on without one.
  const sim::ModelInfo* model = nullptr;
  std::string values, script;
  const std::string problem = sim::cli::ParseArgs(
      argc, argv, &common, {{"ramp", &o.ramp}, {"short", &o.shortFrames}, {"any-garbage", &o.anyGarbage}},
      {"model", "period", "start", "count", "values", "script", "trigger", "garbage", "partial"},
      [&](const std::string& name, const std::string& v) -> std::string {
        double d = 0;
        std::vector<long> list;
        const std::string notValue = sim::cli::Not(v);
        if (name == "model") {
          // Reaching this with an RZ56 name means the first --model named a different model, since
          // NamesRz56 decides on the first one.
          if (sim::IsRz56ModelName(v.c_str())) return "--model " + v + " after another --model: give one model";
          if (!(model = sim::FindModelByName(v.c_str()))) {
            return "unknown model " + v + "; the models are " + sim::ModelNames() + " (or 0 to 7) and RZ56MK2";
          }
        } else if (name == "period") {
          if (!sim::cli::ParseDouble(v, &o.periodMs) || o.periodMs <= 0) return "--period takes ms above 0" + notValue;
        } else if (name == "start") {
          if (!sim::cli::ParseDouble(v, &o.startMs) || o.startMs < 0) return "--start takes ms from 0" + notValue;
        } else if (name == "count") {
          if (!sim::cli::ParseLong(v, &o.count) || o.count < 0) return "--count takes a whole number from 0" + notValue;
        } else if (name == "values") {
          values = v;
        } else if (name == "script") {
          script = v;
        } else if (name == "trigger") {
          // Split on '/': N from 1 to 1000000 and K from 0 to N, so "1/4" marks one frame in every
          // four.
          if (!sim::cli::ParseList(v, &list, '/') || list.size() != 2 || list[0] < 0 || list[1] <= 0 ||
              list[1] > 1000000 || list[0] > list[1]) {
            return "--trigger takes K/N with 0 <= K <= N" + notValue;
          }
          o.triggerFrames = static_cast<int>(list[0]);
          o.triggerEvery = static_cast<int>(list[1]);
        } else if (name == "garbage" || name == "partial") {
          if (!sim::cli::ParseDouble(v, &d) || d < 0 || d > 1) return "--" + name + " takes 0 to 1" + notValue;
          (name == "garbage" ? o.garbageRate : o.partialRate) = d;
        }
        return "";
      });
  if (problem == "help") return sim::cli::Help(kUsage);
  if (!problem.empty()) return Usage(problem);
  if (!model) return Usage("--model is required");
  o.model = model->model;
  o.seed = common.seed;
  // Survey-line mode only when no source of values is given at all, as the help text describes.
  o.line = values.empty() && !o.ramp && script.empty();
  // Parsed after the loop and not inside the lambda, because the form depends on the model, and
  // --model may come after --values.
  if (!values.empty()) {
    std::vector<long> list;
    if (!sim::cli::ParseList(values, &list) || !SetValues(o, list, model->family)) {
      return Usage(std::string("--values of the ") + model->name + " takes " + ValuesForm(model->family) +
                   sim::cli::Not(values));
    }
  }

  std::unique_ptr<sim::Stream> stream;
  if (!script.empty()) {
    if (model->family != sim::Family::kRz27Mk2) {
      return Usage(std::string("--script is for the RZ27MK2, not the ") + model->name);
    }
    // A leading '@' names a file whose whole content becomes the script text, which ParseMk2Script
    // then parses.
    if (script[0] == '@') {
      std::ifstream in(script.substr(1), std::ios::binary);
      if (!in) {
        fprintf(stderr, "instrument-sim: cannot read %s\n", script.c_str() + 1);
        return 1;
      }
      script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<sim::Mk2Segment> segments;
    std::string error;
    if (!sim::ParseMk2Script(script, &segments, &error)) return Usage("--script: " + error);
    // Refused because the pty cannot carry the marker that such segments ask for.
    if (sim::ScriptUsesMarker(segments)) return Usage("--script: a pseudo-terminal has no marker line");
    const double period = sim::PeriodMs(o);
    // A start still at -1 becomes one period, for example 47 ms when the period is 47, which keeps
    // the program's purge at reader start from taking the first frame.
    stream = std::make_unique<sim::Mk2ScriptStream>(segments, period, o.startMs < 0 ? period : o.startMs, o.lead);
  } else {
    stream = std::make_unique<sim::InstrumentStream>(o);
  }

  sim::cli::Started started;
  if (const int code = sim::cli::StartLink("instrument-sim", common, &started)) return code;
  sim::PtyOptions po;
  po.paced = common.paced;
  // A --baud above 0 wins; otherwise the model's own line rate is used.
  po.baud = common.baud > 0 ? static_cast<int>(common.baud) : model->baud;
  po.waitForOpen = common.wait;
  // A stopped instrument owes nothing: after a stall it goes on a period from then.
  po.periodMs = sim::PeriodMs(o);
  po.stop = started.stop;
  const sim::PtyResult r = sim::StreamToPty(started.link.master, *stream, po);
  RemovePtyLink(&started.link);
  // The summary goes to stderr once the link is removed; the exit code depends only on whether
  // streaming failed.
  fprintf(stderr, "instrument-sim: %ld chunks, %ld bytes sent%s\n", r.chunks, r.bytes, r.stopped ? " (stopped)" : "");
  return r.failed ? 1 : 0;
}
