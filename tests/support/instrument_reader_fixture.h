// The fixture of both programs' instrument reader tests: a temporary drive root, the virtual clock,
// the instrument on a virtual port with the test windows the readers address, and the reader
// threads a test starts, joined at its end once the ports are closed.
// What belongs to a program comes from its hooks, a type with:
//   using Windows = ...;  the test windows
//   kStartTick, kClockYear: the virtual clock's start
//   UseBuild(model, com): the build, its instrument port setting on COM `com`;
//   InstrumentPort(), MarkerPort(): the LinkState port fields; OpenInstrumentPort(): as the run
//   start opens it, 1 when open; PortOpened(): what the run start records after the open;
//   Reset(): the program's state after the windows are gone.
#pragma once

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "thread_windows.h"

namespace test_support {

template <class Program>
class InstrumentReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::UseTempRoot();
    plat::test::UseVirtualClock(Program::kStartTick, plat::test::MakeSystemTime(Program::kClockYear, 5, 3, 9, 0, 0),
                                plat::test::ClockMode::Auto);
  }
  void TearDown() override {
    ClosePortField(Program::InstrumentPort());
    ClosePortField(Program::MarkerPort());
    for (HANDLE t : threads_) EXPECT_TRUE(JoinThread(t));
    windows_.reset();
    Program::Reset();
    plat::test::Reset();
  }

  // The build, the instrument on COM `com`, and the test windows.
  void Use(int model, int com = 1) {
    Program::UseBuild(model, com);
    port_ = plat::test::AttachVirtualPort(com);
    windows_ = std::make_unique<typename Program::Windows>();
  }
  HANDLE Start(LPTHREAD_START_ROUTINE proc) {
    HANDLE t = StartThread(proc);
    EXPECT_NE(t, nullptr);
    threads_.push_back(t);
    return t;
  }
  // Opens the instrument port as the run start does and starts the reader.
  void OpenAndStart(LPTHREAD_START_ROUTINE proc) {
    ASSERT_EQ(Program::OpenInstrumentPort(), 1);
    Program::PortOpened();
    Start(proc);
  }
  // Pieces fed from `from` on, one every `spacing` ms; returns their arrival ticks.
  std::vector<DWORD> FeedEvery(const std::vector<std::string>& pieces, DWORD from, DWORD spacing) {
    std::vector<DWORD> ticks;
    for (size_t i = 0; i < pieces.size(); ++i) {
      ticks.push_back(from + static_cast<DWORD>(i) * spacing);
      port_->Feed(pieces[i], ticks.back());
    }
    return ticks;
  }

  std::shared_ptr<plat::test::VirtualPort> port_;
  std::unique_ptr<typename Program::Windows> windows_;
  std::vector<HANDLE> threads_;
};

}  // namespace test_support
