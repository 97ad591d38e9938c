// Both programs' end-to-end link test: instrument-sim plays the instrument on a pseudo-terminal
// under the program's COM port, and the program's reader thread announces its frames to the test
// logging window, on the real clock.
//
// A program's link test includes this once, after its own headers and two names:
//   namespace test_support { namespace links_program = desktop; }  // the program's namespace
//   links_program::LinksHooks, what differs between the programs:
//     using Windows = ...;  the test logging window; Readings(windows): what it was handed
//     kCom: the COM number the instrument port setting names
//     PortOpened(): what the run start records after the open
//     ExpectReaderEnded(): the program's state once the reader has ended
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

namespace test_support::links_e2e {
namespace {  // one program's tests per test file

using namespace links_program;  // the state, the models, the port, the readers and their messages
using Program = links_program::LinksHooks;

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

class LinksE2e : public ::testing::Test {
 protected:
  void SetUp() override { plat::test::UseTempRoot(); }
  void TearDown() override {
    ResetEngineState();
    plat::test::Reset();
  }

  // Runs the simulator for one stage, with garbage and partial frames between the frames, and
  // returns what the logging window was handed. The first frame comes a second after the port
  // opens: the reader purges the port as it starts, which on a busy machine can be later than the
  // simulator's default of one period (47 ms for the RZ27-MK2) and would take the first frame.
  auto Run(const LinkStage& s) {
    links_program::test::UseBuild(s.modelIndex);
    SurveySettings.instrumentPort = Program::kCom - 1;
    const std::string com = std::to_string(Program::kCom);
    Child sim({INSTRUMENT_SIM_PATH, "--model", s.model, "--com", com, "--devdir", plat::DeviceDir(), "--count",
               std::to_string(s.frames), "--period", std::to_string(s.periodMs), "--start", "1000", "--garbage",
               "0.5", "--partial", "0.5", "--ramp", "--seed", std::to_string(s.seed)});
    const std::string link = sim.Line();
    EXPECT_EQ(link.rfind("COM" + com + " -> /dev/pts/", 0), 0u) << link;
    Program::Windows windows;
    EXPECT_EQ(OpenInstrumentPort(), 1);  // as the run start opens it; the simulator starts streaming now
    Program::PortOpened();
    HANDLE reader = StartThread(s.reader);
    const auto limit = static_cast<DWORD>(s.periodMs * static_cast<double>(s.frames)) + 6000;
    const std::string last = Kept(s.modelIndex, s.frames - 1);
    const auto& got = Program::Readings(windows);
    windows.PumpUntil([&] { return !got.empty() && got.back().bytes == last; }, limit);
    EXPECT_EQ(sim.Wait(), 0);  // it has sent everything and lingered
    windows.PumpFor(100);
    ClosePortField(LinkState.instrumentPort);
    EXPECT_TRUE(JoinThread(reader));
    Program::ExpectReaderEnded();
    return got;
  }
};

// 50 RZ12 frames at 91 ms, then 50 RZ27-MK2 frames at 47 ms, with garbage and partial frames
// between them, on the program's COM port: every frame sent is announced once, in order, with its
// bytes and ticks that never fall, and nothing else is announced.
TEST_F(LinksE2e, EveryFrameOfBothModelsIsAnnouncedOnceInOrder) {
  const LinkStage stages[] = {{"RZ12", kModelRz12, InstrumentReaderThread, WM_READING, 50, 91, 3},
                              {"RZ27MK2", kModelRz27Mk2, Rz27Mk2ReaderThread, WM_RZ27MK2_READING, 50, 47, 4}};
  for (const LinkStage& s : stages) {
    SCOPED_TRACE(std::string(s.model) + " on COM" + std::to_string(Program::kCom));
    const auto got = Run(s);
    sim::InstrumentOptions o;
    o.model = s.modelIndex;
    o.ramp = true;
    sim::InstrumentStream expected(o);
    const size_t kept = static_cast<size_t>(sim::KeptLength(o));
    ASSERT_EQ(got.size(), static_cast<size_t>(s.frames));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].msg, s.msg);
      EXPECT_EQ(got[i].bytes, expected.Frame(static_cast<long>(i)).substr(0, kept)) << i;
      // A reader that was held up reads two buffered frames within one millisecond, so ticks
      // never fall but may tie.
      if (i > 0) {
        EXPECT_GE(got[i].frameTick, got[i - 1].frameTick) << i;
      }
    }
  }
}

}  // namespace
}  // namespace test_support::links_e2e
