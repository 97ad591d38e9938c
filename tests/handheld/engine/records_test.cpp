/*
 * Checks the byte layout of every record the survey writers append to the run's data file. Each
 * case in ExpectWrites selects a build, recreates RUN.DAT through Open, runs one writer and
 * compares only the bytes that writer appended with its expected records. Every expected record
 * must itself be RecordLength() bytes long: 24 in the RZ12 and ZOL12 builds, 26 in the RZ27-MK2
 * build. The writers take their values from the engine globals (SurveySettings, SurveyRun,
 * LinkState) and from the virtual clock, so each case sets those before it writes. Further tests
 * cover values too wide for their fields, the RZ27-MK2 binary reading, writes to a closed file,
 * null texts and a GPS sentence split over many records.
 */
#include "handheld/engine/records.h"

#include <gtest/gtest.h>
#include <plat/testing.h>

#include <cwchar>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace handheld {
namespace {

using test::RootFileBytes;

// The tick the virtual clock stands at. Timed records show it right-aligned at their end as
// 123456.
constexpr uint32_t kTick = 123456;
// Above 2^31, so a record showing 3000000000 proves the tick is written unsigned. Its ten digits
// leave one blank in the event record's tick field and abut the time in the time-sync record.
constexpr uint32_t kBigTick = 3000000000u;

// 5 March 2013, 14:07:09 and `ms` milliseconds.
SYSTEMTIME LocalTimeAt(WORD ms) { return plat::test::MakeSystemTime(2013, 3, 5, 14, 7, 9, ms); }

// Zeroes the whole frame before copying, so bytes past `bytes` are 0 rather than left over from an
// earlier case. No terminator is added, and `bytes` must not be longer than the frame.
void SetFrame(const std::string& bytes) {
  memset(LinkState.frame, 0, sizeof LinkState.frame);
  memcpy(LinkState.frame, bytes.data(), bytes.size());
}

// One writer call: the build it runs in, what it sets and calls, and the records it must append.
struct WriteCase {
  // Shown through SCOPED_TRACE when a case fails.
  const char* name;
  // The model, zolOption and storageRoot are handed to test::UseBuild by Open.
  int model;
  int zolOption;
  int storageRoot;
  // Runs after Open has set up the build and file, and must return true.
  std::function<bool()> write;
  // The records the write must append, in order, each with its trailing line feed.
  std::vector<std::string> records;
};

// A new data file under a fresh root per case, on a virtual clock standing at tick 123456 and
// 5 March 2013 14:07:09.250.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::test::UseTempRoot();
    // The cases rely on the tick and time staying where they are set, so every timed field in the
    // expected records is exact.
    plat::test::UseVirtualClock(kTick, LocalTimeAt(250), plat::test::ClockMode::Manual);
  }
  void TearDown() override {
    // Clears the engine globals the writers used, then the platform's test state, so nothing set
    // here reaches the next test.
    ResetEngineState();
    plat::test::Reset();
  }

  // Called for every case. It puts the tick and time back because cases such as the empty comment
  // and the station move them. The data file name set here appears in the H record. An ASSERT
  // failure here ends only Open, not the calling test.
  void Open(int model, int zolOption = 0, int storageRoot = 1) {
    // Cases that follow a settings-changing case expect the default name and start station again,
    // so they rely on this call giving the build's initial settings.
    test::UseBuild(model, zolOption, storageRoot);
    plat::test::SetTick(kTick);
    plat::test::SetLocalTime(LocalTimeAt(250));
    SurveyRun.dataFileName = "030514A";
    // The old file is deleted, so each case's file starts empty.
    DeleteFileW(L"\\RUN.DAT");
    ASSERT_TRUE(SurveyRun.dataFile.Create(L"\\RUN.DAT"));
  }

  // Reads RUN.DAT straight from the test root, so it sees exactly what the writer put in the file.
  static std::string FileBytes() { return RootFileBytes("RUN.DAT"); }

  void ExpectWrites(const std::vector<WriteCase>& cases) {
    for (const WriteCase& c : cases) {
      SCOPED_TRACE(c.name);
      Open(c.model, c.zolOption, c.storageRoot);
      std::string expected;
      for (const std::string& record : c.records) {
        // A miscounted expectation fails here, naming the record, before the bytes are compared.
        EXPECT_EQ(record.size(), static_cast<size_t>(RecordLength())) << "expected record: " << record;
        expected += record;
      }
      // Only the bytes appended by the write are compared, measured from the file's size before
      // it.
      const size_t before = FileBytes().size();
      EXPECT_TRUE(c.write());
      EXPECT_EQ(FileBytes().substr(before), expected);
      // Closed before the next case deletes and recreates the file.
      SurveyRun.dataFile.Close();
    }
  }
};

// The H record's second field follows the survey mode: the reading interval (0.200) in Auto, the
// station increment (-0.200) in Wheel, and the samples per reading (10) in Manual.
TEST_F(RecordsTest, EveryRecordKindHasItsBytesWithL24) {
  ExpectWrites({
      {"header, ground, auto", kModelRz12, 0, 1,
       [] {
         ScreenLayout.portrait = 0;
         return WriteFileHeader();
       },
       {"RZ12MK2 W211GRD0000   2\n", "H 030514A    0.200     \n"}},
      {"header, GPS, ice option, manual, sea water 10", kModelRz12, 1, 1,
       [] {
         SurveySettings.gpsEnabled = 1;
         SurveySettings.displayUnits = 1;
         SurveySettings.dipole = 1;
         SurveySettings.surveyMode = 2;
         SurveySettings.zolEnabled = 1;
         SurveySettings.seaWaterIndex = 10;
         // A name longer than its nine-character field keeps its first nine characters, so this
         // one is written as LONGNAME1.
         SurveyRun.dataFileName = "LONGNAME1234";
         return WriteFileHeader();
       },
       {"RZ12MK2iW211GPS11201A 3\n", "H LONGNAME1     10     \n"}},
      {"header, short type, ice option off, wheel, root 0", kModelRz12, 1, 0,
       [] {
         SurveySettings.rz12Type = 1;
         SurveySettings.surveyMode = 1;
         SurveySettings.stationIncrement = -0.2f;
         SurveySettings.seaWaterIndex = 3;
         return WriteFileHeader();
       },
       {"RZ12SH iW211GRD001003  \n", "H 030514A   -0.200     \n"}},
      {"header, ZOL12", kModelZol12, 0, 1, [] { return WriteFileHeader(); },
       {"ZOL12   W210GRD0000   3\n", "H 030514A    0.200     \n"}},
      {"line block, ten-character name", kModelRz12, 0, 1,
       [] {
         // Ten characters, of which the L record keeps the first nine.
         wcscpy(SurveySettings.surveyLine, L"LINE12345X");
         SurveySettings.startStation = -12.5;
         // The B record shows the start station with two decimals. The A record shows the
         // direction letter and the increment with three decimals. Across these cases, direction 1
         // writes S, 0 writes W and 2 writes N.
         SurveySettings.lineDirection = 1;
         SurveySettings.stationIncrement = -0.5f;
         return WriteLineHeader();
       },
       {"LLINE1234              \n", "B     -12.50           \n", "AS           -0.500    \n",
        "Z05032013 14:07:09     \n"}},
      {"line block, one-character name, west", kModelRz12, 0, 1,
       [] {
         SurveySettings.lineDirection = 0;
         return WriteLineHeader();
       },
       {"L0                     \n", "B       0.00           \n", "AW            1.000    \n",
        "Z05032013 14:07:09     \n"}},
      {"line name outside CP1252", kModelRz12, 0, 1,
       [] {
         // Each character the code page lacks becomes one '?', U+1F600 beyond the 16-bit range
         // included. The euro sign and é map to their single bytes 0x80 and 0xE9.
         wcscpy(SurveySettings.surveyLine, L"\u03A9\u20AC\u00E9\U0001F600N");
         SurveySettings.lineDirection = 2;
         return WriteLineHeader();
       },
       {"L?\x80\xE9?N                 \n", "B       0.00           \n", "AN            1.000    \n",
        "Z05032013 14:07:09     \n"}},
      {"station", kModelRz12, 0, 1,
       [] {
         // At 125 ms the station record writes the time as 140709 followed by the hundredths 12.
         plat::test::SetLocalTime(LocalTimeAt(125));
         SurveyRun.station = 12.0;
         return WriteStationRecord();
       },
       {"S      12.00 14070912  \n"}},
      {"reading, 12-byte frame", kModelRz12, 0, 1,
       [] {
         // The 12 frame bytes open the record as they are. The tick follows right-aligned, ending
         // just before the line feed.
         SetFrame("Tt -20000500");
         LinkState.lastFrameTick = kTick;
         return WriteReadingRecord();
       },
       {"Tt -20000500     123456\n"}},
      // The handler blank-pads a shorter frame; the writer takes its 12 bytes as they are.
      {"reading, 8-byte frame", kModelZol12, 0, 1,
       [] {
         SetFrame("T123I456    ");
         LinkState.lastFrameTick = 987654;
         return WriteReadingRecord();
       },
       {"T123I456         987654\n"}},
      {"reading, status byte 0x00", kModelRz12, 0, 1,
       [] {
         // The NUL status byte is kept because the record is written by length, not as a C string.
         // Both the frame and the expectation are built with explicit lengths so the NUL survives.
         SetFrame(std::string("T\0-200000500", 12));
         LinkState.lastFrameTick = kTick;
         return WriteReadingRecord();
       },
       {std::string("T\0-200000500     123456\n", 24)}},
      {"time sync", kModelRz12, 0, 1, [] { return WriteTimeRecord(); }, {"*14:07:09.250    123456\n"}},
      {"event filling the text field", kModelRz12, 0, 1, [] { return WriteEventRecord(L"$CONN BREAK", 'X'); },
       {"X$CONN BREAK     123456\n"}},
      {"empty comment", kModelRz12, 0, 1,
       [] {
         // A tick of 5 is right-aligned like any other, and the empty text leaves the text field
         // blank.
         plat::test::SetTick(5);
         return WriteEventRecord(L"", 'C');
       },
       {"C                     5\n"}},
      {"long comment", kModelRz12, 0, 1, [] { return WriteEventRecord(L"Fence post at 12 m", 'C'); },
       {"CFence post      123456\n"}},
      {"GPS sentence", kModelRz12, 0, 1, [] { return WriteGpsRecords("$GPZDA*00", kTick, '@', '#'); },
       {"@$GPZDA*00             \n", "!                123456\n"}},
  });
}

// The same record kinds in the RZ27-MK2 build, each two bytes longer, mostly as extra blanks. Its
// line block also carries six calibration records after the Z record.
TEST_F(RecordsTest, EveryRecordKindHasItsBytesWithL26) {
  // Offsets and previous values differ per channel, so each O record shows which pair went where.
  // Record On prints offset n-1 and then previous n-1, each with three decimals.
  const auto setCalibration = [] {
    const float offsets[6] = {0.0f, 1.5f, -2.25f, 0.0f, 0.0f, 0.0f};
    const float previous[6] = {2.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.125f};
    for (int i = 0; i < 6; ++i) {
      SurveySettings.mk2Offset[i] = offsets[i];
      Rz27Mk2Calibration.previous[i] = previous[i];
    }
  };
  const std::vector<std::string> calibration = {
      "O1     0.000      2.000  \n", "O2     1.500      0.000  \n", "O3    -2.250      0.000  \n",
      "O4     0.000      0.000  \n", "O5     0.000      0.000  \n", "O6     0.000     -0.125  \n"};
  std::vector<std::string> lineThenCalibration = {"L0                       \n", "B       0.00             \n",
                                                  "AS            1.000      \n", "Z05032013 14:07:09       \n"};
  // The line block followed by the calibration records, expected as one append.
  lineThenCalibration.insert(lineThenCalibration.end(), calibration.begin(), calibration.end());

  ExpectWrites({
      {"header, root 0", kModelRz27Mk2, 0, 0, [] { return WriteFileHeader(); },
       {"RZ27MK2 W210GRD00002     \n", "H 030514A    0.200       \n"}},
      {"header, type 1, root 1, portrait", kModelRz27Mk2, 0, 1,
       [] {
         SurveySettings.mk2Type = 1;
         return WriteFileHeader();
       },
       {"RZ27MK2 W210GRD00001    3\n", "H 030514A    0.200       \n"}},
      {"line block then calibration, one append", kModelRz27Mk2, 0, 0,
       [setCalibration] {
         setCalibration();
         return WriteLineHeader();
       },
       lineThenCalibration},
      {"calibration", kModelRz27Mk2, 0, 0,
       [setCalibration] {
         setCalibration();
         return WriteCalibrationRecords();
       },
       calibration},
      // While a calibration runs the offsets in force are 0; the line block records those that
      // stand, which the readings after it are decoded with.
      {"line block during a calibration", kModelRz27Mk2, 0, 0,
       [setCalibration] {
         setCalibration();
         for (int i = 0; i < 6; ++i) {
           Rz27Mk2Calibration.backup[i] = SurveySettings.mk2Offset[i];
           SurveySettings.mk2Offset[i] = 0.0f;
         }
         Rz27Mk2Calibration.active = -1;
         return WriteLineHeader();
       },
       lineThenCalibration},
      {"station", kModelRz27Mk2, 0, 0,
       [] {
         // 129 ms still gives hundredths 12, so the field is cut, not rounded.
         plat::test::SetLocalTime(LocalTimeAt(129));
         SurveyRun.station = 12.0;
         return WriteStationRecord();
       },
       {"S      12.00 14070912    \n"}},
      {"time sync", kModelRz27Mk2, 0, 0, [] { return WriteTimeRecord(); }, {"*14:07:09.250      123456\n"}},
      {"event with trailing blanks", kModelRz27Mk2, 0, 0, [] { return WriteEventRecord(L"$CONN END  ", 'X'); },
       {"X$CONN END         123456\n"}},
      {"GPS sentence", kModelRz27Mk2, 0, 0, [] { return WriteGpsRecords("$GPZDA*00", kTick, '@', '#'); },
       {"@$GPZDA*00               \n", "!                  123456\n"}},
  });
}

TEST_F(RecordsTest, Rz27Mk2ReadingKeepsItsBinaryFrame) {
  // Fourteen bytes that include high bytes, 0xFF and NULs, so any text handling of the frame would
  // change them.
  const unsigned char frame[kRz27Mk2FrameBytes] = {'t',  0x81, 0x00, 0x0A, 0x12, 0x34, 0xFF,
                                                   0xFF, 0x80, 0x00, 0x00, 0x01, 0x7F, 0xFE};
  Open(kModelRz27Mk2);
  LinkState.lastFrameTick = kTick;
  // The frame opens the record unchanged, then five blanks and the tick bring it to 26 bytes.
  ASSERT_TRUE(WriteRz27Mk2Reading(frame));
  EXPECT_EQ(FileBytes(), std::string(reinterpret_cast<const char*>(frame), sizeof frame) + "     123456\n");

  // The frame does not fit a 24-byte record: nothing is written.
  Open(kModelRz12);
  EXPECT_FALSE(WriteRz27Mk2Reading(frame));
  EXPECT_EQ(FileBytes(), "");
}

// Values too wide for their fields keep their leading characters; indexes outside their tables
// give '?' (a survey mode outside its table leaves the sampling value blank).
void SetOverflowValues() {
  // Worked values follow. The start station 1e12 prints as 1000000000000.00 and keeps its first
  // eleven characters, 10000000000. The increment -1e9 keeps -1000000000 the same way. The
  // interval 12345.678 keeps 12345.6, and the 123456789 samples keep 1234567.
  SurveyRun.station = 1e12;
  SurveySettings.startStation = 1e12;
  SurveySettings.stationIncrement = -1e9f;
  SurveySettings.readingInterval = 12345.678f;
  SurveySettings.samplesPerReading = 123456789;
  for (int i = 0; i < 6; ++i) {
    // In the ten-wide calibration fields, 1e7 keeps 10000000.0 and -1e7 keeps -10000000.
    SurveySettings.mk2Offset[i] = 1e7f;
    Rz27Mk2Calibration.previous[i] = -1e7f;
  }
  SurveySettings.displayUnits = -1;
  SurveySettings.dipole = 12;
  SurveySettings.component = 10;
  SurveySettings.zolEnabled = 2;
  SurveySettings.seaWaterIndex = 11;
  SurveySettings.mk2Type = 42;
  // Direction 7 shows as ? in the A record.
  SurveySettings.lineDirection = 7;
  wcscpy(SurveySettings.surveyLine, L"LINE12345X");
  SetFrame("Tt -20000500");
  // Both ticks lie above 2^31, so readings, events and time records show 3000000000.
  LinkState.lastFrameTick = kBigTick;
  plat::test::SetTick(kBigTick);
}

// A write with the overflow values set first.
std::function<bool()> Overflowing(std::function<bool()> write) {
  // The values are set inside the write, after Open has reset the build, which would otherwise
  // wipe them. `write` is copied into the closure.
  return [write] {
    SetOverflowValues();
    return write();
  };
}

TEST_F(RecordsTest, OverWideValuesKeepEveryRecordAtL24) {
  ExpectWrites({
      {"header", kModelRz12, 1, 1, Overflowing(WriteFileHeader),
       {"RZ12MK2iW211GRD??0?2? 3\n", "H 030514A  12345.6     \n"}},
      {"header, manual", kModelRz12, 0, 1,
       [] {
         // Manual mode shows the samples per reading in the H record, cut to 1234567.
         SetOverflowValues();
         SurveySettings.surveyMode = 2;
         return WriteFileHeader();
       },
       {"RZ12MK2 W211GRD??2?   3\n", "H 030514A  1234567     \n"}},
      {"header, unknown survey mode", kModelRz12, 0, 1,
       [] {
         SetOverflowValues();
         // Mode 5 is outside the table, so the H record keeps the file name and leaves its value
         // blank.
         SurveySettings.surveyMode = 5;
         return WriteFileHeader();
       },
       {"RZ12MK2 W211GRD??5?   3\n", "H 030514A              \n"}},
      {"line block", kModelRz12, 0, 1, Overflowing(WriteLineHeader),
       {"LLINE1234              \n", "B10000000000           \n", "A?      -1000000000    \n",
        "Z05032013 14:07:09     \n"}},
      {"station", kModelRz12, 0, 1, Overflowing(WriteStationRecord), {"S10000000000 14070925  \n"}},
      {"huge and not-a-number stations", kModelRz12, 0, 1,
       [] {
         // 1e300 is cut to the same eleven characters as 1e12. A NaN start station prints as nan,
         // right-aligned in the B record.
         SurveyRun.station = 1e300;
         SurveySettings.startStation = std::numeric_limits<double>::quiet_NaN();
         return WriteStationRecord() && WriteLineHeader();
       },
       {"S10000000000 14070925  \n", "L0                     \n", "B        nan           \n",
        "AS            1.000    \n", "Z05032013 14:07:09     \n"}},
      {"reading", kModelRz12, 0, 1, Overflowing(WriteReadingRecord), {"Tt -20000500 3000000000\n"}},
      {"time sync", kModelRz12, 0, 1, Overflowing(WriteTimeRecord), {"*14:07:09.2503000000000\n"}},
      {"event", kModelRz12, 0, 1,
       Overflowing([] { return WriteEventRecord(L"$STARTED", 'X'); }),
       {"X$STARTED    3000000000\n"}},
      {"GPS", kModelRz12, 0, 1,
       Overflowing([] { return WriteGpsRecords("$GPZDA*00", 0xFFFFFFFFu, '@', '#'); }),
       {"@$GPZDA*00             \n", "!            4294967295\n"}},
  });
}

TEST_F(RecordsTest, OverWideValuesKeepEveryRecordAtL26) {
  const unsigned char frame[kRz27Mk2FrameBytes] = {'T', 0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13};
  // The O record each channel gets from the overflow values: 1e7 and -1e7, each cut to ten
  // characters.
  const auto calibration = [](char n) { return std::string{'O', n} + "10000000.0 -10000000.  \n"; };
  ExpectWrites({
      {"header", kModelRz27Mk2, 0, 0, Overflowing(WriteFileHeader),
       {"RZ27MK2 W210GRD??0??     \n", "H 030514A  12345.6       \n"}},
      {"line block and calibration", kModelRz27Mk2, 0, 0, Overflowing(WriteLineHeader),
       {"LLINE1234                \n", "B10000000000             \n", "A?      -1000000000      \n",
        "Z05032013 14:07:09       \n", calibration('1'), calibration('2'), calibration('3'), calibration('4'),
        calibration('5'), calibration('6')}},
      {"station", kModelRz27Mk2, 0, 0, Overflowing(WriteStationRecord), {"S10000000000 14070925    \n"}},
      {"reading", kModelRz27Mk2, 0, 0,
       Overflowing([&frame] { return WriteRz27Mk2Reading(frame); }),
       {std::string(reinterpret_cast<const char*>(frame), sizeof frame) + " 3000000000\n"}},
      {"time sync", kModelRz27Mk2, 0, 0, Overflowing(WriteTimeRecord), {"*14:07:09.250  3000000000\n"}},
      {"event", kModelRz27Mk2, 0, 0,
       Overflowing([] { return WriteEventRecord(L"$STARTED", 'X'); }),
       {"X$STARTED      3000000000\n"}},
      {"GPS", kModelRz27Mk2, 0, 0,
       Overflowing([] { return WriteGpsRecords("$GPZDA*00", kBigTick, '@', '#'); }),
       {"@$GPZDA*00               \n", "!              3000000000\n"}},
  });
}

// A header is written and the file closed. Every writer must then return false and add nothing.
TEST_F(RecordsTest, ClosedFileGetsNoWriteAndFalse) {
  const unsigned char frame[kRz27Mk2FrameBytes] = {'T'};
  Open(kModelRz27Mk2);
  ASSERT_TRUE(WriteFileHeader());
  SurveyRun.dataFile.Close();
  const std::string before = FileBytes();
  // Two RZ27-MK2 header records of 26 bytes each.
  ASSERT_EQ(before.size(), 52u);

  EXPECT_FALSE(WriteFileHeader());
  EXPECT_FALSE(WriteLineHeader());
  EXPECT_FALSE(WriteStationRecord());
  EXPECT_FALSE(WriteReadingRecord());
  EXPECT_FALSE(WriteRz27Mk2Reading(frame));
  EXPECT_FALSE(WriteTimeRecord());
  EXPECT_FALSE(WriteGpsRecords("$GPZDA*00", kTick, '@', '#'));
  EXPECT_FALSE(WriteEventRecord(L"$PAUSED", 'X'));
  EXPECT_FALSE(WriteCalibrationRecords());
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(RecordsTest, MissingTextsWriteDefinedRecords) {
  Open(kModelRz12);
  // A null GPS sentence fails and writes nothing. A null event text writes a record with a blank
  // text field, like the empty comment.
  EXPECT_FALSE(WriteGpsRecords(nullptr, kTick, '@', '#'));
  EXPECT_TRUE(WriteEventRecord(nullptr, 'C'));
  EXPECT_EQ(FileBytes(), "C                123456\n");
}

TEST_F(RecordsTest, LongGpsSentenceLandsWhole) {
  Open(kModelRz12);
  // 1000 characters: the $ and 999 x's.
  const std::string sentence = "$" + std::string(999, 'x');
  ASSERT_TRUE(WriteGpsRecords(sentence.c_str(), kTick, '@', '#'));
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), (46u + 1u) * 24u);  // ceil(1000 / 22) pieces and the tick record
  // Piece 45, the last, holds the 1000 - 45 × 22 = 10 characters left, behind the continuation
  // marker #.
  EXPECT_EQ(bytes.substr(45 * 24, 24), "#xxxxxxxxxx            \n");
}

}  // namespace
}  // namespace handheld
