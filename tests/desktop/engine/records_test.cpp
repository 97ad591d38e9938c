// The desktop data file's records byte for byte per build, the groups that go in one append,
// over-wide values that keep every record at L bytes, and writes that fail or find no file.
#include "desktop/engine/records.h"

#include <gtest/gtest.h>
#include <plat/testing.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "desktop/engine/models.h"
#include "desktop/engine/state.h"
#include "desktop_test_support.h"

namespace desktop {
namespace {

// The tick the manual clock holds after Open: it ends the time record and the RZ56-MK2 reading
// record, "   1234567".
constexpr uint32_t kTick = 1234567;

// Padding for records whose second value is left out, as in the RZ56 header's two null records
// without QC.
std::string Blanks(size_t n) { return std::string(n, ' '); }

// Each case calls Open first; FileBytes then reads back, through the test root, the file that Open
// created, so a case sees only what its own writes added.
class RecordsTest : public test::EngineTest {
 protected:
  // A new file in a fresh root, GPS on (the default), on a clock at 5 March 2013 14:20:07.123.
  void Open(int32_t model) {
    test::UseBuild(model);
    test::UseDesktopRoot();
    // Manual mode holds the tick at kTick unless a case calls SetTick, so every record that
    // carries the tick or the time has fixed bytes; 14:20:07.123 prints as "14:20:07.123" in the
    // time record and as "14200712" (hundredths 12) in the station record.
    plat::test::UseVirtualClock(kTick, plat::test::MakeSystemTime(2013, 3, 5, 14, 20, 7, 123),
                                plat::test::ClockMode::Manual);
    // This name appears in the H record of every header, as "H 030514A".
    SurveyRun.dataFileName = "030514A";
    ASSERT_TRUE(SurveyRun.dataFile.Create("C:\\RUN.DAT"));
  }
  static std::string FileBytes() { return test::RootFileBytes("C/RUN.DAT"); }
};

// Each case opens a fresh file, runs one writer or a small sequence, and compares the whole file
// with the expected bytes.
TEST_F(RecordsTest, EveryBuildWritesItsRecordsByteForByte) {
  const float offsets[4] = {12.34f, 12.34f, 12.34f, 12.34f};
  const float zeros[4] = {};
  const float qc[4] = {1234.5f, 1234.5f, 1234.5f, 1234.5f};
  // The RZ56-MK2 header ends with one of these per channel, four in all.
  const std::string nullHeader = "O     0.00N     0.00   \n";
  const std::string lineBlock = "L1                     \n"
                                "B       0.00           \n"
                                "AS            1.000    \n"
                                "Z05032013 14:20:07     \n";
  // std::function lets a plain writer and a lambda that first sets state share one column of the
  // table.
  const struct {
    const char* name;
    int32_t model;
    std::function<bool()> write;
    std::string bytes;
  } cases[] = {
      {"RZ12 header", kModelRz12, WriteFileHeader, "RZ12    W106GPS0000   1\nH 030514A    0.200     \n"},
      {"RZ12 line block", kModelRz12, WriteLineHeader, lineBlock},
      {"RZ12 time", kModelRz12, WriteTimeRecord, "*14:20:07.123   1234567\n"},
      {"RZ12 event",
       kModelRz12,
       [] {
         // Moves the manual clock, so the event record shows 1234999 rather than kTick.
         plat::test::SetTick(1234999);
         return WriteEventRecord("$STARTED", 'X');
       },
       "X$STARTED       1234999\n"},
      {"RZ12 station",
       kModelRz12,
       [] {
         // A negative station prints with its sign and two decimals, "-12.50", followed by the
         // time 14200712.
         SurveyRun.station = -12.5;
         return WriteStationRecord();
       },
       "S     -12.50 14200712  \n"},
      {"RZ12 Wheel keeps the kept increment in the name record",
       kModelRz12,
       [] {
         // Wheel mode turns the header's mode digits from "0000" into "0010"; the AS record prints
         // the -0.200 as set, while the H record still shows 0.200.
         SurveySettings.surveyMode = kModeWheel;
         SurveySettings.stationIncrement = -0.2f;
         return WriteFileHeader() && WriteLineHeader();
       },
       "RZ12    W106GPS0010   1\nH 030514A    0.200     \n"
       "L1                     \nB       0.00           \nAS           -0.200    \nZ05032013 14:20:07     \n"},
      {"RZ56-MK2 header", kModelRz56Mk2, WriteFileHeader,
       "RZ56MK2 W106GPS000    1\nH 030514A    0.200     \n" + nullHeader + nullHeader + nullHeader + nullHeader},
      {"RZ56-MK2 High Power with a variant",
       kModelRz56Mk2,
       [] {
         // Type 3, sensor size 2 and variant 1 turn the first record into "RZ56HP2" with "020  1
         // 1" after the GPS digits.
         SurveySettings.rz56Type = 3;
         SurveySettings.rz56SensorSize = 2;
         BuildConfig.rz56Variant = 1;
         return WriteFileHeader();
       },
       "RZ56HP2 W106GPS020  1 1\nH 030514A    0.200     \n" + nullHeader + nullHeader + nullHeader + nullHeader},
      {"RZ56-MK2 Manual names the Manual increment",
       kModelRz56Mk2,
       [] {
         // Manual mode gives mode digit "002" and puts 2.000 in the H record in place of 0.200.
         SurveySettings.surveyMode = kModeManual;
         return WriteFileHeader();
       },
       "RZ56MK2 W106GPS002    1\nH 030514A    2.000     \n" + nullHeader + nullHeader + nullHeader + nullHeader},
      {"RZ56-MK2 line block with its null records", kModelRz56Mk2, WriteLineHeader,
       lineBlock + "O     0.00      0.00   \nO     0.00      0.00   \nO     0.00      0.00   \nO     0.00      0.00   \n"},
      {"RZ56-MK2 null records with and without the replaced offsets",
       kModelRz56Mk2,
       [&] { return WriteNullQcRecords(0, 1, offsets, zeros) && WriteNullQcRecords(0, 0, offsets, zeros); },
       "O    12.34      0.00   \nO    12.34      0.00   \nO    12.34      0.00   \nO    12.34      0.00   \n"
       "O    12.34             \nO    12.34             \nO    12.34             \nO    12.34             \n"},
      {"RZ56-MK2 QC records",
       kModelRz56Mk2,
       [&] {
         // The QC code starts each QC record, here "II".
         Rz56Calibration.qcCode = 'I';
         return WriteNullQcRecords(1, 0, qc, zeros);
       },
       "II  1234.50            \nII  1234.50            \nII  1234.50            \nII  1234.50            \n"},
      {"RZ56-MK2 reading: the frame's 13 bytes, then the tick",
       kModelRz56Mk2,
       [] {
         // Raw frame bytes including 0x00, 0x0A and 0x0D; the expected string is built with an
         // explicit length of 13 so its embedded NUL is kept.
         const unsigned char frame[13] = {'A', 0x00, 0x0A, 0x0D, 0xFF, 0x7F, 0x20, 0x00, 0x01, 0x80, 0x24, 0x0A, 0x00};
         memcpy(LinkState.frame, frame, sizeof frame);
         // This tick, not the clock's, is the one printed after the frame.
         LinkState.lastRz56Tick = kTick;
         return WriteRz56Reading();
       },
       std::string("A\x00\x0A\x0D\xFF\x7F\x20\x00\x01\x80\x24\x0A\x00", 13) + "   1234567\n"},
      {"RZ56 header: two null records without QC", kModelRz56, WriteFileHeader,
       "H 030514A    0.200     \nO     0.00" + Blanks(13) + "\nO     0.00" + Blanks(13) + "\n"},
      {"model 5 header", kModelRz89, WriteFileHeader, "H 030514A    0.200     \n"},
      {"ZOL12 header", kModelZol12, WriteFileHeader, "H 030514A    0.200     \n"},
      {"RZ27-MK2 header", kModelRz27Mk2, WriteFileHeader,
       "RZ27MK2 W106GPS00002    1\nH 030514A    0.200       \n"},
      {"RZ27-MK2 line block ends with O1 to O6",
       kModelRz27Mk2,
       [] {
         // mk2Offset[0] lands in O1's first column and previous[5] in O6's second; RZ27-MK2
         // records are 26 bytes, against 24 for the other builds.
         SurveySettings.mk2Offset[0] = 1.5f;
         Rz27Mk2Calibration.previous[5] = -2.25f;
         return WriteLineHeader();
       },
       "L1                       \nB       0.00             \nAS            1.000      \nZ05032013 14:20:07       \n"
       "O1     1.500      0.000  \nO2     0.000      0.000  \nO3     0.000      0.000  \n"
       "O4     0.000      0.000  \nO5     0.000      0.000  \nO6     0.000     -2.250  \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.model);
    // Checks the table itself: expected bytes that do not split into whole records point to a
    // miscounted literal, not to the writer.
    ASSERT_EQ(c.bytes.size() % static_cast<size_t>(RecordLength()), 0u);
    EXPECT_TRUE(c.write());
    EXPECT_EQ(FileBytes(), c.bytes);
    // Closing lets the next Open create a new file for the next case.
    SurveyRun.dataFile.Close();
  }
}

// Every value is set far wider than its field, so each record must still come out exactly
// RecordLength bytes, ending in its only newline.
TEST_F(RecordsTest, OverWideValuesKeepEveryRecordAtItsLength) {
  for (int32_t model : {kModelRz12, kModelRz56Mk2, kModelRz27Mk2}) {
    SCOPED_TRACE(model);
    Open(model);
    SurveySettingsData& s = SurveySettings;
    SurveyRun.station = 1e12;
    s.startStation = -1e12;
    s.stationIncrement = -1e9f;
    s.readingInterval = 1e9f;
    // Two digits where these fields are printed as one.
    for (int32_t* digit : {&s.displayUnits, &s.dipole, &s.component, &s.rz56SensorSize, &s.mk2Type}) *digit = 12;
    s.lineDirection = 9;
    s.mk2Offset[0] = 1e9f;
    Rz56Calibration.nullOffset[0] = -1e9f;
    Rz56Calibration.qcValue[1] = 1e9f;
    Rz56Calibration.qcCode = 'x';
    BuildConfig.rz56Variant = 12;
    // 3000000000 exceeds the int32 range, so a signed print would show a negative number.
    for (auto* tick : {&LinkState.lastFrameTick, &LinkState.lastRz56Tick}) *tick = 3000000000u;
    plat::test::SetTick(3000000000u);
    const float big[4] = {1e9f, -1e9f, 1e30f, -1e30f};
    const size_t length = static_cast<size_t>(RecordLength());
    const std::function<bool()> writes[] = {
        WriteFileHeader, WriteLineHeader, WriteStationRecord, WriteReadingRecord, WriteTimeRecord,
        [] { return WriteEventRecord("$CONN BREAK and more", 'X'); },
        [&] { return ThisModel().nullChannels == 0 || WriteNullQcRecords(1, 0, big, big); },
        [&] { return ThisModel().nullChannels == 0 || WriteNullQcRecords(0, 1, big, big); },
        [] { return !ThisModel().calibrates || WriteCalibrationRecords(); },
    };
    // Each writer is judged by the bytes it adds; the first newline of each record must be its
    // last byte, so no value pushed the record longer or shorter.
    for (const auto& write : writes) {
      const size_t before = FileBytes().size();
      EXPECT_TRUE(write());
      const std::string added = FileBytes().substr(before);
      ASSERT_EQ(added.size() % length, 0u);
      for (size_t at = 0; at < added.size(); at += length) {
        const std::string rec = added.substr(at, length);
        EXPECT_EQ(rec.find('\n'), length - 1) << rec;
      }
    }
    const std::string bytes = FileBytes();
    EXPECT_NE(bytes.find("3000000000\n"), std::string::npos);  // ticks past 2^31 print unsigned
    EXPECT_NE(bytes.find("A?"), std::string::npos);            // a direction outside its table
    SurveyRun.dataFile.Close();
  }
}

// A failed group write must leave the file as it was and latch WriteFailed; with no file open,
// every writer returns false and latches nothing.
TEST_F(RecordsTest, FailedOrFilelessWritesAreNeverReportedAsLanded) {
  Open(kModelRz56Mk2);
  ASSERT_TRUE(WriteFileHeader());
  const std::string header = FileBytes();

  // The disk fills inside the line block and its null records: nothing of the group stays.
  plat::test::FailWritesAfter(30, ERROR_DISK_FULL);
  // Writes fail after 30 bytes, which falls inside the line block's second 24-byte record; the
  // file goes back to the header alone, so a group lands whole or not at all.
  EXPECT_FALSE(WriteLineHeader());
  EXPECT_TRUE(SurveyRun.dataFile.WriteFailed());
  EXPECT_EQ(FileBytes(), header);
  // Clears the injected failure so later writes reach the disk again.
  plat::test::ClearFaults();

  // No file open (Monitor): false, nothing written, nothing latched.
  SurveyRun.dataFile.Close();
  // Clears the latch left by the disk-full case, so the check after the loop shows that the
  // file-less writes set none.
  SurveyRun.dataFile.ClearWriteFailed();
  const float values[4] = {1, 2, 3, 4};
  const std::function<bool()> writes[] = {
      WriteFileHeader, WriteLineHeader, WriteStationRecord, WriteReadingRecord, WriteRz56Reading, WriteTimeRecord,
      [] { return WriteGpsRecords("$GPZDA*00", kTick, '@', '#'); },
      [] { return WriteEventRecord("$PAUSED", 'X'); },
      [&] { return WriteNullQcRecords(1, 0, values, values); },
  };
  // Every writer, the GPS and event records included, returns false with no file open.
  for (const auto& write : writes) EXPECT_FALSE(write());
  EXPECT_FALSE(SurveyRun.dataFile.WriteFailed());
  EXPECT_EQ(FileBytes(), header);
}

}  // namespace
}  // namespace desktop
