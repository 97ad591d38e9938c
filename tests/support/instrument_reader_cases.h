// The reader test cases both programs share, run on the instrument reader fixture: framing and the
// N-th-frame rule as the threads run them, the ZOL12 rejections and purges, the RZ27-MK2 marker
// bits, the record-length probe, every model at its period, the end of a reader by a close or a
// reopen, and counter resets from the UI thread.
//
// A program's reader test includes this once, after its own headers and two names:
//   namespace test_support { namespace reader_program = desktop; }  // the program's namespace
//   reader_program::ReaderHooks, what differs between the programs:
//     using Windows = ...;  the test windows; kClockYear: the virtual clock's start year
//     Readings(windows): the reading messages the windows recorded (msg, bytes, frameTick)
//     PortOpened(): what the run start records after the open
//     ExpectReaderState(s): the reader state a run start, a read or an end leaves, where kept
//     ExpectWholeFrame(reading): the program's check of a reading's frame beyond its bytes
//     ArmWatchdog(), ExpectWatchdogFed(): a missed-reading count, and its reset by a reading
//     ExpectZol12Waits(port, windows): how the ZOL12 reader waited for its bytes
//     kProbeLimitMs, ExpectReadingsPerSecond(n): the probe's longest block and its rate, if kept
//     kStreamSeed: the seed of the every-model streams
// It then instantiates the two suites whose cases differ between the programs: Rz27Mk2Marker (the
// port numbering) and ReaderClose (what each reader is blocked in).
#pragma once

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "instrument_frames.h"
#include "instrument_reader_fixture.h"
#include "sim/instrument.h"
#include "sim/virtual_sink.h"
#include "thread_windows.h"

namespace test_support::reader_cases {
namespace {  // one program's tests per test file

using namespace reader_program;  // LinkState, SurveyRun, SurveySettings, the readers, the models
using Program = reader_program::ReaderHooks;

// The fixture's hooks that read the same in both programs, on top of the program's own.
struct Hooks : Program {
  static constexpr uint32_t kStartTick = 500000;
  static void UseBuild(int model, int com) {
    reader_program::test::UseBuild(model);
    SurveySettings.instrumentPort = com - 1;
  }
  static std::atomic<HANDLE>& InstrumentPort() { return LinkState.instrumentPort; }
  static std::atomic<HANDLE>& MarkerPort() { return LinkState.markerPort; }
  static int OpenInstrumentPort() { return reader_program::OpenInstrumentPort(); }
  static void Reset() { ResetEngineState(); }
};

class ReaderTest : public InstrumentReaderTest<Hooks> {
 protected:
  const auto& Readings() const { return Program::Readings(*windows_); }
  std::vector<std::string> ReadingBytes() const {
    std::vector<std::string> out;
    for (const auto& r : Readings()) out.push_back(r.bytes);
    return out;
  }
  bool PumpReadings(size_t n, DWORD limitMs) {
    return windows_->PumpUntil([&] { return Readings().size() >= n; }, limitMs);
  }
  // The RZ27-MK2 reader at work on COM1 and the marker's thread on COM3, waiting; returns the
  // marker's port.
  std::shared_ptr<plat::test::VirtualPort> StartMarkerAndReader() {
    Use(kModelRz27Mk2);
    auto marker = plat::test::AttachVirtualPort(3);
    SurveySettings.markerPort = 3;
    EXPECT_EQ(OpenMarkerPort(), 1);
    Start(MarkerPollThread);
    OpenAndStart(Rz27Mk2ReaderThread);
    EXPECT_TRUE(plat::test::WaitIdle());
    return marker;
  }
};

// The reader families: the model, the thread procedure and its message.
using Family = ReaderFamily;
const Family kMeter{"Meter", kModelRz12, InstrumentReaderThread, WM_READING};
const Family kZol12{"Zol12", kModelZol12, Zol12ReaderThread, WM_ZOL12_READING};
const Family kMk2{"Rz27Mk2", kModelRz27Mk2, Rz27Mk2ReaderThread, WM_RZ27MK2_READING};

// ---- Meter frames through InstrumentReaderThread ---------------------------------------------

struct MeterCase {
  const char* name;
  int model;
  int frameLength;  // as the probe leaves it (model 3); 0: the reader's own 12
  int framesPerReading;
  std::vector<std::string> pieces;   // fed 91 ms apart
  std::vector<int> announcedPieces;  // the pieces whose frames are announced
};
inline void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class MeterReader : public ReaderTest, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(MeterReader, AnnouncesTheFramesTheRuleAccepts) {
  const MeterCase& c = GetParam();
  Use(c.model);
  if (c.frameLength) LinkState.frameLength = c.frameLength;
  SurveyRun.framesPerReading = c.framesPerReading;
  Program::ArmWatchdog();
  OpenAndStart(InstrumentReaderThread);
  ASSERT_TRUE(plat::test::WaitIdle());
  Program::ExpectReaderState(2);
  const std::vector<DWORD> ticks = FeedEvery(c.pieces, GetTickCount() + 10, 91);
  windows_->PumpFor(91 * static_cast<DWORD>(c.pieces.size()) + 100);

  const auto& got = Readings();
  ASSERT_EQ(got.size(), c.announcedPieces.size());
  const size_t length = c.frameLength ? static_cast<size_t>(c.frameLength) : 12;
  for (size_t i = 0; i < got.size(); ++i) {
    const size_t k = static_cast<size_t>(c.announcedPieces[i]);
    const std::string& piece = c.pieces[k];
    EXPECT_EQ(got[i].msg, WM_READING);
    EXPECT_EQ(got[i].bytes, piece.substr(piece.size() - length - 1, length)) << i;
    Program::ExpectWholeFrame(got[i]);
    EXPECT_EQ(got[i].frameTick, ticks[k]) << i;
  }
  if (!got.empty()) Program::ExpectWatchdogFed();
  EXPECT_EQ(port_->Purges(), (std::vector<DWORD>{PURGE_TXCLEAR, PURGE_RXCLEAR}));
  Program::ExpectReaderState(2);
  ClosePortField(LinkState.instrumentPort);
  EXPECT_TRUE(JoinThread(threads_.back()));
  threads_.pop_back();
  Program::ExpectReaderState(1);
}

const std::string kBadMeter = "x" + Wire(kModelRz12, 9).substr(1);  // a CR with no 'T' 12 back

INSTANTIATE_TEST_SUITE_P(
    Streams, MeterReader,
    ::testing::Values(
        MeterCase{"OneFrame", 0, 0, 1, {Wire(kModelRz12, 0)}, {0}},
        // The short CR is ignored, the candidate without its 'T' is rejected and counted, and the
        // next frame is accepted without a reset.
        MeterCase{"StartsMidFrame", 0, 0, 1, {"00500\r", Wire(0, 0).substr(1), Wire(0, 1), Wire(0, 2)}, {2, 3}},
        MeterCase{"RejectedKeepsSearching", 0, 0, 1, {"xxxxxxxxxxxx\r", Wire(0, 1)}, {1}},
        // The rejected frame takes the second place of the cycle of 3.
        MeterCase{"CycleOfThreeCountsTheRejected",
                  0,
                  0,
                  3,
                  {Wire(0, 0), kBadMeter, Wire(0, 1), Wire(0, 2), Wire(0, 3), Wire(0, 4), Wire(0, 5)},
                  {2, 5}},
        // The 182nd byte empties the buffer; collection restarts with the 183rd.
        MeterCase{"AfterTwoHundredBytesWithoutCr", 0, 0, 1, {std::string(200, '5'), Wire(0, 0)}, {1}},
        MeterCase{"FrameRightAfterOverflow", 0, 0, 1, {std::string(181, '5') + "x", Wire(0, 1)}, {1}},
        MeterCase{"FrameEndingAtTheLastPosition", 0, 0, 1, {std::string(168, '5'), Wire(0, 1)}, {1}},
        MeterCase{"BinaryBytesAndEarlyCrs", 4, 0, 1, {Bytes({0, 0xFF, 0x80, 0x0D, 0x54, 0x0D, 0xFF}), Wire(4, 0)}, {1}},
        // A frame holding 0x00 is kept whole, with its length.
        MeterCase{"FrameHoldingNul", 0, 0, 1, {std::string("T\x74 -2\0\x30" "00500\r", 13)}, {0}},
        MeterCase{"OldSevenByteFrames", 3, 7, 1, {Wire(3, 0, true), Wire(3, 1, true)}, {0, 1}},
        MeterCase{"TwelveByteRz27AfterTheProbe", 3, 12, 2, {Wire(3, 0), Wire(3, 1), Wire(3, 2)}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ZOL12 -----------------------------------------------------------------------------------

// A byte that fails its test or does not come rejects the frame, which counts and purges; each
// good frame is stamped and kept.
TEST_F(ReaderTest, Zol12RejectsAndPurges) {
  Use(kModelZol12);
  // With a cycle of 2 every rejection takes a place: each good frame below ends a cycle.
  SurveyRun.framesPerReading = 2;
  OpenAndStart(Zol12ReaderThread);
  const DWORD t = GetTickCount() + 10;
  port_->Feed("T123I45XT999I999", t);  // rejected at the X; the purge drops the frame behind it
  port_->Feed("T123I456", t + 1000);
  port_->Feed("T12", t + 2000);  // the fourth byte never comes: rejected and purged
  port_->Feed("T123I457", t + 5000);
  windows_->PumpFor(8000);

  EXPECT_EQ(ReadingBytes(), (std::vector<std::string>{"T123I456", "T123I457"}));
  ASSERT_EQ(Readings().size(), 2u);
  for (const auto& r : Readings()) {
    EXPECT_EQ(r.msg, WM_ZOL12_READING);
    Program::ExpectWholeFrame(r);
  }
  EXPECT_EQ(Readings()[0].frameTick, t + 1000);
  EXPECT_EQ(Readings()[1].frameTick, t + 5000);
  EXPECT_EQ(port_->Purges(), (std::vector<DWORD>{PURGE_TXCLEAR, PURGE_RXCLEAR, PURGE_TXCLEAR, PURGE_RXCLEAR,
                                                 PURGE_TXCLEAR, PURGE_RXCLEAR}));
  Program::ExpectZol12Waits(*port_, *windows_);
  EXPECT_EQ(static_cast<int32_t>(LinkState.frameLength), 8);
  Program::ExpectReaderState(2);
}

// ---- RZ27-MK2 and the marker ---------------------------------------------------------------

struct MarkerCase {
  const char* name;
  int instrumentSetting;
  int markerSetting;
  DWORD lines;  // modem lines of the instrument port
  int softHeld;
  int added;  // to the status byte
};
inline void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class Rz27Mk2Marker : public ReaderTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(Rz27Mk2Marker, AddsTheMarkerBitsToTheStatusByte) {
  const MarkerCase& c = GetParam();
  Use(kModelRz27Mk2, c.instrumentSetting + 1);
  SurveySettings.markerPort = c.markerSetting;
  SurveyRun.softMarkerHeld = c.softHeld;
  port_->SetLines(c.lines);
  OpenAndStart(Rz27Mk2ReaderThread);
  // Status 6 and a count of 0x81FF: a single 0xFF inside the frame ends nothing.
  const std::string kept = Bytes({'T', 6, 0x81, 0xFF, 0x81, 0, 0x82, 0, 0x82, 0, 0, 0xFA, 1, 0});
  port_->Feed(kept + Bytes({0xFF, 0xFF}), GetTickCount() + 10);
  ASSERT_TRUE(PumpReadings(1, 1000));
  std::string expected = kept;
  expected[1] = static_cast<char>(6 + c.added);
  EXPECT_EQ(Readings()[0].bytes, expected);
  EXPECT_EQ(Readings()[0].msg, WM_RZ27MK2_READING);
  Program::ExpectReaderState(2);
  EXPECT_EQ(SurveySettings.markerPort, c.markerSetting);  // the setting stays as it was
}

// ---- The record-length probe -----------------------------------------------------------------

struct ProbeCase {
  const char* name;
  std::string first;  // fed 10 ms after the start, then `frame` every `period` ms
  std::string frame;
  DWORD period;
  int32_t result;
  int32_t frameLength;
  float periodMs;
  int32_t divisor;    // at 0.2 s
  int32_t perSecond;  // readings per second, where the program keeps them
};
inline void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class Probe : public ReaderTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(Probe, FindsTheFrameLengthAndTheTiming) {
  const ProbeCase& c = GetParam();
  Use(kModelRz27);
  SurveySettings.readingInterval = 0.2f;
  ASSERT_EQ(OpenInstrumentPort(), 1);
  const DWORD t0 = GetTickCount();
  if (!c.first.empty()) port_->Feed(c.first, t0 + 10);
  for (DWORD i = 0; !c.frame.empty() && i < 40; ++i) port_->Feed(c.frame, t0 + 20 + i * c.period);
  EXPECT_EQ(ProbeRecordLength(), c.result);
  EXPECT_LE(GetTickCount() - t0, Program::kProbeLimitMs);
  EXPECT_EQ(static_cast<int32_t>(LinkState.frameLength), c.frameLength);
  EXPECT_FLOAT_EQ(LinkState.framePeriodMs, c.periodMs);
  EXPECT_EQ(LinkState.sampleDivisor, c.divisor);
  Program::ExpectReadingsPerSecond(c.perSecond);
}

const std::string kOld = "T\x74 -200\r";                    // 'T', 6 bytes, CR
const std::string kOldT = std::string("T\x54") + " -200\r";  // a status byte of 0x54 ('T')
const std::string kNew = Wire(kModelRz27, 0);                // 'T', 11 bytes, CR

INSTANTIATE_TEST_SUITE_P(
    Streams, Probe,
    ::testing::Values(ProbeCase{"SevenByteFrames", "", kOld, 72, 1, 7, 72.0f, 3, 4},
                      ProbeCase{"TwelveByteFrames", "", kNew, 91, 1, 12, 91.0f, 2, 4},
                      ProbeCase{"StartsAtAStatusByteT", kOldT.substr(1), kOldT, 72, 1, 7, 72.0f, 3, 4},
                      // A stray 'T' in noise counts 4 up to the CR: the search goes on.
                      ProbeCase{"StrayTGoesOnSearching", "xxTab\r", kNew, 91, 1, 12, 91.0f, 2, 4},
                      // Nothing recognised: the length stays 7, the rest as it was.
                      ProbeCase{"Silence", "", "", 0, 0, 7, 91.0f, 1, 5},
                      ProbeCase{"OnlyStrayTs", "", "T1\r", 50, 0, 7, 91.0f, 1, 5},
                      ProbeCase{"NoTWithin2000Ms", std::string(180, 'x'), std::string(60, 'x'), 50, 0, 7, 91.0f, 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Every model at its period on the virtual clock ------------------------------------------

struct ModelCase {
  const char* name;
  int model;
  bool shortFrames;
};
inline void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class EveryModel : public ReaderTest, public ::testing::WithParamInterface<ModelCase> {};

// With garbage and partial frames between them, every frame is announced once, in order, with its
// bytes and the tick it arrived at, and nothing else is.
TEST_P(EveryModel, AnnouncesEachFrameAtItsExactPeriod) {
  const ModelCase& c = GetParam();
  Use(c.model);
  sim::InstrumentOptions o;
  o.model = c.model;
  o.shortFrames = c.shortFrames;
  o.count = 30;
  o.ramp = true;
  o.garbageRate = 0.5;
  o.partialRate = 0.5;
  o.seed = Program::kStreamSeed;
  if (c.shortFrames) LinkState.frameLength = 7;  // as the probe leaves it
  sim::InstrumentStream stream(o);
  const sim::Family family = sim::FindModel(c.model)->family;
  OpenAndStart(family == sim::Family::kMeter   ? InstrumentReaderThread
               : family == sim::Family::kZol12 ? Zol12ReaderThread
                                               : Rz27Mk2ReaderThread);
  const DWORD start = GetTickCount() + 20;
  std::vector<sim::Chunk> fed;
  sim::FeedVirtualPort(*port_, stream, start, &fed);
  const double period = sim::PeriodMs(o);
  windows_->PumpFor(static_cast<DWORD>(period * 31) + 100);

  std::vector<sim::Chunk> frames;
  for (const sim::Chunk& ch : fed) {
    if (ch.kind == sim::ChunkKind::kFrame) frames.push_back(ch);
  }
  ASSERT_EQ(frames.size(), 30u);
  const auto& got = Readings();
  ASSERT_EQ(got.size(), frames.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].bytes, frames[i].bytes.substr(0, static_cast<size_t>(sim::KeptLength(o)))) << i;
    EXPECT_EQ(got[i].frameTick, start + static_cast<DWORD>(std::llround(period * static_cast<double>(i)))) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel,
                         ::testing::Values(ModelCase{"RZ12", 0, false}, ModelCase{"RZ27B", 1, false},
                                           ModelCase{"RZ27DD", 2, false}, ModelCase{"RZ27", 3, false},
                                           ModelCase{"RZ27Short", 3, true}, ModelCase{"RZ45", 4, false},
                                           ModelCase{"RZ89", 5, false}, ModelCase{"ZOL12", 6, false},
                                           ModelCase{"RZ27MK2", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The end of a reader ---------------------------------------------------------------------

class ReaderEnd : public ReaderTest, public ::testing::WithParamInterface<Family> {};

// Closed while it waits inside its send, the reader finishes the send and ends.
TEST_P(ReaderEnd, ClosedInsideItsSendFinishesTheSendAndEnds) {
  const Family& f = GetParam();
  Use(f.model);
  ASSERT_EQ(OpenInstrumentPort(), 1);
  HANDLE reader = StartThread(f.proc);
  ASSERT_TRUE(plat::test::WaitIdle());  // past its purge, waiting for bytes
  port_->Feed(Wire(f.model, 0) + Wire(f.model, 1));
  ASSERT_TRUE(plat::test::WaitIdle());  // blocked in the send: nobody serves it yet
  ClosePortField(LinkState.instrumentPort);
  EXPECT_TRUE(JoinThread(reader, 1000));
  EXPECT_EQ(ReadingBytes(), (std::vector<std::string>{Kept(f.model, 0)}));
  EXPECT_EQ(Readings()[0].msg, f.msg);
  Program::ExpectReaderState(1);
}

// A close and a reopen while the old reader is in its send: the old reader ends without reading
// the new port, so the new reader gets every frame.
TEST_P(ReaderEnd, AnOldReaderNeverReadsTheNextRunsPort) {
  const Family& f = GetParam();
  Use(f.model);
  ASSERT_EQ(OpenInstrumentPort(), 1);
  HANDLE old = StartThread(f.proc);
  ASSERT_TRUE(plat::test::WaitIdle());
  port_->Feed(Wire(f.model, 0));
  ASSERT_TRUE(plat::test::WaitIdle());
  ClosePortField(LinkState.instrumentPort);
  OpenAndStart(f.proc);
  const DWORD spacing = f.model == kModelZol12 ? 1000 : 60;
  std::vector<std::string> pieces;
  for (long i = 1; i <= 6; ++i) pieces.push_back(Wire(f.model, i));
  FeedEvery(pieces, GetTickCount() + 5, spacing);
  ASSERT_TRUE(PumpReadings(7, 7 * spacing + 500));
  EXPECT_TRUE(JoinThread(old, 100));
  std::vector<std::string> expected;
  for (long i = 0; i <= 6; ++i) expected.push_back(Kept(f.model, i));
  EXPECT_EQ(ReadingBytes(), expected);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderEnd, ::testing::Values(kMeter, kZol12, kMk2),
                         [](const auto& info) { return std::string(info.param.name); });

// A close ends a reader blocked in its read or wait (or the marker's thread in its own) within
// 50 ms of virtual time.
struct BlockedCase {
  const char* name;
  int model;
  LPTHREAD_START_ROUTINE proc;
  bool markerPort;
};
inline void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

class ReaderClose : public ReaderTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(ReaderClose, EndsWithin50MsOfTheClose) {
  const BlockedCase& c = GetParam();
  reader_program::test::UseBuild(c.model);
  plat::test::AttachVirtualPort(1);
  std::atomic<HANDLE>& field = c.markerPort ? LinkState.markerPort : LinkState.instrumentPort;
  SurveySettings.markerPort = 1;
  ASSERT_EQ(c.markerPort ? OpenMarkerPort() : OpenInstrumentPort(), 1);
  HANDLE reader = StartThread(c.proc);
  ASSERT_TRUE(plat::test::WaitIdle());  // blocked in its read, event wait or sleep
  const DWORD t = GetTickCount();
  ClosePortField(field);
  ASSERT_EQ(WaitForSingleObject(reader, 1000), DWORD{WAIT_OBJECT_0});
  // Virtual time moves only when every thread waits: a reader woken by the close itself ends at
  // once, one that needs a time-out to notice takes the clock past it.
  EXPECT_LE(GetTickCount() - t, 50u);
  EXPECT_TRUE(JoinThread(reader));
}

// ---- Counter resets from the UI thread -------------------------------------------------------

// Go and Pause reset the frame counter from the UI thread while the reader counts 47 ms frames,
// at the very ticks the frames arrive. However a reset meets an increment, the cycle in force
// goes on: no stretch of frames passes unannounced. (Under ThreadSanitizer, a smoke of the
// counter's sharing; the rule itself, a reset lost or not, is the N-th-frame table of the framers'
// tests.)
TEST_F(ReaderTest, GoAndPauseResetsNeverStallTheAnnouncements) {
  Use(kModelRz27Mk2);
  OpenAndStart(Rz27Mk2ReaderThread);
  constexpr long kFrames = 200;  // the ramp gives 200 distinct frames
  // Frames differ in their last count, so each announcement tells which frame it was.
  std::vector<std::string> pieces;
  for (long i = 0; i < kFrames; ++i) pieces.push_back(Wire(kModelRz27Mk2, i));
  // The timer starts with the pump below and ticks with every frame's arrival.
  FeedEvery(pieces, GetTickCount() + 47, 47);
  int tick = 0;
  windows_->timerMs = 47;
  windows_->onTimer = [&] {
    // Every fifth frame: Go (a cycle of 3) and Pause (every frame) in turn.
    if (++tick % 5) return;
    SurveyRun.framesPerReading = tick % 10 ? 3 : 1;
    LinkState.frameCount = 0;
  };
  windows_->PumpFor(47 * (kFrames + 2));
  windows_->onTimer = nullptr;

  std::map<std::string, long> index;
  for (long i = 0; i < kFrames; ++i) index[Kept(kModelRz27Mk2, i)] = i;
  ASSERT_EQ(index.size(), static_cast<size_t>(kFrames));
  std::vector<long> frames;
  for (const auto& r : Readings()) frames.push_back(index.at(r.bytes));
  ASSERT_GT(frames.size(), 100u);
  long gap = 0;
  for (size_t i = 1; i < frames.size(); ++i) gap = std::max(gap, frames[i] - frames[i - 1]);
  EXPECT_LE(gap, 4);  // a cycle of 3 and the frame a reset may cost
  EXPECT_GE(frames.back(), kFrames - 4);
}

}  // namespace
}  // namespace test_support::reader_cases
