// A test of either program that leaves the program's engine state and the layer as it found them,
// whatever it changed; `ResetState` is the program's ResetEngineState.
#pragma once

#include <gtest/gtest.h>
#include <plat/testing.h>

namespace test_support {

template <void (*ResetState)()>
class StateResetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetState();
    plat::test::Reset();
  }
};

}  // namespace test_support
