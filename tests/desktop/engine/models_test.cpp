// The model rows: each model finds its own row, the build's record length follows it, and every
// column holds the model's value.
#include "desktop/engine/models.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/engine/decoders.h"
#include "desktop_test_support.h"

namespace desktop {
namespace {

TEST(ModelRows, EachModelFindsItsOwnRowAndItsRecordLength) {
  const struct {
    int32_t model;
    const char* settingsFile;
    const char* extension;
    int32_t recordLength;
    bool headerRecord;
  } cases[] = {
      {kModelRz56, "RZ56XP.INI", "", 24, false},      {kModelRz56Mk2, "RZ56MK2XP.INI", ".R56", 24, true},
      {kModelRz12, "RZ12XP.INI", ".R12", 24, true},    {kModelRz27B, "RZ27BXP.INI", ".P27", 24, true},
      {kModelRz27Dd, "RZ27DXP.INI", ".Q27", 24, true}, {kModelRz27, "RZ27XP.INI", ".R27", 24, true},
      {kModelRz45, "RZ45XP.INI", ".R45", 24, true},    {kModelRz89, "RZ89XP.INI", "", 24, false},
      {kModelZol12, "CE12XP.INI", ".Z12", 24, false},  {kModelRz27Mk2, "RZ27MK2XP.INI", ".N27", 26, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    test::UseBuild(c.model);
    const ModelRow& row = ThisModel();
    EXPECT_EQ(row.model, c.model);
    EXPECT_STREQ(row.settingsFile, c.settingsFile);
    EXPECT_STREQ(row.extension, c.extension);
    EXPECT_EQ(BuildConfig.recordLength, c.recordLength);
    EXPECT_EQ(row.header != HeaderLayout::kNone, c.headerRecord);
    // Only the RZ45's meter status byte holds its separation in place of the dipole and gain bits.
    EXPECT_EQ(row.statusDipoleBits, c.model != kModelRz45);
    // The save dialog's default extension is the file extension without its dot.
    EXPECT_EQ(row.defaultExtension == nullptr ? std::string() : "." + std::string(row.defaultExtension),
              std::string(c.extension));
  }
  ResetEngineState();
}

// A model outside the line gets a row of its own, never another model's: it names no file,
// header, splash or dialog, starts no reader or timer, and its frames decode to nothing.
TEST(ModelRows, AnUnknownModelGetsARowThatDoesNothing) {
  for (int32_t model : {kModelFirst - 1, kModelLast + 1, 100}) {
    SCOPED_TRACE(model);
    EXPECT_FALSE(KnownModel(model));
    test::UseBuild(model);
    const ModelRow& row = ThisModel();
    EXPECT_EQ(row.model, kModelUnknown);
    EXPECT_STREQ(row.settingsFile, "");
    EXPECT_EQ(row.header, HeaderLayout::kNone);
    EXPECT_EQ(row.splash, nullptr);
    EXPECT_EQ(row.profilesDialog, nullptr);
    EXPECT_EQ(row.reader, RunReader::kNone);
    EXPECT_EQ(row.watchdog, WatchdogKind::kNone);
    EXPECT_EQ(row.channelGroups, ChannelGroups{});
    // An RZ12 frame (vertical, range code 0) is no reading of this model's.
    const unsigned char record[kMeterRecordBytes] = {'T', 32, '-', '1', '0', '0', '0', '-', '2', '0', '0', '0'};
    int32_t valid[8] = {};
    float values[8] = {};
    float value1 = -1.0f, value2 = -1.0f;
    char dipole = '?', marker = '?';
    int16_t range = -1;
    int32_t frameKind = -1;
    DecodeMeterRecord(record, valid, values, value1, value2, dipole, range, marker, frameKind);
    EXPECT_EQ(value1, 0.0f);
    EXPECT_EQ(value2, 0.0f);
    EXPECT_EQ(dipole, '?');
    EXPECT_EQ(range, -1);
    for (int32_t v : valid) EXPECT_EQ(v, 0);
  }
  ResetEngineState();
}

// The texts each model's row gives its files and screens, and its frame facts. A null cell is a
// text the model has none of. The builds that borrow another's screens have these of their own:
// the RZ56 shows the RZ56-MK2's splash beside its own port label, the RZ89 and ZOL12 their own
// titles and port labels, and the ZOL12 no splash.
void ExpectText(const char* actual, const char* expected, const char* column) {
  EXPECT_EQ(actual == nullptr ? std::string("(none)") : std::string(actual),
            expected == nullptr ? std::string("(none)") : std::string(expected))
      << column;
}

TEST(ModelRows, HoldEachModelsTextsAndFrames) {
  const struct {
    int32_t model;
    const char* headerTag;
    const char* headerTagAlt;
    const char* filterText;
    const char* filterPattern;
    const char* windowTitle;
    const char* screenTitle;
    const char* splash;
    const char* portLabel;
    const char* surveySetup;
    const char* systemSetup;
    const char* profiles;
    const char* scale;
    const char* display;
    float framePeriodMs;
  } cases[] = {
      {kModelRz56, nullptr, nullptr, "RZ56MK2 Files (*.R56)", "*.R56", "RZ56xp", "RZ56xp", "SPLASH56MK2",
       "RZ56 Port:", nullptr, nullptr, "DISPLAYSETUP12", "READINGSCALE12", "DISPLAYSETUP", 91.0f},
      {kModelRz56Mk2, "RZ56MK2 W106", "RZ56HP2 W106", "RZ56MK2 Files (*.R56)", "*.R56", "RZ56MK2xp", "RZ56MK2xp",
       "SPLASH56MK2", "RZ56-MK2 Port:", "SURVEYSETUP", "SYSTEM", "DISPLAYSETUP", "READINGSCALE", "DISPLAYSETUP", 91.0f},
      {kModelRz12, "RZ12    W106", nullptr, "RZ12 Files (*.R12)", "*.R12", "RZ12xp", "RZ12xp", "SPLASH12",
       "RZ12 Port:", "SURVEYSETUP12", "SYSTEM12", "DISPLAYSETUP12", "READINGSCALE12", "DISPLAYSETUP12", 91.0f},
      {kModelRz27B, "RZ27B   W106", nullptr, "RZ27B Files (*.P27)", "*.P27", "RZ27Bxp", "RZ27Bxp", "SPLASH27B",
       "RZ27B Port:", "SURVEYSETUP27B", "SYSTEM27", "DISPLAYSETUP12", "READINGSCALE12", "DISPLAYSETUP12", 91.0f},
      {kModelRz27Dd, "RZ27D   W106", nullptr, "RZ27DD Files (*.Q27)", "*.Q27", "RZ27DDxp", "RZ27DDxp", "SPLASH27DD",
       "RZ27-DD Port:", "SURVEYSETUP27DD", "SYSTEM27", "DISPLAYSETUP12", "READINGSCALE12", "DISPLAYSETUP12", 91.0f},
      {kModelRz27, "RZ27S   W106", nullptr, "RZ27 Files (*.R27)", "*.R27", "RZ27xp", "RZ27xp", "SPLASH27",
       "RZ27 Port:", "SURVEYSETUP27", "SYSTEM27", "DISPLAYSETUP12", "READINGSCALE12", "DISPLAYSETUP12", 91.0f},
      {kModelRz45, "RZ45    W106", nullptr, "RZ45 Files (*.R45)", "*.R45", "RZ45-3xp", "RZ45-3xp", "SPLASH45",
       "RZ45-3 Port:", "SURVEYSETUP45", "SYSTEM27", "DISPLAYSETUP45", "READINGSCALE45", "DISPLAYSETUP45", 91.0f},
      {kModelRz89, nullptr, nullptr, "RZ56MK2 Files (*.R56)", "*.R56", "RZ89xp", "RZ89xp", "SPLASH27MK2",
       "RZ89 Port:", nullptr, nullptr, "DISPLAYSETUP12", "READINGSCALE12", "DISPLAYSETUP12", 91.0f},
      {kModelZol12, nullptr, nullptr, "ZOL12 Files (*.Z12)", "*.Z12", "ZOL12xp", "ZOL12xp", nullptr, "ZOL12 Port:",
       nullptr, nullptr, "DISPLAYSETUP12", "READINGSCALE12", "DISPLAYSETUP12", 91.0f},
      {kModelRz27Mk2, "RZ27MK2 W106", nullptr, "RZ27MK2 Files (*.N27)", "*.N27", "RZ27MK2xp", "RZ27-MK2xp",
       "SPLASH27MK2", "RZ27-MK2 Port:", "SURVEYSETUP27B", "SYSTEM27MK2", "DISPLAYSETUP27MK2", "READINGSCALE12",
       "DISPLAYSETUP27MK2", 47.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const ModelRow& row = ModelRowOf(c.model);
    ExpectText(row.headerTag, c.headerTag, "headerTag");
    ExpectText(row.headerTagAlt, c.headerTagAlt, "headerTagAlt");
    ExpectText(row.filterText, c.filterText, "filterText");
    ExpectText(row.filterPattern, c.filterPattern, "filterPattern");
    ExpectText(row.windowTitle, c.windowTitle, "windowTitle");
    ExpectText(row.screenTitle, c.screenTitle, "screenTitle");
    ExpectText(row.splash, c.splash, "splash");
    ExpectText(row.portLabel, c.portLabel, "portLabel");
    ExpectText(row.surveySetupDialog, c.surveySetup, "surveySetupDialog");
    ExpectText(row.systemSetupDialog, c.systemSetup, "systemSetupDialog");
    ExpectText(row.profilesDialog, c.profiles, "profilesDialog");
    ExpectText(row.scaleDialog, c.scale, "scaleDialog");
    ExpectText(row.displayDialog, c.display, "displayDialog");
    EXPECT_EQ(row.framePeriodMs, c.framePeriodMs);
    // The RZ56 builds request their readings and plot millivolts on one scale, ticking channel 2
    // when none is left; the RZ27-MK2 has a calibration, settings lines and frames of its own;
    // the ZOL12 sends a frame about every second.
    const bool rz56 = c.model == kModelRz56 || c.model == kModelRz56Mk2;
    EXPECT_EQ(row.requestsReadings, rz56);
    EXPECT_EQ(row.oneMillivoltScale, rz56);
    EXPECT_EQ(row.keptChannel, rz56 ? 2 : 0);
    EXPECT_EQ(row.calibrates, c.model == kModelRz27Mk2);
    EXPECT_EQ(row.mk2SettingsLines, c.model == kModelRz27Mk2);
    EXPECT_EQ(row.rz27Mk2Frames, c.model == kModelRz27Mk2);
    EXPECT_EQ(row.oneSecondFrames, c.model == kModelZol12);
  }
}

// The instrument line and the display dialogs: the port's baud rate, the channels the display
// options hold, what their list 1200 offers and stores, and whether the readings scale edits
// scale 2.
TEST(ModelRows, HoldEachModelsBaudAndDisplayDialogs) {
  using enum DisplayChoice;
  const struct {
    int32_t model;
    DWORD baud;
    int32_t displayChannels;
    DisplayChoice displayChoice;
    bool scale2;
  } cases[] = {
      // The plain RZ56 plots nothing: it shows the grid list but stores nothing from it.
      {kModelRz56, CBR_9600, 4, kShownOnly, false},
      {kModelRz56Mk2, CBR_9600, 4, kAmplitude, false},
      {kModelRz12, CBR_9600, 4, kGridLines, true},
      {kModelRz27B, CBR_9600, 4, kGridLines, true},
      {kModelRz27Dd, CBR_9600, 4, kGridLines, true},
      {kModelRz27, CBR_9600, 4, kGridLines, true},
      // The RZ45-3's templates have neither list 1200 nor scale 2: its grid is on scale 1.
      {kModelRz45, CBR_9600, 6, kScale1Grid, false},
      {kModelRz89, CBR_9600, 4, kGridLines, true},
      {kModelZol12, CBR_9600, 4, kGridLines, true},
      {kModelRz27Mk2, CBR_19200, 8, kGridLines, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const ModelRow& row = ModelRowOf(c.model);
    EXPECT_EQ(row.baud, c.baud);
    EXPECT_EQ(row.displayChannels, c.displayChannels);
    EXPECT_EQ(row.displayChoice, c.displayChoice);
    EXPECT_EQ(row.scale2, c.scale2);
  }
}

// The setup dialogs' lists: the survey setup's component and dipole lists and whether its OK
// stores them, the system setup's type list, and the marker inputs (hard port and soft keys).
TEST(ModelRows, HoldEachModelsSetupLists) {
  using C = ComponentChoice;
  using D = DipoleChoice;
  using T = TypeChoice;
  const struct {
    int32_t model;
    ComponentChoice components;
    DipoleChoice dipoles;
    bool storesComponent;
    bool storesDipole;
    TypeChoice types;
    bool markers;
  } cases[] = {
      {kModelRz56, C::kNone, D::kNone, true, true, T::kNone, false},
      // No component or dipole list on the RZ56-MK2's template: its OK stores 0 for both.
      {kModelRz56Mk2, C::kNone, D::kNone, true, true, T::kRz56, false},
      {kModelRz12, C::kRz12, D::kVerticalHorizontal, true, true, T::kRz12, false},
      {kModelRz27B, C::kNone, D::kVerticalHorizontal, false, true, T::kNone, false},
      {kModelRz27Dd, C::kShortOrLong, D::kNone, true, false, T::kNone, false},
      {kModelRz27, C::kShortOrLong, D::kVerticalHorizontal, true, true, T::kNone, false},
      {kModelRz45, C::kNone, D::kSeparations, false, true, T::kNone, false},
      {kModelRz89, C::kNone, D::kNone, true, true, T::kNone, false},
      {kModelZol12, C::kNone, D::kNone, false, false, T::kNone, false},
      // The RZ27B's template, without a component list: OK stores component 0.
      {kModelRz27Mk2, C::kNone, D::kVerticalHorizontal, true, true, T::kMk2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const ModelRow& row = ModelRowOf(c.model);
    EXPECT_EQ(row.components, c.components);
    EXPECT_EQ(row.dipoles, c.dipoles);
    EXPECT_EQ(row.storesComponent, c.storesComponent);
    EXPECT_EQ(row.storesDipole, c.storesDipole);
    EXPECT_EQ(row.types, c.types);
    EXPECT_EQ(row.markers, c.markers);
  }
}

// The plot's scale of each channel (0 none, 1 scale 1, 2 scale 2), whether Manual averages the
// samples of a reading, and the one model with a monitoring variant.
TEST(ModelRows, HoldEachModelsPlotGroupsAveragingAndVariant) {
  const struct {
    int32_t model;
    ChannelGroups channelGroups;
    bool averaging;
    bool monitorVariant;
  } cases[] = {
      // The RZ56 builds' strip chart has rules of its own; their rows keep six channels on scale 1.
      {kModelRz56, {1, 1, 1, 1, 1, 1, 0, 0}, true, false},
      {kModelRz56Mk2, {1, 1, 1, 1, 1, 1, 0, 0}, true, false},
      {kModelRz12, {1, 1, 2, 2, 0, 0, 0, 0}, true, false},
      {kModelRz27B, {1, 1, 2, 2, 0, 0, 0, 0}, true, false},
      {kModelRz27Dd, {1, 1, 2, 2, 0, 0, 0, 0}, true, false},
      {kModelRz27, {1, 1, 2, 2, 0, 0, 0, 0}, true, false},
      {kModelRz45, {1, 1, 1, 1, 1, 1, 0, 0}, true, false},
      {kModelRz89, {1, 1, 1, 1, 1, 1, 0, 0}, true, false},
      // The ZOL12's frame has no status byte: no trigger and so no averaged series.
      {kModelZol12, {1, 0, 2, 0, 0, 0, 0, 0}, false, false},
      {kModelRz27Mk2, {1, 1, 2, 2, 1, 1, 2, 2}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const ModelRow& row = ModelRowOf(c.model);
    EXPECT_EQ(row.channelGroups, c.channelGroups);
    EXPECT_EQ(row.averaging, c.averaging);
    EXPECT_EQ(row.monitorVariant, c.monitorVariant);
  }
}

// The data file's and the settings' facts: the header record's layout, the start values of the
// component and dipole, and the RZ56 builds' null records per group and their QC columns.
TEST(ModelRows, HoldEachModelsHeaderAndStartValues) {
  using enum HeaderLayout;
  const struct {
    int32_t model;
    HeaderLayout header;
    int32_t component;
    int32_t dipole;
    int32_t nullChannels;
    bool qcInHeaderNulls;
  } cases[] = {
      {kModelRz56, kNone, 0, 0, 2, false},
      {kModelRz56Mk2, kRz56, 0, 0, 4, true},
      {kModelRz12, kMeter, 0, 0, 0, false},
      {kModelRz27B, kMeter, 0, 0, 0, false},
      {kModelRz27Dd, kMeter, 2, 2, 0, false},
      {kModelRz27, kMeter, 2, 0, 0, false},
      {kModelRz45, kMeter, 2, 0, 0, false},
      {kModelRz89, kNone, 0, 0, 0, false},
      {kModelZol12, kNone, 0, 0, 0, false},
      {kModelRz27Mk2, kMk2, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const ModelRow& row = ModelRowOf(c.model);
    EXPECT_EQ(row.header, c.header);
    EXPECT_EQ(row.component, c.component);
    EXPECT_EQ(row.dipole, c.dipole);
    EXPECT_EQ(row.nullChannels, c.nullChannels);
    EXPECT_EQ(row.qcInHeaderNulls, c.qcInHeaderNulls);
  }
}

std::vector<std::string> CaptionsOf(const ModelRow& row) {
  std::vector<std::string> texts;
  for (int i = 0; row.captions != nullptr && i < 5 && row.captions[i] != nullptr; ++i) {
    texts.emplace_back(row.captions[i]);
  }
  return texts;
}

// The start screen's summary rows, the logging window's shape, mode field and number captions,
// what a run start starts and what timer 1 checks.
TEST(ModelRows, HoldEachModelsLoggingWindowAndRunStart) {
  const std::vector<std::string> meter = {"Conductivity", "Inphase", "Dipole", "Gain"};
  const struct {
    int32_t model;
    SummaryKind summary;
    LoggingKind logging;
    ModeField modeField;
    std::vector<std::string> captions;
    RunReader reader;
    WatchdogKind watchdog;
  } cases[] = {
      // The plain RZ56 opens the logging window and starts no reader and no timer.
      {kModelRz56, SummaryKind::kNone, LoggingKind::kPartial, ModeField::kNone, {}, RunReader::kNone,
       WatchdogKind::kNone},
      {kModelRz56Mk2, SummaryKind::kRz56, LoggingKind::kRz56Mk2, ModeField::kNone,
       {"Ch1 [mV]", "Ch2 [mV]", "Ch3 [mV]", "Ch4 [mV]"}, RunReader::kRz56Mk2, WatchdogKind::kRz56Mk2},
      {kModelRz12, SummaryKind::kRz12, LoggingKind::kMeter, ModeField::kDipole, meter, RunReader::kMeter,
       WatchdogKind::kMeter},
      {kModelRz27B, SummaryKind::kRz27, LoggingKind::kMeter, ModeField::kDipole, meter, RunReader::kMeter,
       WatchdogKind::kMeter},
      {kModelRz27Dd, SummaryKind::kRz27, LoggingKind::kMeter, ModeField::kComponent,
       {"Vertical", "Horizontal", "Component", "Gain"}, RunReader::kMeter, WatchdogKind::kMeter},
      {kModelRz27, SummaryKind::kRz27, LoggingKind::kMeter, ModeField::kDipole, meter, RunReader::kProbed,
       WatchdogKind::kMeter},
      {kModelRz45, SummaryKind::kRz45, LoggingKind::kRz45, ModeField::kRz45,
       {"Conductivity", "Separation", "Dipole", "Gain"}, RunReader::kMeter, WatchdogKind::kMeter},
      // The RZ89 runs the meter reader on the 300 ms timer, which checks nothing for it.
      {kModelRz89, SummaryKind::kNone, LoggingKind::kPartial, ModeField::kNone, {}, RunReader::kMeter,
       WatchdogKind::kNone},
      {kModelZol12, SummaryKind::kNone, LoggingKind::kPartial, ModeField::kNone, {}, RunReader::kZol12,
       WatchdogKind::kNone},
      {kModelRz27Mk2, SummaryKind::kMk2, LoggingKind::kMk2, ModeField::kDipole,
       {"Cond 1 m", "Inph 1 m", "Cond 0.5 m", "Inph 0.5 m", "Dipole"}, RunReader::kMk2, WatchdogKind::kMeter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const ModelRow& row = ModelRowOf(c.model);
    EXPECT_EQ(row.summary, c.summary);
    EXPECT_EQ(row.logging, c.logging);
    EXPECT_EQ(row.modeField, c.modeField);
    EXPECT_EQ(CaptionsOf(row), c.captions);
    EXPECT_EQ(row.reader, c.reader);
    EXPECT_EQ(row.watchdog, c.watchdog);
  }
}

// The meter reading's value row: its four cells, whether the row is filled white first, and
// whether a Manual average sums the frame's second field.
TEST(ModelRows, HoldEachModelsMeterValueRow) {
  using enum ValueCell;
  const ValueCells none = {};
  const struct {
    int32_t model;
    ValueCells valueCells;
    bool clearValueRow;
    bool averageSecondField;
  } cases[] = {
      // The models with handlers of their own show nothing here.
      {kModelRz56, none, false, true},
      {kModelRz56Mk2, none, false, true},
      {kModelRz12, {kValue1IfBoth, kValue2, kDipole, kRange}, false, true},
      {kModelRz27B, {kValue1, kValue2, kDipole, kRangePair}, false, true},
      {kModelRz27Dd, {kValue1, kValue2, kFrameKind, kRange}, false, true},
      {kModelRz27, {kValue1IfConductive, kValue2IfInphase, kDipole, kRange}, true, false},
      {kModelRz45, {kValue1, kValue2, kDipole, kRange}, true, true},
      {kModelRz89, none, false, true},
      {kModelZol12, none, false, true},
      {kModelRz27Mk2, none, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const ModelRow& row = ModelRowOf(c.model);
    EXPECT_EQ(row.valueCells, c.valueCells);
    EXPECT_EQ(row.clearValueRow, c.clearValueRow);
    EXPECT_EQ(row.averageSecondField, c.averageSecondField);
  }
}

}  // namespace
}  // namespace desktop
