// End to end on a pseudo-terminal: instrument-sim plays the instrument on COM12, which the desktop
// opens as "\\.\COM12", and the reader threads announce its frames to the test logging window, on
// the real clock (the case itself is in links_e2e_fixture.h).
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <vector>

#include "desktop/engine/ports.h"
#include "desktop/engine/readers.h"
#include "desktop/engine/state.h"
#include "desktop_test_support.h"
#include "reader_windows.h"

namespace desktop {
namespace {

// The desktop's part of the fixture: the instrument on COM12, opened as "\\.\COM12"; the run
// start records the open port as reader state 1, which the reader's end leaves.
struct LinksHooks {
  using Windows = test::ReaderWindow;
  static constexpr int kCom = 12;
  static const std::vector<test::Reading>& Readings(const Windows& w) { return w.readings(); }
  static void PortOpened() { LinkState.instrumentReaderState = 1; }
  static void ExpectReaderEnded() { EXPECT_EQ(LinkState.instrumentReaderState.load(), 1); }
};

}  // namespace
}  // namespace desktop

namespace test_support {
namespace links_program = desktop;
}
#include "links_e2e_fixture.h"
