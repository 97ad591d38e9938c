// test-labels: threads
// The desktop writers on one open file from two threads, with a reader of the growing file: every
// call's records land whole and together (a line block with its null records, a sentence with its
// tick record).
#include <gtest/gtest.h>
#include <plat/testing.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/engine/records.h"
#include "desktop/engine/state.h"
#include "desktop_test_support.h"
#include "timed_writers.h"

namespace desktop {
namespace {

// Caps the calls each writer makes; the UI loop and the test sentences also stop when TimeIsUp
// says time is spent, so the real counts are read back afterwards rather than assumed.
constexpr int kMaxCalls = 100000;
// Every record is kL bytes and ends in '\n', so a file whose finished calls all landed whole is
// always a multiple of kL long.
constexpr size_t kL = 24;
constexpr const char* kFiller = "abcdefghijklmnopqrstuvwxyz";  // 43 characters: two pieces

// Counters the three threads share, atomic because the writers and the reader update them while
// running and the main thread reads them only after both threads are joined.
struct Shared {
  std::atomic<bool> writersDone{false};
  std::atomic<int> gpsCalls{0};
  std::atomic<int> failures{0};
  std::atomic<int> badReads{0};
  std::atomic<int> reads{0};
};
Shared shared;

DWORD WINAPI GpsWriter(LPVOID) {
  shared.gpsCalls = survey::test::WriteTestSentences(kFiller, kMaxCalls, shared.failures,
                                                     [](const char* sentence, uint32_t seq) {
                                                       return WriteGpsRecords(sentence, seq, '@', '#');
                                                     });
  return 0;
}

DWORD WINAPI Reader(LPVOID) {
  char buf[8 * kL];
  // writersDone is sampled before the size, so the pass that first sees it true still reads the
  // file once more, by then complete, before the loop ends.
  for (bool last = false; !last;) {
    last = shared.writersDone.load();
    const uint64_t size = SurveyRun.dataFile.Size();
    // A size off a record boundary means the reader caught a call half written.
    if (size % kL != 0) ++shared.badReads;
    // Reads at most the last eight records: a 72-byte file gives a span of 72, a 500-byte file
    // gives 192, and a 50-byte file rounds down to 48.
    const uint64_t span = size < sizeof buf ? size - size % kL : sizeof buf;
    uint32_t got = 0;
    // An empty file has nothing to check; continue still re-tests last, so the loop can end here
    // too.
    if (span == 0) continue;
    if (!SurveyRun.dataFile.ReadAt(size - span, buf, static_cast<uint32_t>(span), &got) || got != span) {
      ++shared.badReads;
      continue;
    }
    // The newline of each record in the span sits at offsets 23, 47, 71 and so on.
    for (uint64_t at = kL - 1; at < span; at += kL) {
      if (buf[at] != '\n') ++shared.badReads;
    }
    ++shared.reads;
    // Yields so the writers keep making progress while the reader spins.
    Sleep(0);
  }
  return 0;
}

TEST(DataFileThreads, UiWriterGpsWriterAndReaderKeepEveryCallWhole) {
  test::UseBuild(kModelRz56Mk2);
  test::UseDesktopRoot();
  // The file must be open before either thread starts, since the reader and both writers all use
  // SurveyRun.dataFile.
  ASSERT_TRUE(SurveyRun.dataFile.Create("C:\\RUN.R56"));
  HANDLE reader = CreateThread(nullptr, 0, Reader, nullptr, 0, nullptr);
  HANDLE gps = CreateThread(nullptr, 0, GpsWriter, nullptr, 0, nullptr);
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(gps, nullptr);
  int uiCalls = 0;
  const auto start = std::chrono::steady_clock::now();
  for (; !survey::test::TimeIsUp(start, uiCalls, kMaxCalls); ++uiCalls) {
    // Each line block carries its call number, so the walk below can check the blocks come in
    // order 0, 1, 2 and so on.
    snprintf(SurveySettings.surveyLine, sizeof SurveySettings.surveyLine, "%d", uiCalls);
    if (!WriteLineHeader()) ++shared.failures;  // the line block and its four null records
  }
  EXPECT_EQ(WaitForSingleObject(gps, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  // Set only after the GPS thread has ended and the UI loop is done, so the reader's last pass
  // sees the final file.
  shared.writersDone = true;
  EXPECT_EQ(WaitForSingleObject(reader, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(gps);
  CloseHandle(reader);
  SurveyRun.dataFile.Close();
  EXPECT_EQ(shared.failures.load(), 0);
  EXPECT_EQ(shared.badReads.load(), 0);
  EXPECT_GT(shared.reads.load(), 0);

  // Walk the file: each call's records stand together and in order.
  const std::string bytes = test::RootFileBytes("C/RUN.R56");
  ASSERT_EQ(bytes.size() % kL, 0u);
  const size_t records = bytes.size() / kL;
  const auto rec = [&bytes](size_t r) { return bytes.substr(r * kL, kL); };
  int sentences = 0, lines = 0;
  // A record starting with '@' opens a sentence (an '@' piece, a '#' piece, then the '!' tick
  // record); anything else must be an 'L' block and its seven followers, whose first letters spell
  // BAZOOOO. A call split by the other thread breaks one of these groups.
  for (size_t r = 0; r < records;) {
    if (rec(r)[0] == '@') {
      ASSERT_LE(r + 3, records);  // 43 characters: two pieces and the tick record
      char expected[64];
      survey::test::TestSentence(sentences, kFiller, expected, sizeof expected);
      EXPECT_EQ(rec(r + 1)[0], '#');
      // Characters 1 to 22 of each piece carry the sentence text; joined, they must begin with the
      // sentence TestSentence makes for this index.
      const std::string text = rec(r).substr(1, 22) + rec(r + 1).substr(1, 22);
      EXPECT_EQ(text.substr(0, strlen(expected)), expected) << "record " << r;
      EXPECT_EQ(rec(r + 2)[0], '!');
      ++sentences;
      r += 3;
    } else {
      ASSERT_EQ(rec(r)[0], 'L') << "record " << r;
      ASSERT_LE(r + 8, records);
      // The line number in characters 1 to 8 must equal the count of blocks seen so far.
      EXPECT_EQ(std::stoi(rec(r).substr(1, 8)), lines);
      EXPECT_EQ(std::string(1, rec(r + 1)[0]) + rec(r + 2)[0] + rec(r + 3)[0] + rec(r + 4)[0] + rec(r + 5)[0] +
                    rec(r + 6)[0] + rec(r + 7)[0],
                "BAZOOOO");
      ++lines;
      r += 8;
    }
  }
  // Equal counts show no call was lost or written twice.
  EXPECT_EQ(sentences, shared.gpsCalls.load());
  EXPECT_EQ(lines, uiCalls);
  // Clears the engine and platform state this test set up, so later tests start fresh.
  ResetEngineState();
  plat::test::Reset();
}

}  // namespace
}  // namespace desktop
