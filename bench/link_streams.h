// Byte streams from the instruments and the GPS receiver for the framing benchmarks of both
// programs, and the loop that frames them: every byte through the framer, every accepted frame
// handed to the program's keep-and-decode step. The streams carry about 10% garbage between the
// frames. The target is 23.04 MB/s, two thousand times a 115200-baud line: 115200 baud at 10 bits
// a byte (start, 8 data, stop) is 11,520 bytes a second, and 2000 x 11,520 = 23,040,000. Each
// benchmark reports its bytes a second with the target beside them ("target_bytes_per_second").
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "common/framers.h"
#include "sim/gps.h"
#include "sim/instrument.h"
#include "sim/stream.h"

namespace bench {

constexpr long kFrames = 20000;
constexpr int kFramesPerBurst = 10;
constexpr int kMk2Model = 7;
constexpr double kLineBytesPerSecond = 115200.0 / 10;
constexpr double kTargetBytesPerSecond = 2000 * kLineBytesPerSecond;

// kFrames frames, frameAt(i) each, with a garbage burst of burstBytes after every tenth, sized by
// the caller to make about a tenth of the bytes. The garbage holds no byte for which
// excluded(byte) is true: the framer's end marks and frame starts.
template <class FrameAt, class Excluded>
std::string NoisyBytes(FrameAt frameAt, int burstBytes, Excluded excluded) {
  sim::Rng rng(5);
  std::string s;
  for (long i = 0; i < kFrames; ++i) {
    s += frameAt(i);
    if (i % kFramesPerBurst != kFramesPerBurst - 1) continue;
    for (int k = 0; k < burstBytes; ++k) {
      unsigned char b;
      do {
        b = static_cast<unsigned char>(rng.Below(256));
      } while (excluded(b));
      s.push_back(static_cast<char>(b));
    }
  }
  return s;
}

// The frames of a handheld instrument model, ramped: no CR or 'T' in the garbage (no 0xFF for the
// RZ27-MK2).
inline std::string NoisyStream(int model, int burstBytes) {
  sim::InstrumentOptions o;
  o.model = model;
  o.ramp = true;
  const sim::InstrumentStream frames(o);
  return NoisyBytes([&frames](long i) { return frames.Frame(i); }, burstBytes,
                    [model](unsigned char b) { return model == kMk2Model ? b == 0xFF : b == '\r' || b == 'T'; });
}

// A GPS receiver's sentences, GGA, GSA and RMC in turn at one cycle a second, as kFrames "frames":
// no '$' or LF in the garbage.
inline std::string NoisySentences(int burstBytes) {
  constexpr long kStart = (10 * 3600 + 15 * 60 + 30) * 100L;  // 10:15:30.00
  return NoisyBytes(
      [](long i) {
        const long centiseconds = kStart + i / 3 * 100;
        return sim::NmeaSentence(i % 3 == 0   ? sim::GgaBody(centiseconds)
                                 : i % 3 == 1 ? sim::GsaBody()
                                              : sim::RmcBody(centiseconds));
      },
      burstBytes, [](unsigned char b) { return b == '$' || b == '\n'; });
}

// Every byte of the stream, which holds kFrames frames, through a framer of its own for each pass:
// pushed(framer, byte) pushes the byte and says whether it completed a frame, and keep(framer)
// hands that frame on.
template <class Framer, class Pushed, class Keep>
void RunFramer(benchmark::State& state, const std::string& bytes, Pushed pushed, Keep keep) {
  long decoded = 0;
  for (auto _ : state) {
    Framer framer;
    for (char c : bytes) {
      if (!pushed(framer, static_cast<unsigned char>(c))) continue;
      keep(framer);
      ++decoded;
    }
  }
  if (decoded != kFrames * static_cast<long>(state.iterations())) state.SkipWithError("frames were lost");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(decoded), benchmark::Counter::kIsRate);
  state.counters["target_bytes_per_second"] = benchmark::Counter(kTargetBytesPerSecond);
}

// The instrument framers of common/framers.h; keep(frame, length) for every accepted frame.
template <class Framer, class Keep>
void RunStream(benchmark::State& state, const std::string& bytes, Keep keep) {
  RunFramer<Framer>(
      state, bytes, [](Framer& framer, unsigned char b) { return framer.Push(b) == survey::FrameStep::kAccepted; },
      [&keep](const Framer& framer) { keep(framer.Frame(), framer.FrameLength()); });
}

}  // namespace bench
