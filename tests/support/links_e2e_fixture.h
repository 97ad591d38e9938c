// The fixture of both programs' end-to-end link tests: instrument-sim plays the instrument on a
// pseudo-terminal under the program's COM port, and the program's reader thread announces its
// frames to the test logging window, on the real clock.
// What belongs to a program comes from its hooks, a type with:
//   using Windows = ...;  the test logging window; Readings(windows): what it was handed
//   kCom: the COM number the instrument port setting names
//   UseBuild(model): the build; InstrumentPort(): LinkState.instrumentPort;
//   OpenInstrumentPort(): as the run start opens it, 1 when open; PortOpened(): what the run start
//   records after the open; ExpectReaderEnded(): the program's state once the reader has ended;
//   Reset(): the program's state after a test.
#pragma once

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "child_process.h"
#include "instrument_frames.h"
#include "sim/instrument.h"
#include "thread_windows.h"

namespace test_support {

// One model's run of the simulator.
struct LinkStage {
  const char* model;  // as instrument-sim names it
  int modelIndex;
  LPTHREAD_START_ROUTINE reader;
  UINT msg;  // the reader's message
  long frames;
  double periodMs;
  uint64_t seed;
};

template <class Program>
class LinksE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::test::UseTempRoot(); }
  void TearDown() override {
    Program::Reset();
    plat::test::Reset();
  }

  // Runs the simulator for one stage, with garbage and partial frames between the frames, and
  // returns what the logging window was handed. The first frame comes a second after the port
  // opens: the reader purges the port as it starts, which on a busy machine can be later than the
  // simulator's default of one period (47 ms for the RZ27-MK2) and would take the first frame.
  auto Run(const LinkStage& s) {
    Program::UseBuild(s.modelIndex);
    const std::string com = std::to_string(Program::kCom);
    Child sim({INSTRUMENT_SIM_PATH, "--model", s.model, "--com", com, "--devdir", plat::DeviceDir(), "--count",
               std::to_string(s.frames), "--period", std::to_string(s.periodMs), "--start", "1000", "--garbage",
               "0.5", "--partial", "0.5", "--ramp", "--seed", std::to_string(s.seed)});
    const std::string link = sim.Line();
    EXPECT_EQ(link.rfind("COM" + com + " -> /dev/pts/", 0), 0u) << link;
    typename Program::Windows windows;
    EXPECT_EQ(Program::OpenInstrumentPort(), 1);  // the simulator starts streaming now
    Program::PortOpened();
    HANDLE reader = StartThread(s.reader);
    const auto limit = static_cast<DWORD>(s.periodMs * static_cast<double>(s.frames)) + 6000;
    const std::string last = Kept(s.modelIndex, s.frames - 1);
    const auto& got = Program::Readings(windows);
    windows.PumpUntil([&] { return !got.empty() && got.back().bytes == last; }, limit);
    EXPECT_EQ(sim.Wait(), 0);  // it has sent everything and lingered
    windows.PumpFor(100);
    ClosePortField(Program::InstrumentPort());
    EXPECT_TRUE(JoinThread(reader));
    Program::ExpectReaderEnded();
    return got;
  }
};

}  // namespace test_support
