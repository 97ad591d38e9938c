// The desktop instrument readers on virtual ports and the virtual clock: the shared reader cases
// (instrument_reader_cases.h) on the desktop's test window, with the desktop's own: the message
// values, the reader state, the ZOL12 without event waits, the marker poll, and the end of a run
// while a reader is held in its send.
// test-labels: threads
#include "desktop/engine/readers.h"

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <string>
#include <vector>

#include "desktop/engine/ports.h"
#include "desktop/engine/state.h"
#include "desktop/engine/timing.h"
#include "desktop_test_support.h"
#include "reader_windows.h"

namespace desktop {
namespace {

// The desktop's part of the reader fixture: its test window records the kept frame and whether a
// NUL follows it, the run start records an open instrument port as state 1 and a reader at work as
// 2, and the ZOL12 reader reads on time-outs without an event mask.
struct ReaderHooks {
  using Windows = test::ReaderWindow;
  static constexpr WORD kClockYear = 2026;
  static constexpr DWORD kProbeLimitMs = 3100;  // 2000 ms, and 1000 for a count under way
  static constexpr uint32_t kStreamSeed = 17;
  static const std::vector<test::Reading>& Readings(const Windows& w) { return w.readings(); }
  static void PortOpened() { LinkState.instrumentReaderState = 1; }
  static void ExpectReaderState(int32_t state) { EXPECT_EQ(LinkState.instrumentReaderState.load(), state); }
  static void ExpectWholeFrame(const test::Reading& r) { EXPECT_TRUE(r.nulAfter); }
  static void ArmWatchdog() {}  // the desktop counts no missed readings
  static void ExpectWatchdogFed() {}
  // No event mask, no event wait: the reader reads on its 10 ms time-outs; the default procedure
  // that receives the message returns 0.
  static void ExpectZol12Waits(plat::test::VirtualPort& port, const Windows& w) {
    EXPECT_TRUE(port.Masks().empty());
    EXPECT_EQ(w.defaultResults, (std::vector<LRESULT>{0, 0}));
  }
  static void ExpectReadingsPerSecond(int32_t) {}  // the desktop keeps the divisor only
};

}  // namespace
}  // namespace desktop

namespace test_support {
namespace reader_program = desktop;
}
#include "instrument_reader_cases.h"

namespace desktop {
namespace {

using test::ClosePortField;
using test::JoinThread;
using test::StartThread;
using test_support::Kept;
using test_support::Wire;
using test_support::reader_cases::BlockedCase;
using test_support::reader_cases::Family;
using test_support::reader_cases::MarkerCase;
using test_support::reader_cases::ReaderClose;
using test_support::reader_cases::ReaderEnd;
using test_support::reader_cases::ReaderTest;
using test_support::reader_cases::Rz27Mk2Marker;

TEST(ReaderMessages, Values) {
  EXPECT_EQ(WM_GPS_SENTENCE, 0x40Bu);
  EXPECT_EQ(WM_RZ56_READING, 0x40Cu);
  EXPECT_EQ(WM_READING, 0x40Du);
  EXPECT_EQ(WM_ZOL12_READING, 0x40Eu);
  EXPECT_EQ(WM_RZ27MK2_READING, 0x40Fu);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Rz27Mk2Marker,
    ::testing::Values(MarkerCase{"Disabled", 0, 0, MS_CTS_ON, 0, 0},
                      MarkerCase{"SoftKeyHeld", 0, 0, 0, 1, 8},
                      // Marker 4 names COM4, the port of instrument setting 3: its lines are read.
                      MarkerCase{"SharedPortPressed", 3, 4, MS_CTS_ON, 0, 16},
                      MarkerCase{"SharedPortPressedAndSoftKey", 3, 4, MS_CTS_ON, 1, 24},
                      MarkerCase{"AlwaysAssertedLineReadsPressed", 5, 6, MS_DSR_ON, 0, 16},
                      // Marker 4 is COM4, not the instrument's COM5.
                      MarkerCase{"OtherPortIsNotRead", 4, 4, MS_CTS_ON, 0, 0},
                      MarkerCase{"OutOfRangeMarkerIsDisabled", 11, 13, MS_CTS_ON, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The poll reads the marker port's lines every 5 ms, without an event mask: each change, CTS or
// not, is in LinkState.hardMarker within 10 ms and marks the next frame.
TEST_F(ReaderTest, MarkerPollFollowsEachLineChangeWithin10Ms) {
  auto marker = StartMarkerAndReader();
  const std::string frame = Wire(kModelRz27Mk2, 0);
  for (DWORD lines : {DWORD{MS_CTS_ON}, DWORD{MS_CTS_ON | MS_DSR_ON}, DWORD{MS_DSR_ON}, DWORD{0}, DWORD{MS_RLSD_ON}}) {
    SCOPED_TRACE(lines);
    marker->SetLines(lines);
    int waited = 0;
    for (; waited < 10 && LinkState.hardMarker.load() != static_cast<int32_t>(lines); ++waited) Sleep(1);
    EXPECT_EQ(LinkState.hardMarker.load(), static_cast<int32_t>(lines));
    EXPECT_LE(waited, 10);
  }
  port_->Feed(frame);
  ASSERT_TRUE(PumpReadings(1, 500));
  EXPECT_EQ(Readings()[0].bytes[1], static_cast<char>(6 + 16));
  EXPECT_TRUE(marker->Masks().empty());
}

// The end of a run closes the port, waits without serving sends, and sets the reader state 0
// while the old reader is still held in its send. When that reader ends it leaves the 0, so the
// next start (which opens the port only on state 0) opens it once and reads again.
TEST_P(ReaderEnd, AReaderHeldInItsSendAcrossTheRunsEndLeavesTheStateClosed) {
  const Family& f = GetParam();
  Use(f.model);
  OpenAndStart(f.proc);
  ASSERT_TRUE(plat::test::WaitIdle());
  EXPECT_EQ(LinkState.instrumentReaderState.load(), 2);
  port_->Feed(Wire(f.model, 0));
  ASSERT_TRUE(plat::test::WaitIdle());  // in its send
  HANDLE old = threads_.back();
  threads_.pop_back();
  // The end of the run.
  ClosePortField(LinkState.instrumentPort);
  DelayMs(500);
  LinkState.instrumentReaderState = 0;
  ASSERT_TRUE(JoinThread(old, 1000));  // its send is served now and it ends
  EXPECT_EQ(LinkState.instrumentReaderState.load(), 0);
  // The next start.
  if (LinkState.instrumentReaderState.load() == 0) OpenAndStart(f.proc);
  EXPECT_EQ(port_->Opens(), 2);
  port_->Feed(Wire(f.model, 1), GetTickCount() + 5);
  ASSERT_TRUE(PumpReadings(2, 1500));
  EXPECT_EQ(ReadingBytes(), (std::vector<std::string>{Kept(f.model, 0), Kept(f.model, 1)}));
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderClose,
                         ::testing::Values(BlockedCase{"Meter", 0, InstrumentReaderThread, false},
                                           BlockedCase{"Zol12", 6, Zol12ReaderThread, false},
                                           BlockedCase{"Rz27Mk2", 7, Rz27Mk2ReaderThread, false},
                                           BlockedCase{"MarkerPoll", 7, MarkerPollThread, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop
