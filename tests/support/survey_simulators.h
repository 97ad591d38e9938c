// The simulators of both programs' whole-survey tests on pseudo-terminals: the instrument's frames
// on one COM port and, where a run logs GPS, a receiver's sentences on another, each streamed from
// the moment the program opens its port; and the sentences as sent, to check the file against.
#pragma once

#include <plat/testing.h>

#include <memory>
#include <string>
#include <vector>

#include "pty_feed.h"
#include "sim/gps.h"
#include "sim/instrument.h"

namespace test_support {

// A model's frames with a ramp, so that every frame differs; a status byte of 0 or more replaces
// the simulator's, with fixed fields.
inline sim::InstrumentOptions RampFrames(int model, int status = -1) {
  sim::InstrumentOptions o;
  o.model = model;
  o.ramp = true;
  if (status >= 0) {
    o.status = static_cast<unsigned>(status);
    o.field1 = -200;
    o.field2 = 500;
  }
  return o;
}

struct SurveySimulators {
  std::unique_ptr<PtyFeed> instrument;
  std::unique_ptr<PtyFeed> gps;
  std::vector<std::string> sentences;  // the first 3000 the receiver sends

  // The instrument on COM `instrumentCom` and, unless `gpsCom` is 0, the receiver on COM `gpsCom`
  // with several sentences a second among the readings. False when a pty could not be made.
  bool Start(int instrumentCom, const sim::InstrumentOptions& frames, int gpsCom = 0) {
    const int master = plat::test::CreatePtyPort(instrumentCom);
    if (master < 0) return false;
    instrument = std::make_unique<PtyFeed>(master, std::make_unique<sim::InstrumentStream>(frames));
    if (gpsCom == 0) return true;
    const int gpsMaster = plat::test::CreatePtyPort(gpsCom);
    if (gpsMaster < 0) return false;
    sim::GpsOptions g;
    g.rateHz = 5;
    gps = std::make_unique<PtyFeed>(gpsMaster, std::make_unique<sim::NmeaStream>(g));
    sim::NmeaStream copy(g);
    sim::Chunk chunk;
    for (int i = 0; i < 3000 && copy.Next(&chunk); ++i) {
      std::string s = chunk.bytes;
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      sentences.push_back(s);
    }
    return true;
  }
  void Stop() {
    if (instrument) instrument->Stop();
    if (gps) gps->Stop();
  }
};

}  // namespace test_support
