// The handheld's instrument reader threads on virtual ports: the shared reader cases
// (instrument_reader_cases.h) on the handheld's link windows, with its own: the ZOL12's event waits,
// the watchdog a reading feeds, the probe's readings per second, and the marker watcher that reads
// the lines at each CTS change.
// test-labels: threads
#include "handheld/engine/readers.h"

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine_test_support.h"
#include "handheld/engine/ports.h"
#include "handheld/engine/state.h"
#include "link_test_support.h"

namespace handheld {
namespace {

// The handheld's part of the reader fixture: its link windows record each reading's kept frame; a
// reading resets the watchdog's missed count; the ZOL12 reader waits on EV_RXCHAR events; the
// probe also sets the readings per second. The run start keeps no reader state.
struct ReaderHooks {
  using Windows = test::LinkWindows;
  static constexpr WORD kClockYear = 2014;
  static constexpr DWORD kProbeLimitMs = 4100;  // it blocks for about 4 s at most
  static constexpr uint32_t kStreamSeed = 11;
  static const std::vector<test::Announcement>& Readings(const Windows& w) { return w.announced(); }
  static void PortOpened() {}
  static void ExpectReaderState(int32_t) {}
  static void ExpectWholeFrame(const test::Announcement&) {}  // the window keeps the bytes only
  static void ArmWatchdog() { Watchdog.missCount = 4; }
  static void ExpectWatchdogFed() { EXPECT_EQ(Watchdog.missCount.load(), 0); }
  static void ExpectZol12Waits(plat::test::VirtualPort& port, const Windows&) {
    const std::vector<DWORD> masks = port.Masks();
    EXPECT_GE(masks.size(), 3u);
    for (DWORD m : masks) EXPECT_EQ(m, DWORD{EV_RXCHAR});
  }
  static void ExpectReadingsPerSecond(int32_t n) { EXPECT_EQ(LinkState.readingsPerSecond, n); }
};

}  // namespace
}  // namespace handheld

namespace test_support {
namespace reader_program = handheld;
}
#include "instrument_reader_cases.h"

namespace handheld {
namespace {

using test_support::Wire;
using test_support::reader_cases::BlockedCase;
using test_support::reader_cases::MarkerCase;
using test_support::reader_cases::ReaderClose;
using test_support::reader_cases::ReaderTest;
using test_support::reader_cases::Rz27Mk2Marker;

INSTANTIATE_TEST_SUITE_P(
    Settings, Rz27Mk2Marker,
    ::testing::Values(MarkerCase{"Disabled", 0, 0, MS_CTS_ON, 0, 0},
                      MarkerCase{"SoftKeyHeld", 0, 0, 0, 1, 8},
                      // Marker setting 6 names COM7, the instrument's port: its lines are read.
                      MarkerCase{"SharedPortPressed", 6, 6, MS_CTS_ON, 0, 16},
                      MarkerCase{"SharedPortPressedAndSoftKey", 6, 6, MS_CTS_ON, 1, 24},
                      MarkerCase{"AlwaysAssertedLineReadsPressed", 0, 1, MS_DSR_ON, 0, 16},
                      // Marker setting 5 is COM5, not the instrument's COM6.
                      MarkerCase{"NumberingSkipsCom6", 5, 5, MS_CTS_ON, 0, 0},
                      MarkerCase{"OutOfRangeMarkerIsDisabled", 11, 12, MS_CTS_ON, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, MarkerWatcherReadsTheLinesAtEachCtsChange) {
  auto marker = StartMarkerAndReader();  // the watcher waits for its first event
  const std::string frame = Wire(kModelRz27Mk2, 0);
  auto step = [&](DWORD lines) {
    marker->SetLines(lines);
    windows_->PumpFor(20);
    return LinkState.hardMarker.load();
  };
  EXPECT_EQ(step(MS_CTS_ON), int32_t{MS_CTS_ON});
  port_->Feed(frame);
  ASSERT_TRUE(PumpReadings(1, 500));
  EXPECT_EQ(Readings()[0].bytes[1], static_cast<char>(6 + 16));
  // No CTS edge, no read: the DSR change waits for the next CTS change.
  EXPECT_EQ(step(MS_CTS_ON | MS_DSR_ON), int32_t{MS_CTS_ON});
  EXPECT_EQ(step(MS_DSR_ON), int32_t{MS_DSR_ON});
  EXPECT_EQ(step(0), int32_t{MS_DSR_ON});
  EXPECT_EQ(step(MS_CTS_ON), int32_t{MS_CTS_ON});
  EXPECT_EQ(step(0), 0);
  port_->Feed(frame);
  ASSERT_TRUE(PumpReadings(2, 500));
  EXPECT_EQ(Readings()[1].bytes[1], static_cast<char>(6));
  EXPECT_EQ(marker->Masks(), (std::vector<DWORD>{EV_CTS}));
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderClose,
                         ::testing::Values(BlockedCase{"MeterInReadFile", 0, InstrumentReaderThread, false},
                                           BlockedCase{"Zol12InWaitCommEvent", 6, Zol12ReaderThread, false},
                                           BlockedCase{"Rz27Mk2", 7, Rz27Mk2ReaderThread, false},
                                           BlockedCase{"MarkerWatcher", 7, MarkerPollThread, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace handheld
