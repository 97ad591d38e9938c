// The instrument frames of both programs' reader tests: bytes by value, a model's frame i as the
// simulated instrument sends it (with the ramp, so that frames differ) and its kept bytes, and the
// reader families a test runs (the model, the thread procedure and its message).
#pragma once

#include <windows.h>

#include <cstddef>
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

}  // namespace test_support
