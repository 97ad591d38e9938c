/*
 * Tests the settings file that LoadSaveSettings reads when passed 0 and writes when passed 1. The
 * file holds one value per CR LF line after a version line, at a path that depends on the model
 * and the storage root. StartUpDefaults and FreshSettings put the engine globals where start-up
 * leaves them, so a load after them shows only what the file supplied. SetNonDefaults and
 * DefaultLines give the values and the exact lines the tests compare against. The host-side
 * helpers read and plant the file's bytes directly, without the program's file calls. The tests
 * cover writing a missing file, replacing foreign files, loading cut or damaged files without
 * rewriting them, list settings outside their lists, open and write failures, the line reader and
 * PixelsPerUnit.
 */
#include "handheld/engine/settings.h"

#include <gtest/gtest.h>
#include <plat/testing.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "handheld/engine/scale.h"
#include "handheld/engine/state.h"
#include "handheld/engine/timing.h"
#include "handheld/logging/logging.h"
#include "handheld/logging/meter_reading.h"
#include "handheld/shell/setup_dialogs.h"

namespace handheld {
namespace {

// The plot height start-up sets. Loaded factors are expected to equal 200 / (max - min).
constexpr int32_t kPlotHeight = 200;

// Line numbers (0 = the version line) in the RZ12 build without the ice option.
constexpr int kLineAudio = 4;
constexpr int kLineColour0 = 22;
constexpr int kLineScale1Min = 31;
constexpr int kLineScale1Max = 32;
constexpr int kLineGpsPort = 36;
constexpr int kLineSurveyMode = 41;
constexpr int kLineSamples = 44;
constexpr int kLineIncrementAuto = 45;
constexpr int kLineInterval = 48;
constexpr int kLineSurveyLine = 49;
constexpr int kLineLineIncrement = 50;
constexpr int kLineStartStation = 53;
constexpr int kLineStationIncrement = 54;
constexpr int kRz12Lines = 55;

// What start-up sets before the load: the plot height, the reading timing, the per-model plot
// settings (component, dipole, the ZOL12 ranges and the factors) and the RZ27-MK2's portrait
// pause key.
void StartUpDefaults() {
  SurveySettingsData& s = SurveySettings;
  ScreenLayout.plotHeight = kPlotHeight;
  ComputeSampleDivisor();
  switch (BuildConfig.modelIndex) {
    case kModelRz27Dd:
      s.component = 2;
      s.dipole = 2;
      break;
    case kModelRz27:
    case kModelRz45:
      s.component = 2;
      s.dipole = 0;
      break;
    // The ZOL12 ranges are set before the factors, so its factors come from 0..10 and 0..20,
    // matching its default file.
    case kModelZol12:
      s.component = 0;
      s.dipole = 0;
      s.scale1Min = 0.0f;
      s.scale1Max = 10.0f;
      s.scale2Min = 0.0f;
      s.scale2Max = 20.0f;
      break;
    default:
      s.component = 0;
      s.dipole = 0;
      break;
  }
  // Each factor is recomputed from its range. The factor in force is passed as the fallback, which
  // PixelsPerUnit keeps for an empty or non-finite range.
  PlotState.pxPerUnit0 = PixelsPerUnit(PlotState.pxPerUnit0, kPlotHeight, s.scale1Min, s.scale1Max);
  PlotState.pxPerUnit1 = PixelsPerUnit(PlotState.pxPerUnit1, kPlotHeight, s.scale2Min, s.scale2Max);
  // The ice factor is computed only when the ice option is available.
  if (BuildConfig.zolOptionAvailable) {
    PlotState.pxPerUnitIce =
        PixelsPerUnit(PlotState.pxPerUnitIce, kPlotHeight, s.iceScaleMin, s.iceScaleMax);
  }
  if (BuildConfig.modelIndex == kModelRz27Mk2 && ScreenLayout.portrait) s.pauseKey = 2;
}

// The settings as a new build starts with them, after start-up.
void FreshSettings() {
  // Resets all four engine areas before start-up, so values from an earlier save or load cannot
  // reach the next load's checks.
  ResetSurveySettings();
  ResetPlotState();
  ResetLinkState();
  ResetSurveyRun();
  StartUpDefaults();
}

// A value other than the initial one in every field, of every line kind, each inside its list in
// the RZ12 (with or without the ice option) and RZ27-MK2 builds.
void SetNonDefaults() {
  SurveySettingsData& s = SurveySettings;
  s.rz12Type = 1;
  s.zolEnabled = 1;
  s.showIceProfile = 1;
  s.seaWaterIndex = 10;
  s.iceScaleMin = 0.5f;
  s.iceScaleMax = 4.25f;
  s.displayUnits = 1;
  s.instrumentPort = 11;
  s.audio = 0;
  s.pauseKey = 3;
  // Visibility alternates 0 and 1, widths run 2, 3, 4, 1 and repeat, and each trace gets its own
  // colour, so a value written to the wrong trace shows.
  for (int i = 0; i < 8; ++i) {
    s.traceVisible[i] = i % 2;
    s.traceThickness[i] = 1 + (i + 1) % 4;
    s.traceColour[i] = RGB(30 * i, 255 - i, 7 * i + 1);
  }
  s.traceColour[7] = 0x80FF00FFu;  // beyond 2^31: written as the signed 32-bit value
  s.gridScale = BuildConfig.zolOptionAvailable == 1 ? 2 : 1;  // the ice option's own grid entry
  // Ranges, offsets and stations are binary fractions such as -12.5 and 123456.125. Their
  // six-decimal text reads back exactly, so a second save gives the same bytes.
  s.scale1Min = -12.5f;
  s.scale1Max = 987.25f;
  s.scale2Min = -3.125f;
  s.scale2Max = 40.5f;
  s.gpsEnabled = 1;
  s.gpsPort = 11;
  s.gpsBaudIndex = 5;
  s.gpsDataBitsIndex = 0;
  s.gpsParityIndex = 2;
  s.gpsStopBitsIndex = 1;
  s.surveyMode = 2;
  s.component = 1;
  s.dipole = 1;
  s.samplesPerReading = 100;
  s.mk2Type = 1;
  for (int i = 0; i < 6; ++i) s.mk2Offset[i] = -1.5f + 0.25f * static_cast<float>(i);
  s.stationIncrementAuto = 2.5f;
  s.stationIncrementWheel = 0.75f;
  s.stationIncrementManual = 12.5f;
  s.readingInterval = 0.5f;
  wcscpy(s.surveyLine, L"L\u00C4\u20AC-9");  // CP1252 bytes C4 and 80
  s.lineIncrement = -2.5f;
  s.lineSequence = 1;
  s.lineDirection = 3;
  s.startStation = 123456.125;
  s.stationIncrement = 12.5f;
  s.softMarker = 1;
  s.markerPort = 11;
}

// ---- Files under the test's drive root, reached directly on Linux --------------------------

std::string LinuxPath(const std::string& rel) { return std::string(plat::DriveRoot()) + "/" + rel; }

// These helpers reach the files by their host paths under plat::DriveRoot. That lets the tests
// plant and inspect bytes the load or save never saw.
bool Exists(const std::string& rel) { return std::filesystem::exists(LinuxPath(rel)); }

std::string ReadBytes(const std::string& rel) {
  std::ifstream in(LinuxPath(rel), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders and truncates, so planting a file replaces whatever was at that path.
void WriteBytes(const std::string& rel, const std::string& bytes) {
  const std::filesystem::path p = LinuxPath(rel);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Every line, the last included, gets a CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Only CR LF splits lines: a lone LF stays inside its line and a last piece without CR LF is kept.
// A trailing CR LF adds no empty line, and empty input gives no lines. So SplitCrLf(JoinCrLf(v))
// gives v back when no line holds a CR LF.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(bytes.substr(start, at - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The file a build writes from its initial values, line by line.
std::vector<std::string> DefaultLines(int model, int zol) {
  // A build with neither extra block gets 54 lines. The RZ12 type line adds one (55), and the ice
  // option adds five more (60). The RZ27-MK2 adds seven offset lines and two trailing ones (63).
  const bool mk2 = model == kModelRz27Mk2;
  const bool zol12 = model == kModelZol12;
  // Only the RZ12 and RZ45 builds write version 2.11.
  std::vector<std::string> l = {model == kModelRz12 || model == kModelRz45 ? "CEVer2.11"
                                                                            : "CEVer2.10"};
  auto add = [&l](std::initializer_list<const char*> more) { l.insert(l.end(), more.begin(), more.end()); };
  if (model == kModelRz12) add({"0"});
  // The ice option's five lines come right after the RZ12 type line.
  if (model == kModelRz12 && zol) add({"0", "0", "0", "0.000000", "5.000000"});
  add({"0", "0", "1", mk2 ? "2" : "0"});
  add({"1", "1", "1", "1", "1", "1", "1", "1"});
  add({"2", "2", "2", "2", "1", "1", "1", "1"});
  add({"16711680", "65280", "255", "16711935", "0", "65535", "16711935", "65280"});
  add({"0", "0.000000", zol12 ? "10.000000" : "500.000000", zol12 ? "0.000000" : "-25.000000",
       zol12 ? "20.000000" : "25.000000"});
  add({"0", "1", "1", "1", "0", "0", "0"});
  // The component and dipole start values mirror those StartUpDefaults sets for each model.
  const char* component = model == kModelRz27Dd || model == kModelRz27 || model == kModelRz45 ? "2" : "0";
  add({component, model == kModelRz27Dd ? "2" : "0", "10"});
  if (mk2) add({"2", "0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "0.000000"});
  add({"1.000000", "0.200000", "2.000000", zol12 ? "1.000000" : "0.200000", "0", "1.000000", "0",
       "1", "0.000000", "1.000000"});
  if (mk2) add({"0", "0"});
  return l;
}

// Indexed by model index, with a nonzero root picking the Storage table. The RZ89 entry is under
// C_DRIVE in both tables, so that build's file stays there whatever the root.
const char* SettingsPath(int model, int root) {
  static const char* const kStorage[] = {
      "Storage/VLQINI/RZ12.INI", "Storage/VLQINI/RZ27B.INI", "Storage/VLQINI/RZ27D.INI",
      "Storage/VLQINI/RZ27.INI", "Storage/VLQINI/RZ45.INI",  "C_DRIVE/VLQINI/RZ89.INI",
      "Storage/VLQINI/ZOL12.INI", "Storage/VLQINI/RZ27MK2.INI"};
  static const char* const kDrive[] = {
      "C_DRIVE/VLQINI/RZ12.INI", "C_DRIVE/VLQINI/RZ27B.INI", "C_DRIVE/VLQINI/RZ27D.INI",
      "C_DRIVE/VLQINI/RZ27.INI", "C_DRIVE/VLQINI/RZ45.INI",  "C_DRIVE/VLQINI/RZ89.INI",
      "C_DRIVE/VLQINI/ZOL12.INI", "C_DRIVE/VLQINI/RZ27MK2.INI"};
  return root ? kStorage[model] : kDrive[model];
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::test::UseTempRoot(); }
  void TearDown() override {
    plat::test::Reset();
    ResetEngineState();
  }

  // Sets the build and its start-up values and records the file path the checks read. It leaves
  // the root's files alone, so rows that need an empty root call UseTempRoot first.
  void Build(int model, int zol = 0, int root = 1) {
    test::UseBuild(model, zol, root);
    StartUpDefaults();
    path_ = SettingsPath(model, root);
  }

  // The non-default settings as the build writes them.
  std::string NonDefaultFile() {
    // Saves the non-default values and keeps the bytes, then resets to fresh settings. A following
    // load can then only get the non-default values from the file.
    SetNonDefaults();
    LoadSaveSettings(1);
    std::string bytes = ReadBytes(path_);
    FreshSettings();
    return bytes;
  }

  std::string path_;
};

// ---- Default files ---------------------------------------------------------------------------

struct DefaultCase {
  int model;
  int zol;
  int root;
  size_t lines;
};

TEST_F(SettingsFileTest, MissingFileIsWrittenFromTheValuesInForce) {
  // Each row's line count must match DefaultLines, which catches the table and the expected lines
  // drifting apart.
  const DefaultCase cases[] = {
      {kModelRz12, 0, 1, 55},  {kModelRz12, 1, 1, 60},  {kModelRz12, 0, 0, 55},
      {kModelRz27B, 0, 1, 54}, {kModelRz27Dd, 0, 1, 54}, {kModelRz27, 0, 1, 54},
      {kModelRz45, 0, 1, 54},  {kModelRz89, 0, 1, 54},  {kModelRz89, 0, 0, 54},
      {kModelZol12, 0, 1, 54}, {kModelRz27Mk2, 0, 1, 63}, {kModelRz27Mk2, 0, 0, 63},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model) + " zol " + std::to_string(c.zol) + " root " +
                 std::to_string(c.root));
    // A fresh root for each row: SetUp gives only one, and each row must start with no file.
    plat::test::UseTempRoot();
    Build(c.model, c.zol, c.root);
    // With no file, the load writes one from the values in force, which after Build are the start
    // values.
    LoadSaveSettings(0);
    const std::vector<std::string> expected = DefaultLines(c.model, c.zol);
    ASSERT_EQ(expected.size(), c.lines);
    EXPECT_EQ(ReadBytes(path_), JoinCrLf(expected));
    // Saves go through a file with .tmp appended, which must be gone afterwards.
    EXPECT_FALSE(Exists(std::string(path_) + ".tmp"));
    // The root's own settings folder exists too, also when the file lives elsewhere.
    EXPECT_TRUE(std::filesystem::is_directory(LinuxPath(c.root ? "Storage/VLQINI" : "C_DRIVE/VLQINI")));
  }
}

TEST_F(SettingsFileTest, Rz89SettingsReloadUnderEitherRoot) {
  for (int root : {1, 0}) {
    SCOPED_TRACE(root);
    plat::test::UseTempRoot();
    Build(kModelRz89, 0, root);
    // gpsPort 9 is saved and the settings reset. A load must then bring 9 back from the C_DRIVE
    // file under either root.
    SurveySettings.gpsPort = 9;
    LoadSaveSettings(1);
    EXPECT_TRUE(Exists("C_DRIVE/VLQINI/RZ89.INI"));
    EXPECT_FALSE(Exists("Storage/VLQINI/RZ89.INI"));
    FreshSettings();
    LoadSaveSettings(0);
    EXPECT_EQ(SurveySettings.gpsPort, 9);
  }
}

// ---- Reload ----------------------------------------------------------------------------------

TEST_F(SettingsFileTest, EveryLineKindSurvivesAReload) {
  // Between them, RZ12 with the ice option and RZ27-MK2 cover every line kind.
  for (auto [model, zol] : {std::pair{kModelRz12, 1}, std::pair{kModelRz27Mk2, 0}}) {
    SCOPED_TRACE(model);
    plat::test::UseTempRoot();
    Build(model, zol);
    const std::string saved = NonDefaultFile();
    // The ice option shifts every RZ12 line number by five, hence the +5 below.
    if (model == kModelRz12) {
      const std::vector<std::string> lines = SplitCrLf(saved);
      ASSERT_EQ(lines.size(), 60u);
      EXPECT_EQ(lines[6], "4.250000");                        // ice maximum
      // 0x80FF00FF read as a signed 32-bit value is -(0x7F00FF01) = -2130771713.
      EXPECT_EQ(lines[kLineColour0 + 5 + 7], "-2130771713");  // colour 0x80FF00FF
      EXPECT_EQ(lines[kLineSurveyLine + 5], "L\xC4\x80-9");   // name through CP1252
      EXPECT_EQ(lines[kLineStartStation + 5], "123456.125000");
    }

    LoadSaveSettings(0);
    EXPECT_EQ(ReadBytes(path_), saved);  // a load of a good file writes nothing
    const SurveySettingsData& s = SurveySettings;
    EXPECT_EQ(s.traceColour[7], 0x80FF00FFu);
    EXPECT_STREQ(s.surveyLine, L"L\u00C4\u20AC-9");
    EXPECT_EQ(s.surveyMode, 2);
    // The loaded mode also sets the dialog choice and picks the matching increment, here Manual's
    // 12.5. The run's station starts at the start station.
    EXPECT_EQ(s.surveyModeChoice, 2);
    EXPECT_EQ(s.stationIncrement, s.stationIncrementManual);
    EXPECT_EQ(SurveyRun.station, 123456.125);
    // Factors come from the loaded ranges and the plot height 200.
    EXPECT_EQ(PlotState.pxPerUnit0, 200.0f / (987.25f - -12.5f));
    EXPECT_EQ(PlotState.pxPerUnit1, 200.0f / (40.5f - -3.125f));
    if (zol) {
      EXPECT_EQ(PlotState.pxPerUnitIce, 200.0f / (4.25f - 0.5f));
    }
    EXPECT_EQ(LinkState.sampleDivisor, model == kModelRz12 ? 5 : 11);  // interval 0.5 s
    EXPECT_EQ(LinkState.readingsPerSecond, 2);

    // Every value written came back: saving again gives the same bytes.
    LoadSaveSettings(1);
    EXPECT_EQ(ReadBytes(path_), saved);
  }
}

// In Wheel mode, the station increment line holds only the increment's sign as ±1, with zero
// counting as positive. A load then sets the increment to the wheel increment, 0.75, in every row.
TEST_F(SettingsFileTest, WheelModeWritesOnlyTheSignOfTheIncrement) {
  const struct {
    float increment;
    const char* line;
  } cases[] = {{-0.5f, "-1.000000"}, {0.0f, "1.000000"}, {3.0f, "1.000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // No fresh root between rows, since each save overwrites the file.
    Build(kModelRz12);
    SurveySettings.surveyMode = 1;
    SurveySettings.stationIncrementWheel = 0.75f;
    SurveySettings.stationIncrement = c.increment;
    LoadSaveSettings(1);
    EXPECT_EQ(SplitCrLf(ReadBytes(path_))[kLineStationIncrement], c.line);
    FreshSettings();
    LoadSaveSettings(0);
    EXPECT_EQ(SurveySettings.stationIncrement, 0.75f);
  }
}

TEST_F(SettingsFileTest, Zol12IntervalIsAlwaysOneSecond) {
  Build(kModelZol12);
  std::vector<std::string> lines = DefaultLines(kModelZol12, 0);
  // A stored interval of 0.3 s, which the ZOL12 load must turn into 1 s with divisor 1 and one
  // reading a second.
  lines[kLineInterval - 1] = "0.300000";  // no type line in this build
  WriteBytes(path_, JoinCrLf(lines));
  SurveySettings.readingInterval = 0.3f;
  LoadSaveSettings(0);
  EXPECT_EQ(SurveySettings.readingInterval, 1.0f);
  EXPECT_EQ(LinkState.sampleDivisor, 1);
  EXPECT_EQ(LinkState.readingsPerSecond, 1);
}

// ---- Files that are replaced -----------------------------------------------------------------

TEST_F(SettingsFileTest, ForeignFileIsReplacedByTheValuesInForce) {
  Build(kModelRz12);
  const std::string good = NonDefaultFile();
  // The good file with every CR dropped and every LF left.
  std::string lfOnly;
  for (char c : good) {
    if (c != '\r') lfOnly += c;
  }
  std::string nul = good;
  // Offset 9 lies just after the nine-character version text, so the version line reads CEVer2.11
  // followed by a NUL. The file is still replaced, so the version must match the whole line, not a
  // prefix.
  nul.insert(9, std::string("\0", 1));

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"another version", "CEVer2.10" + good.substr(9)},
      {"another build", JoinCrLf(DefaultLines(kModelRz27Mk2, 0))},
      {"line feeds only", lfOnly},
      {"NUL in the version line", nul},
      {"empty", ""},
      {"a single line feed", "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSettings();
    SurveySettings.gpsPort = 7;  // a value in force that the old file does not hold
    WriteBytes(path_, c.bytes);
    LoadSaveSettings(0);
    // The replacement holds the start values plus the gpsPort of 7 in force, not the old file's
    // values.
    std::vector<std::string> expected = DefaultLines(kModelRz12, 0);
    expected[kLineGpsPort] = "7";
    EXPECT_EQ(ReadBytes(path_), JoinCrLf(expected));
    EXPECT_EQ(SurveySettings.gpsPort, 7);
    EXPECT_EQ(SurveySettings.audio, 1);  // nothing was read from the old file
  }
}

// ---- Damaged files ---------------------------------------------------------------------------

TEST_F(SettingsFileTest, FileCutAtEveryByteLoadsWhatItHolds) {
  Build(kModelRz12, 1);
  SetNonDefaults();
  // Auto mode with the Auto increment, so the increment any load keeps is the same as in the full
  // file.
  SurveySettings.surveyMode = 0;
  SurveySettings.stationIncrement = SurveySettings.stationIncrementAuto;
  LoadSaveSettings(1);
  const std::string full = ReadBytes(path_);
  const std::vector<std::string> fullLines = SplitCrLf(full);
  FreshSettings();
  LoadSaveSettings(1);
  const std::vector<std::string> defaultLines = SplitCrLf(ReadBytes(path_));
  ASSERT_EQ(fullLines.size(), defaultLines.size());
  // The station increment is the file's last line, which the per-line check below skips.
  const size_t stationIncrementLine = fullLines.size() - 1;

  // Every prefix of the file, from empty to whole.
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    FreshSettings();
    const std::string bytes = full.substr(0, cut);
    WriteBytes(path_, bytes);
    LoadSaveSettings(0);
    // Fewer bytes than the version text leave no version, so the file is replaced by the start
    // values. From nine bytes on, even without its CR LF, the version counts.
    if (cut < strlen("CEVer2.11")) {
      EXPECT_EQ(ReadBytes(path_), JoinCrLf(defaultLines));  // version unreadable: replaced
      continue;
    }
    ASSERT_EQ(ReadBytes(path_), bytes);  // the load never rewrites a file of its version
    EXPECT_FALSE(Exists(std::string(path_) + ".tmp"));
    EXPECT_EQ(SurveySettings.stationIncrement, SurveySettings.stationIncrementAuto);
    EXPECT_EQ(SurveyRun.station, SurveySettings.startStation);

    // Saving shows what the load took. Lines wholly inside the cut must be the full file's, and
    // lines starting at or after it the defaults. The line the cut splits may hold either and is
    // not checked.
    LoadSaveSettings(1);
    const std::vector<std::string> now = SplitCrLf(ReadBytes(path_));
    ASSERT_EQ(now.size(), fullLines.size());
    size_t start = 0;
    // `start` is the offset of line i: each line adds its length plus the CR LF.
    for (size_t i = 0; i < fullLines.size(); start += fullLines[i].size() + 2, ++i) {
      if (i == stationIncrementLine) continue;  // replaced by the kept increment
      const size_t end = start + fullLines[i].size() + 2;
      if (end <= cut) {
        EXPECT_EQ(now[i], fullLines[i]) << "line " << i;
      } else if (start >= cut) {
        EXPECT_EQ(now[i], defaultLines[i]) << "line " << i;
      }
    }
  }
}

TEST_F(SettingsFileTest, EmptyLinesReadAsZeroAndKeepTheFactorsInForce) {
  Build(kModelRz12, 1);
  // These factors differ from those the start values give, so the check can show that the empty
  // ranges leave them untouched.
  PlotState.pxPerUnit0 = 0.4f;
  PlotState.pxPerUnit1 = 4.0f;
  PlotState.pxPerUnitIce = 40.0f;
  // 59 lone line feeds after the version line give the 59 remaining lines of the ice build, all
  // empty.
  const std::string bytes = "CEVer2.11\r\n" + std::string(59, '\n');
  WriteBytes(path_, bytes);
  LoadSaveSettings(0);
  // A file of the right version is not rewritten, even when its lines are empty.
  EXPECT_EQ(ReadBytes(path_), bytes);
  const SurveySettingsData& s = SurveySettings;
  EXPECT_EQ(s.audio, 0);
  EXPECT_EQ(s.traceColour[0], 0u);
  EXPECT_EQ(s.scale1Max, 0.0f);
  EXPECT_STREQ(s.surveyLine, L"");
  EXPECT_EQ(PlotState.pxPerUnit0, 0.4f);  // empty ranges: factors in force
  EXPECT_EQ(PlotState.pxPerUnit1, 4.0f);
  EXPECT_EQ(PlotState.pxPerUnitIce, 40.0f);
  // An interval of zero gives divisor 1 and 11 readings a second.
  EXPECT_EQ(s.readingInterval, 0.0f);
  EXPECT_EQ(LinkState.sampleDivisor, 1);
  EXPECT_EQ(LinkState.readingsPerSecond, 11);
}

TEST_F(SettingsFileTest, DamagedLinesLoadToDefinedValues) {
  using Check = std::function<void()>;
  const SurveySettingsData& s = SurveySettings;
  // Far longer than any line the reader keeps.
  const std::string longLine(10000, 'A');
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> edits;  // line number, new text
    bool lastLine;  // the file ends after the last edited line, without CR LF
    Check check;
  } cases[] = {
      {"10,000-byte name", {{kLineSurveyLine, longLine}}, false,
       [&] {
         // The name keeps its first eleven characters. The rest of the 10,000-byte line is
         // dropped, not read as the lines after it.
         EXPECT_STREQ(s.surveyLine, L"AAAAAAAAAAA");
         EXPECT_EQ(s.lineIncrement, -2.5f);  // the next line is read whole
       }},
      {"10,000 digits", {{kLineSamples, std::string(10000, '7')}}, false,
       [&] {
         // The digits saturate at INT_MAX instead of wrapping, and the Auto increment on the next
         // line still reads.
         EXPECT_EQ(s.samplesPerReading, INT_MAX);
         EXPECT_EQ(s.stationIncrementAuto, 2.5f);
       }},
      {"10,000 bytes without line feed", {{kLineSurveyLine, longLine}}, true,
       [&] {
         EXPECT_STREQ(s.surveyLine, L"AAAAAAAAAAA");
         EXPECT_EQ(s.lineIncrement, 1.0f);  // missing: the value in force
       }},
      {"30-character name", {{kLineSurveyLine, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}}, false,
       [&] { EXPECT_STREQ(s.surveyLine, L"ABCDEFGHIJK"); }},
      {"NUL in a number", {{kLineGpsPort, std::string("3\0009", 3)}}, false,
       [&] { EXPECT_EQ(s.gpsPort, 3); }},
      {"NUL in the name", {{kLineSurveyLine, std::string("AB\0CD", 5)}}, false,
       [&] { EXPECT_STREQ(s.surveyLine, L"AB"); }},
      {"binary bytes", {{kLineAudio, "\xFF\xFE\x01"}}, false, [&] { EXPECT_EQ(s.audio, 0); }},
      {"CP1252 name", {{kLineSurveyLine, "\x80\x9F\xE9"}}, false,
       [&] { EXPECT_STREQ(s.surveyLine, L"\u20AC\u0178\u00E9"); }},
      {"integer abc", {{kLineGpsPort, "abc"}}, false, [&] { EXPECT_EQ(s.gpsPort, 0); }},
      {"integer 0x10", {{kLineGpsPort, "0x10"}}, false, [&] { EXPECT_EQ(s.gpsPort, 0); }},
      {"integer past 32 bits", {{kLineSamples, "99999999999"}}, false,
       [&] { EXPECT_EQ(s.samplesPerReading, INT_MAX); }},
      {"integer below 32 bits", {{kLineSamples, "-99999999999"}}, false,
       [&] { EXPECT_EQ(s.samplesPerReading, INT_MIN); }},
      {"colour -1", {{kLineColour0, "-1"}}, false, [&] { EXPECT_EQ(s.traceColour[0], 0xFFFFFFFFu); }},
      {"float inf", {{kLineScale1Max, "inf"}}, false, [&] { EXPECT_EQ(s.scale1Max, 0.0f); }},
      {"float nan", {{kLineScale1Max, "nan"}}, false, [&] { EXPECT_EQ(s.scale1Max, 0.0f); }},
      {"float 1e999", {{kLineScale1Max, "1e999"}}, false, [&] { EXPECT_EQ(s.scale1Max, 0.0f); }},
      {"float beyond single precision", {{kLineScale1Max, "1e39"}}, false,
       [&] { EXPECT_EQ(s.scale1Max, 0.0f); }},
      {"float with trailing text", {{kLineScale1Min, " -2.5e3x"}}, false,
       [&] {
         // Leading blanks and text after the number are ignored, so " -2.5e3x" reads as -2500. The
         // factor follows from that and the stored maximum 987.25.
         EXPECT_EQ(s.scale1Min, -2500.0f);
         EXPECT_EQ(PlotState.pxPerUnit0, 200.0f / (987.25f + 2500.0f));
       }},
      {"start station", {{kLineStartStation, "-1e300"}}, false,
       [&] { EXPECT_EQ(SurveyRun.station, -1e300); }},
      {"survey mode out of range", {{kLineSurveyMode, "7"}, {kLineStationIncrement, "-4.000000"}}, false,
       [&] {
         EXPECT_EQ(s.surveyModeChoice, 0);      // outside the list: the start value, Auto
         EXPECT_EQ(s.stationIncrement, 2.5f);  // and the increment kept for Auto
       }},
      {"interval 1e30", {{kLineInterval, "1e30"}}, false,
       [&] {
         // A huge interval caps the divisor at 2^30 and gives one reading a second. A negative
         // interval gives divisor 1.
         EXPECT_EQ(LinkState.sampleDivisor, 1 << 30);
         EXPECT_EQ(LinkState.readingsPerSecond, 1);
       }},
      {"interval -1", {{kLineInterval, "-1"}}, false,
       [&] {
         EXPECT_EQ(LinkState.sampleDivisor, 1);
         EXPECT_EQ(LinkState.readingsPerSecond, 1);
       }},
  };

  // Every edit starts from the RZ12 non-default file. Its line increment and Auto increment (-2.5
  // and 2.5) differ from their start values, so the checks can tell a line that was read from one
  // left in force.
  Build(kModelRz12);
  const std::vector<std::string> good = SplitCrLf(NonDefaultFile());
  ASSERT_EQ(good.size(), static_cast<size_t>(kRz12Lines));
  ASSERT_EQ(good[kLineLineIncrement], "-2.500000");
  ASSERT_EQ(good[kLineIncrementAuto], "2.500000");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = good;
    for (const auto& [line, text] : c.edits) lines[line] = text;
    std::string bytes;
    // The file is cut after the last edited line and loses its final CR LF. That line then runs to
    // the end of the file, and the lines after it are missing.
    if (c.lastLine) {
      lines.resize(c.edits.back().first + 1);
      bytes = JoinCrLf(lines);
      bytes.resize(bytes.size() - 2);
    } else {
      bytes = JoinCrLf(lines);
    }
    FreshSettings();
    WriteBytes(path_, bytes);
    LoadSaveSettings(0);
    // However damaged the lines, a file of the right version is not rewritten by the load.
    EXPECT_EQ(ReadBytes(path_), bytes);
    c.check();
  }
}

// ---- List settings ---------------------------------------------------------------------------

// The entry a setup list shows for a value (the list's first entry standing for `first`); -1 when
// it shows none.
int Entry(const TextList& list, int32_t value, int32_t first = 0) {
  // ListPosition turns a value into a position, with `first` standing for position 0. Positions
  // outside the list's count give -1.
  const int at = survey::ListPosition(value, first);
  return at >= 0 && at < list.count ? at : -1;
}

// A setting that indexes a list loads as stored when its list holds the value and as the build's
// start value when it does not, so the dialog that shows it has an entry for it and the run does
// what that entry says. Each row stores one text in the line of one setting, in a file that holds
// the build's start values and the row's survey mode; `shown` gives the entry the setting's setup
// list selects, and `run` checks what a run takes from it.
TEST_F(SettingsFileTest, ListSettingsOutsideTheirListsLoadTheirStartValues) {
  using Shown = std::function<int(int32_t)>;
  // A writable reference, since each row points `field` into it.
  SurveySettingsData& s = SurveySettings;
  // These read the build and the survey mode at call time, after the load has set them.
  auto model = [] { return BuildConfig.modelIndex; };
  auto mode = [&s] { return s.surveyMode; };
  const Shown onOff = [](int32_t v) { return Entry(survey::OnOffList(), v); };
  const Shown port = [](int32_t v) { return Entry(survey::ComPortList(), v); };
  const Shown surveyMode = [&](int32_t v) {
    const int entry = SurveyModeEntryOf(model(), v);
    // Shows only when the entry maps back to the same mode.
    return entry >= 0 && SurveyModeOfEntry(model(), entry) == v ? entry : -1;  // the entry stands for it
  };
  const Shown component = [&](int32_t v) {
    const int at = ComponentIndexOf(model(), mode(), v);
    return at >= 0 && at < ComponentList(model(), mode()).count ? at : -1;
  };
  const Shown dipole = [&](int32_t v) { return Entry(DipoleList(model(), mode()), v); };
  const Shown grid = [&](int32_t v) { return Entry(GridList(model(), BuildConfig.zolOptionAvailable), v); };
  // What a run takes from the dipole and component: the mode field and the readings per station.
  auto runShows = [&](const wchar_t* field, int32_t perStation) {
    return [&s, field, perStation] {
      SelectTraces();
      EXPECT_EQ(ModeText(BuildConfig.modelIndex, s.dipole, s.component, s.surveyMode), field);
      EXPECT_EQ(PlotState.groupsPerStation, perStation);
      EXPECT_NE(std::count(std::begin(PlotState.traceShown), std::end(PlotState.traceShown), 1), 0);
    };
  };
  constexpr int32_t kAuto = 0, kWheel = 1, kManual = 2;
  const struct {
    const char* name;
    int model;
    int zol;
    int32_t mode;  // the survey mode stored beside the value
    // The int32_t setting under test.
    int32_t* field;
    const char* stored;
    // The value the load must leave: the stored one when its list holds it, otherwise the build's
    // start value.
    int32_t loaded;
    // Null when the row has no list to check the entry against.
    Shown shown;
    std::function<void()> run;
  } cases[] = {
      // The case: six readings a station while the mode field stayed blank.
      {"RZ45 dipole 7 in Manual", kModelRz45, 0, kManual, &s.dipole, "7", 0, dipole, runShows(L"Rdgs:1", 1)},
      {"RZ45 last readings entry", kModelRz45, 0, kManual, &s.dipole, "5", 5, dipole, runShows(L"Rdgs:6", 6)},
      {"RZ45 dipole -1", kModelRz45, 0, kAuto, &s.dipole, "-1", 0, dipole, runShows(L"M:V10", 1)},
      // "Both" is a Manual entry: outside Manual the pair's lists hold Vertical and Horizontal.
      {"RZ12 dipole Both in Auto", kModelRz12, 0, kAuto, &s.dipole, "2", 0, dipole, runShows(L"Mode:V", 1)},
      {"RZ12 dipole Both in Manual", kModelRz12, 0, kManual, &s.dipole, "2", 2, dipole, runShows(L"Mode:B", 2)},
      {"RZ27-MK2 dipole 3 in Manual", kModelRz27Mk2, 0, kManual, &s.dipole, "3", 0, dipole, nullptr},
      {"RZ27-DD dipole 3", kModelRz27Dd, 0, kAuto, &s.dipole, "3", 2, nullptr, nullptr},
      {"RZ27 component Both in Auto", kModelRz27, 0, kAuto, &s.component, "0", 2, component, runShows(L"Mode:V", 1)},
      {"RZ27 component Both in Manual", kModelRz27, 0, kManual, &s.component, "0", 0, component,
       runShows(L"Mode:V", 2)},
      {"RZ27-DD component 3 in Manual", kModelRz27Dd, 0, kManual, &s.component, "3", 2, component,
       runShows(L"Mode:C", 1)},
      {"RZ12 component Conductivity", kModelRz12, 0, kAuto, &s.component, "2", 0, component, runShows(L"Mode:V", 1)},
      {"RZ27B component 2", kModelRz27B, 0, kAuto, &s.component, "2", 2, nullptr, nullptr},
      // Survey modes: the two-entry lists hold Auto and their second mode.
      {"survey mode 3", kModelRz12, 0, kAuto, &s.surveyMode, "3", kAuto, surveyMode, nullptr},
      {"survey mode Manual", kModelRz12, 0, kAuto, &s.surveyMode, "2", kManual, surveyMode, nullptr},
      {"ZOL12 Manual is its second mode", kModelZol12, 0, kAuto, &s.surveyMode, "2", kWheel, surveyMode, nullptr},
      {"RZ27-MK2 has no Wheel", kModelRz27Mk2, 0, kAuto, &s.surveyMode, "1", kAuto, surveyMode, nullptr},
      {"RZ27-MK2 Manual", kModelRz27Mk2, 0, kAuto, &s.surveyMode, "2", kManual, surveyMode, nullptr},
      // Grids: one scale has none, a pair two entries, the ice option three.
      {"RZ12 grid 2", kModelRz12, 0, kAuto, &s.gridScale, "2", 0, grid, nullptr},
      {"RZ12 ice grid 2", kModelRz12, 1, kAuto, &s.gridScale, "2", 2, grid, nullptr},
      {"ZOL12 grid 1", kModelZol12, 0, kAuto, &s.gridScale, "1", 1, grid, nullptr},
      {"RZ45 grid 1", kModelRz45, 0, kAuto, &s.gridScale, "1", 0, nullptr, nullptr},
      // The fixed lists, at their ends and past them.
      {"ice option 2", kModelRz12, 1, kAuto, &s.zolEnabled, "2", 0, onOff, nullptr},
      {"ice profile 2", kModelRz12, 1, kAuto, &s.showIceProfile, "2", 0,
       [](int32_t v) { return Entry(ProfileChoiceList(), v); }, nullptr},
      {"sea water 3000 mS/m", kModelRz12, 1, kAuto, &s.seaWaterIndex, "10", 10,
       [](int32_t v) { return Entry(SeaWaterList(), v); }, nullptr},
      {"sea water 11", kModelRz12, 1, kAuto, &s.seaWaterIndex, "11", 0,
       [](int32_t v) { return Entry(SeaWaterList(), v); }, nullptr},
      {"RZ12 type 2", kModelRz12, 0, kAuto, &s.rz12Type, "2", 0, [](int32_t v) { return Entry(Rz12TypeList(), v); },
       nullptr},
      {"units 2", kModelRz12, 0, kAuto, &s.displayUnits, "2", 0, [](int32_t v) { return Entry(UnitsList(), v); },
       nullptr},
      {"instrument port COM12", kModelRz12, 0, kAuto, &s.instrumentPort, "11", 11, port, nullptr},
      {"instrument port 12", kModelRz12, 0, kAuto, &s.instrumentPort, "12", 0, port, nullptr},
      {"audio -1", kModelRz12, 0, kAuto, &s.audio, "-1", 1, [](int32_t v) { return Entry(survey::AudioList(), v); },
       nullptr},
      {"pause key 4", kModelRz27B, 0, kAuto, &s.pauseKey, "4", 0,
       [](int32_t v) { return PauseKeyEntryOf(kModelRz27B, false, v); }, nullptr},
      {"RZ27-MK2 pause key 4 in portrait", kModelRz27Mk2, 0, kAuto, &s.pauseKey, "4", 2,
       [](int32_t v) { return PauseKeyEntryOf(kModelRz27Mk2, true, v); }, nullptr},
      {"channel shown 2", kModelRz12, 0, kAuto, &s.traceVisible[3], "2", 1, nullptr, nullptr},
      {"width 4 pixels", kModelRz12, 0, kAuto, &s.traceThickness[7], "4", 4,
       [](int32_t v) { return Entry(survey::WidthList(), v, 1); }, nullptr},
      {"width 0", kModelRz12, 0, kAuto, &s.traceThickness[7], "0", 1,
       [](int32_t v) { return Entry(survey::WidthList(), v, 1); }, nullptr},
      {"width 5", kModelRz12, 0, kAuto, &s.traceThickness[0], "5", 2,
       [](int32_t v) { return Entry(survey::WidthList(), v, 1); }, nullptr},
      {"GPS input 2", kModelRz12, 0, kAuto, &s.gpsEnabled, "2", 0, onOff, nullptr},
      {"GPS port 99", kModelRz12, 0, kAuto, &s.gpsPort, "99", 1, port, nullptr},
      {"baud 115200", kModelRz12, 0, kAuto, &s.gpsBaudIndex, "5", 5,
       [](int32_t v) { return Entry(survey::BaudList(), v); }, nullptr},
      {"baud 6", kModelRz12, 0, kAuto, &s.gpsBaudIndex, "6", 1, [](int32_t v) { return Entry(survey::BaudList(), v); },
       nullptr},
      {"data bits 2", kModelRz12, 0, kAuto, &s.gpsDataBitsIndex, "2", 1,
       [](int32_t v) { return Entry(survey::DataBitsList(), v); }, nullptr},
      {"parity 3", kModelRz12, 0, kAuto, &s.gpsParityIndex, "3", 0,
       [](int32_t v) { return Entry(survey::ParityList(), v); }, nullptr},
      {"stop bits 2", kModelRz12, 0, kAuto, &s.gpsStopBitsIndex, "2", 0,
       [](int32_t v) { return Entry(survey::StopBitsList(), v); }, nullptr},
      {"RZ27-MK2 type 0", kModelRz27Mk2, 0, kAuto, &s.mk2Type, "0", 2,
       [](int32_t v) { return Entry(Mk2TypeList(), v, 1); }, nullptr},
      {"RZ27-MK2 type 1", kModelRz27Mk2, 0, kAuto, &s.mk2Type, "1", 1,
       [](int32_t v) { return Entry(Mk2TypeList(), v, 1); }, nullptr},
      {"sequence 2", kModelRz12, 0, kAuto, &s.lineSequence, "2", 0,
       [](int32_t v) { return Entry(survey::SequenceList(), v); }, nullptr},
      {"direction East", kModelRz12, 0, kAuto, &s.lineDirection, "3", 3,
       [](int32_t v) { return Entry(survey::DirectionList(), v); }, nullptr},
      {"direction 4", kModelRz12, 0, kAuto, &s.lineDirection, "4", 1,
       [](int32_t v) { return Entry(survey::DirectionList(), v); }, nullptr},
      {"soft marker 2", kModelRz27Mk2, 0, kAuto, &s.softMarker, "2", 0,
       [](int32_t v) { return Entry(SoftMarkerList(true, 1), v); }, nullptr},
      {"marker port COM12", kModelRz27Mk2, 0, kAuto, &s.markerPort, "11", 11,
       [](int32_t v) { return Entry(MarkerPortList(), v); }, nullptr},
      {"marker port 12", kModelRz27Mk2, 0, kAuto, &s.markerPort, "12", 0,
       [](int32_t v) { return Entry(MarkerPortList(), v); }, nullptr},
  };
  constexpr int32_t kMark = 987654;  // finds the setting's line in the file
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.model, c.zol);
    // The survey mode is set before the mark, so the saved file holds the row's mode; in the
    // survey-mode rows the mark replaces it. The mark must appear on no other line, so the find
    // hits the setting's own line.
    s.surveyMode = c.mode;
    *c.field = kMark;
    LoadSaveSettings(1);
    std::vector<std::string> lines = SplitCrLf(ReadBytes(path_));
    const auto at = std::find(lines.begin(), lines.end(), std::to_string(kMark));
    ASSERT_NE(at, lines.end());
    *at = c.stored;
    const std::string bytes = JoinCrLf(lines);
    WriteBytes(path_, bytes);

    // Fresh settings, so the loaded value can only come from the edited line.
    FreshSettings();
    LoadSaveSettings(0);
    EXPECT_EQ(*c.field, c.loaded);
    EXPECT_EQ(ReadBytes(path_), bytes);  // the file stays as it is until the next save
    if (c.shown) {
      // An entry of 0 or more means the setup list can show the loaded value.
      EXPECT_GE(c.shown(*c.field), 0);
    }
    if (c.run) c.run();
  }
}

// ---- Files that cannot be opened or written --------------------------------------------------

TEST_F(SettingsFileTest, FileThatCannotBeOpenedIsLeftAlone) {
  Build(kModelRz12);
  // A load that cannot open the file neither replaces it nor loads from it. gpsPort keeps 7 and
  // audio keeps its start value 1, with the saved file's 0 unread.
  const std::string saved = NonDefaultFile();

  // Injected: the open fails with a sharing violation.
  SurveySettings.gpsPort = 7;
  plat::test::FailCreateFile("*RZ12.INI", ERROR_SHARING_VIOLATION, 1);
  LoadSaveSettings(0);
  EXPECT_EQ(ReadBytes(path_), saved);
  EXPECT_EQ(SurveySettings.gpsPort, 7);
  EXPECT_EQ(SurveySettings.audio, 1);

  // Real: another open holds the file exclusively.
  HANDLE held = CreateFileW(L"Storage\\VLQINI\\RZ12.INI", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The load runs while the exclusive handle is still open.
  LoadSaveSettings(0);
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(path_), saved);
  EXPECT_EQ(SurveySettings.gpsPort, 7);
}

// A save that fails at any point leaves the old file as it was. First the .tmp cannot be created;
// then writes fail after 100 bytes, and the partial .tmp must be removed.
TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFileWhole) {
  Build(kModelRz12);
  const std::string saved = NonDefaultFile();
  SurveySettings.gpsPort = 7;

  plat::test::FailCreateFile("*RZ12.INI.tmp", ERROR_ACCESS_DENIED, 1);
  LoadSaveSettings(1);
  EXPECT_EQ(ReadBytes(path_), saved);

  plat::test::FailWritesAfter(100);  // disk full in the middle of the file
  LoadSaveSettings(1);
  EXPECT_EQ(ReadBytes(path_), saved);
  EXPECT_FALSE(Exists(std::string(path_) + ".tmp"));
  EXPECT_EQ(SurveySettings.gpsPort, 7);

  plat::test::ClearFaults();
  LoadSaveSettings(1);  // once the faults are gone the save lands
  EXPECT_EQ(SplitCrLf(ReadBytes(path_))[kLineGpsPort], "7");
}

// A plain file named VLQINI stands where the folder should be, so neither the load nor the save
// can make the folder. Both leave that file's bytes and the value in memory alone.
TEST_F(SettingsFileTest, UnwritableFolderLeavesTheValuesInMemory) {
  Build(kModelRz12);
  WriteBytes("Storage/VLQINI", "not a folder");
  SurveySettings.gpsPort = 7;
  LoadSaveSettings(0);
  LoadSaveSettings(1);
  EXPECT_EQ(SurveySettings.gpsPort, 7);
  EXPECT_EQ(ReadBytes("Storage/VLQINI"), "not a folder");
}

// A folder where the file should be: the values stay in memory, no save replaces it, and the load
// says so once on standard error, naming the file as the program and this machine know it.
TEST_F(SettingsFileTest, FolderInTheFilesPlaceIsSaidOnce) {
  Build(kModelRz12);
  // A folder at the file's own path.
  std::filesystem::create_directories(LinuxPath(path_));
  SurveySettings.gpsPort = 7;
  testing::internal::CaptureStderr();
  LoadSaveSettings(0);
  // The second load must not repeat the message.
  LoadSaveSettings(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "settings: Storage\\VLQINI\\RZ12.INI (on this machine " + LinuxPath(path_) +
                ") is a folder; the settings of this run will not be saved\n");
  // The save must not remove the folder to write its file.
  LoadSaveSettings(1);
  EXPECT_TRUE(std::filesystem::is_directory(LinuxPath(path_)));
  EXPECT_EQ(SurveySettings.gpsPort, 7);
}

// ---- The line reader -------------------------------------------------------------------------

// The same lines from the file (read in blocks: the bytes run past the first) and from memory.
TEST_F(SettingsFileTest, ReadLineSplitsLinesWithinItsBuffer) {
  Build(kModelRz12);
  // The 300 x's make a line longer than the reader keeps, and it comes back cut to 255.
  const std::string bytes = "ab\r\n\ncd\n" + std::string(300, 'x') + "\r\n" + std::string(255, 'y') +
                            "\r\n" + "last\r";
  ASSERT_GT(bytes.size(), 512u);
  WriteBytes("Storage/lines.txt", bytes);
  HANDLE f = CreateFileW(L"Storage\\lines.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // SettingsBytes reads either from a handle in blocks or from a memory span, and both must give
  // the same lines.
  SettingsBytes fromFile(f);
  SettingsBytes fromMemory(bytes.data(), bytes.size());
  // The final "last\r" without a line feed still gives a line, with its CR dropped.
  const std::string expected[] = {"ab", "", "c", std::string(255, 'x'), std::string(255, 'y'), "last"};
  for (SettingsBytes* in : {&fromFile, &fromMemory}) {
    SCOPED_TRACE(in == &fromFile ? "file" : "memory");
    // Room past kSettingsLineMax, filled with #, so any write beyond the limit shows.
    char buf[kSettingsLineMax + 16];
    memset(buf, '#', sizeof buf);
    for (const std::string& e : expected) {
      // ReadLine returns the line's length without its terminator, and -1 once the bytes are used
      // up.
      EXPECT_EQ(ReadLine(*in, buf), static_cast<int>(e.size()));
      EXPECT_EQ(std::string(buf), e);
    }
    EXPECT_EQ(ReadLine(*in, buf), -1);
    EXPECT_EQ(buf[kSettingsLineMax], '#');  // nothing past the buffer
  }
  CloseHandle(f);
}

// ---- Pixels per unit -------------------------------------------------------------------------

TEST(PixelsPerUnitTest, EmptyOrOverflowingRangeKeepsTheFactorInForce) {
  // 9.0 stands for the factor in force. The result is height / (max - min) when that is finite,
  // otherwise 9.0. 200 / 1e-45 overflows to infinity, so 9.0 is kept. In -FLT_MAX..FLT_MAX the
  // range itself overflows to infinity, and 200 over it gives a finite 0.
  const struct {
    int32_t height;
    float min, max, expected;
  } cases[] = {
      {200, 0.0f, 500.0f, 0.4f},
      {200, -25.0f, 25.0f, 4.0f},
      {200, 5.0f, 5.0f, 9.0f},            // empty range
      {200, 0.0f, 1e-45f, 9.0f},          // quotient not finite
      {200, -FLT_MAX, FLT_MAX, 0.0f},     // range overflows: factor 0, still finite
      {200, 500.0f, 0.0f, -0.4f},         // reversed range: a defined negative factor
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelsPerUnit(9.0f, c.height, c.min, c.max), c.expected) << c.min << " " << c.max;
  }
}

}  // namespace
}  // namespace handheld
