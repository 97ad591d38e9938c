// End to end on a pseudo-terminal: instrument-sim plays the instrument on COM1 and the reader
// threads announce its frames to the test logging window, on the real clock (the case itself is
// in links_e2e_fixture.h).
// test-labels: threads e2e
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <vector>

#include "engine_test_support.h"
#include "handheld/engine/ports.h"
#include "handheld/engine/readers.h"
#include "handheld/engine/state.h"
#include "link_test_support.h"

namespace handheld {
namespace {

// The handheld's part of the fixture: the instrument on COM1.
struct LinksHooks {
  using Windows = test::LinkWindows;
  static constexpr int kCom = 1;
  static const std::vector<test::Announcement>& Readings(const Windows& w) { return w.announced(); }
  static void PortOpened() {}
  static void ExpectReaderEnded() {}  // the handheld keeps no reader state
};

}  // namespace
}  // namespace handheld

namespace test_support {
namespace links_program = handheld;
}
#include "links_e2e_fixture.h"
