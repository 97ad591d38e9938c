// The instrument frames of both programs' reader tests: bytes by value, a model's frame i as the
// simulated instrument sends it (with the ramp, so that frames differ) and its kept bytes, and the
// reader families a test runs (the model, the thread procedure and its message).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <initializer_list>
#include <ostream>
#include <string>

#include "sim/instrument.h"

namespace test_support {

inline std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

inline std::string Wire(int model, long i, bool shortFrames = false) {
  sim::InstrumentOptions o;
  o.model = model;
  o.shortFrames = shortFrames;
  o.ramp = true;
  return sim::InstrumentStream(o).Frame(i);
}

inline std::string Kept(int model, long i, bool shortFrames = false) {
  sim::InstrumentOptions o;
  o.model = model;
  o.shortFrames = shortFrames;
  return Wire(model, i, shortFrames).substr(0, static_cast<size_t>(sim::KeptLength(o)));
}

struct ReaderFamily {
  const char* name;
  int model;
  LPTHREAD_START_ROUTINE proc;
  UINT msg;
};
inline void PrintTo(const ReaderFamily& f, std::ostream* os) { *os << f.name; }

// A program's meter record decoder (DecodeMeterRecord): both programs' take the same arguments.
using MeterRecordDecoder = void (*)(const unsigned char* record, int32_t* valid, float* values, float& value1,
                                    float& value2, char& dipole, int16_t& range, char& marker, int32_t& frameKind);

// Expects the decoder, under the build in force, to make a reading of the simulated instrument's
// first frame of `model`: a dipole, a marker, a range and at least one channel.
inline void ExpectReadingOfSimulatedFrame(int model, MeterRecordDecoder decode) {
  const std::string frame = Kept(model, 0);
  unsigned char record[12] = {};
  std::memcpy(record, frame.data(), std::min(frame.size(), sizeof record));
  int32_t valid[8] = {};
  float values[8] = {};
  float value1 = 0, value2 = 0;
  char dipole = 0, marker = 0;
  int16_t range = 0;
  int32_t frameKind = 0;
  decode(record, valid, values, value1, value2, dipole, range, marker, frameKind);
  EXPECT_NE(dipole, 0);
  EXPECT_NE(marker, 0);
  EXPECT_GT(range, 0);
  EXPECT_TRUE(std::any_of(std::begin(valid), std::end(valid), [](int32_t v) { return v != 0; }));
}

}  // namespace test_support
