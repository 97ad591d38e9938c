// End to end on a pseudo-terminal: instrument-sim plays the instrument on COM1 and the reader
// threads announce its frames to the test logging window, on the real clock.
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "handheld/engine/ports.h"
#include "handheld/engine/readers.h"
#include "handheld/engine/state.h"
#include "link_test_support.h"
#include "links_e2e_fixture.h"
#include "sim/instrument.h"

namespace handheld {
namespace {

using test::Announcement;
using test_support::LinkStage;

// The handheld's part of the fixture: the instrument on COM1.
struct HandheldLinks {
  using Windows = test::LinkWindows;
  static constexpr int kCom = 1;
  static const std::vector<Announcement>& Readings(const Windows& w) { return w.announced(); }
  static void UseBuild(int model) {
    test::UseBuild(model);
    SurveySettings.instrumentPort = kCom - 1;
  }
  static std::atomic<HANDLE>& InstrumentPort() { return LinkState.instrumentPort; }
  static int OpenInstrumentPort() { return handheld::OpenInstrumentPort(); }
  static void PortOpened() {}
  static void ExpectReaderEnded() {}  // the handheld keeps no reader state
  static void Reset() { ResetEngineState(); }
};
using LinksE2e = test_support::LinksE2eTest<HandheldLinks>;

// Every frame sent is announced once, in order, with its bytes and rising ticks, and nothing else
// is announced. The simulator sends its first frame a second after the port opens, after the
// reader's start-up purge.
TEST_F(LinksE2e, EveryFrameOfBothModelsIsAnnouncedOnceInOrder) {
  const LinkStage stages[] = {{"RZ12", kModelRz12, InstrumentReaderThread, WM_READING, 50, 91, 3},
                              {"RZ27MK2", kModelRz27Mk2, Rz27Mk2ReaderThread, WM_RZ27MK2_READING, 50, 47, 4}};
  for (const LinkStage& s : stages) {
    SCOPED_TRACE(s.model);
    const std::vector<Announcement> got = Run(s);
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
}  // namespace handheld
