// End to end on a pseudo-terminal: instrument-sim plays the instrument on COM12, which the desktop
// opens as "\\.\COM12", and the reader threads announce its frames to the test logging window, on
// the real clock.
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <string>
#include <vector>

#include "desktop/engine/ports.h"
#include "desktop/engine/readers.h"
#include "desktop/engine/state.h"
#include "desktop_test_support.h"
#include "links_e2e_fixture.h"
#include "reader_windows.h"
#include "sim/instrument.h"

namespace desktop {
namespace {

using test::Reading;
using test_support::LinkStage;

// The desktop's part of the fixture: the instrument on COM12, opened as "\\.\COM12"; the run
// start records the open port as reader state 1, which the reader's end leaves.
struct DesktopLinks {
  using Windows = test::ReaderWindow;
  static constexpr int kCom = 12;
  static const std::vector<Reading>& Readings(const Windows& w) { return w.readings(); }
  static void UseBuild(int model) {
    test::UseBuild(model);
    SurveySettings.instrumentPort = kCom - 1;
  }
  static std::atomic<HANDLE>& InstrumentPort() { return LinkState.instrumentPort; }
  static int OpenInstrumentPort() { return desktop::OpenInstrumentPort(); }
  static void PortOpened() { LinkState.instrumentReaderState = 1; }
  static void ExpectReaderEnded() { EXPECT_EQ(LinkState.instrumentReaderState.load(), 1); }
  static void Reset() { ResetEngineState(); }
};
using DesktopLinksE2e = test_support::LinksE2eTest<DesktopLinks>;

// 50 RZ12 frames at 91 ms, then 50 RZ27-MK2 frames at 47 ms, with garbage and partial frames
// between them: every frame sent is announced once, in order, with its bytes and ticks that never
// fall, and nothing else is announced.
TEST_F(DesktopLinksE2e, EveryFrameOfBothModelsIsAnnouncedOnceInOrderOnCom12) {
  const LinkStage stages[] = {{"RZ12", kModelRz12, InstrumentReaderThread, WM_READING, 50, 91, 3},
                              {"RZ27MK2", kModelRz27Mk2, Rz27Mk2ReaderThread, WM_RZ27MK2_READING, 50, 47, 4}};
  for (const LinkStage& s : stages) {
    SCOPED_TRACE(s.model);
    const std::vector<Reading> got = Run(s);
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
}  // namespace desktop
