// Settings that index a list, read from a hand-edited file: a value the list holds loads as stored
// and one it does not hold as the build's start value, so the setup dialogs and the start screen
// show what a run does.
#include <gtest/gtest.h>
#include <plat/testing.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/setup_fields.h"
#include "desktop/engine/models.h"
#include "desktop/engine/plot_traces.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "desktop/engine/timing.h"
#include "desktop/ui/setup_rules.h"
#include "desktop/ui/start_screen.h"
#include "desktop_test_support.h"

namespace desktop {
namespace {

using survey::TextList;

// The entry a setup list shows for a value (its first entry standing for `first`); -1 for none.
int Entry(const TextList& list, int32_t value, int32_t first = 0) {
  const int at = survey::ListPosition(value, first);
  return at >= 0 && at < list.count ? at : -1;
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
}

class ListSettingsTest : public test::EngineTest {
 protected:
  // The build as the main window's creation starts it, from a fresh root.
  static void StartUp(int32_t model) {
    test::UseBuild(model);
    test::UseDesktopRoot();
    ComputeSampleDivisor();
    SetDefaultSettings();
  }
  static std::string File() { return std::string("C/RZ12/") + ThisModel().settingsFile; }
  static void WriteFile(const std::string& bytes) {
    std::ofstream(std::string(plat::DriveRoot()) + "/" + File(), std::ios::binary) << bytes;
  }
};

TEST_F(ListSettingsTest, ValuesOutsideTheirListsLoadTheStartValues) {
  using Shown = std::function<int(int32_t)>;
  SurveySettingsData& s = SurveySettings;
  auto model = [] { return BuildConfig.modelIndex; };
  // The entry of a list that is the same on every model.
  auto in = [](TextList (*list)(), int32_t first = 0) {
    return Shown([list, first](int32_t v) { return Entry(list(), v, first); });
  };
  const Shown component = [&](int32_t v) {
    const int at = ComponentIndexOf(model(), s.surveyMode, v);
    return at >= 0 && at < ComponentList(model(), s.surveyMode).count ? at : -1;
  };
  const Shown dipole = [&](int32_t v) { return Entry(DipoleList(model(), s.surveyMode), v); };
  const Shown type = [&](int32_t v) { return Entry(TypeList(model()), v, ThisModel().types == TypeChoice::kMk2); };
  const Shown pauseKey = [&](int32_t v) { return Entry(PauseKeyList(model()), v); };
  constexpr int32_t kAuto = 0, kManual = 2;
  const struct {
    const char* name;
    int32_t model;
    int32_t mode;  // the survey mode stored beside the value
    int32_t* field;
    const char* stored;
    int32_t loaded;
    Shown shown;
    int32_t perStation;  // readings per station of a run, 0: not looked at
  } cases[] = {
      {"RZ45-3 dipole 7 in Manual", kModelRz45, kManual, &s.dipole, "7", 0, dipole, 1},
      {"RZ45-3 last reading count", kModelRz45, kManual, &s.dipole, "5", 5, dipole, 6},
      {"RZ45-3 dipole -1", kModelRz45, kAuto, &s.dipole, "-1", 0, dipole, 1},
      {"RZ12 dipole Both in Auto", kModelRz12, kAuto, &s.dipole, "2", 0, dipole, 0},
      {"RZ12 dipole Both in Manual", kModelRz12, kManual, &s.dipole, "2", 2, dipole, 2},
      {"RZ27-DD dipole 3", kModelRz27Dd, kAuto, &s.dipole, "3", 2, nullptr, 0},
      {"RZ27 component Both in Auto", kModelRz27, kAuto, &s.component, "0", 2, component, 0},
      {"RZ27 component Both in Manual", kModelRz27, kManual, &s.component, "0", 0, component, 2},
      {"RZ12 component Conductivity", kModelRz12, kAuto, &s.component, "2", 0, component, 0},
      {"RZ45-3 grid 1", kModelRz45, kAuto, &s.gridScale, "1", 0, nullptr, 0},
      {"RZ12 grid 1", kModelRz12, kAuto, &s.gridScale, "1", 1, nullptr, 0},
      {"survey mode 3", kModelRz12, kAuto, &s.surveyMode, "3", kAuto, in(SurveyModeList), 0},
      {"RZ56-MK2 type N.C.C.", kModelRz56Mk2, kAuto, &s.rz56Type, "3", 3, nullptr, 0},
      {"RZ56-MK2 type 4", kModelRz56Mk2, kAuto, &s.rz56Type, "4", 0, type, 0},
      {"sensor size 3", kModelRz56Mk2, kAuto, &s.rz56SensorSize, "3", 0, in(SensorSizeList), 0},
      {"RZ12 type 2", kModelRz12, kAuto, &s.rz12Type, "2", 0, type, 0},
      {"RZ27-MK2 type 3", kModelRz27Mk2, kAuto, &s.mk2Type, "3", 2, type, 0},
      {"US Survey Feet", kModelRz12, kAuto, &s.displayUnits, "2", 2, in(UnitsList), 0},
      {"units 3", kModelRz12, kAuto, &s.displayUnits, "3", 0, in(UnitsList), 0},
      {"instrument port 12", kModelRz12, kAuto, &s.instrumentPort, "12", 0, in(survey::ComPortList), 0},
      {"audio 2", kModelRz12, kAuto, &s.audio, "2", 1, in(survey::AudioList), 0},
      {"pause key 4", kModelRz12, kAuto, &s.pauseKey, "4", 0, pauseKey, 0},
      {"channel shown -1", kModelRz12, kAuto, &s.traceVisible[2], "-1", 1, nullptr, 0},
      {"width 9", kModelRz12, kAuto, &s.traceThickness[5], "9", 1, in(survey::WidthList, 1), 0},
      {"RZ56-MK2 amplitude 2", kModelRz56Mk2, kAuto, &s.rz56ScaleMode, "2", 0, in(survey::OnOffList), 0},
      {"GPS input 2", kModelRz12, kAuto, &s.gpsEnabled, "2", 1, in(survey::OnOffList), 0},
      {"GPS port COM12", kModelRz12, kAuto, &s.gpsPort, "11", 11, in(survey::ComPortList), 0},
      {"GPS port -1", kModelRz12, kAuto, &s.gpsPort, "-1", 3, in(survey::ComPortList), 0},
      {"baud 6", kModelRz12, kAuto, &s.gpsBaudIndex, "6", 1, in(survey::BaudList), 0},
      {"data bits 2", kModelRz12, kAuto, &s.gpsDataBitsIndex, "2", 1, in(survey::DataBitsList), 0},
      {"parity 3", kModelRz12, kAuto, &s.gpsParityIndex, "3", 0, in(survey::ParityList), 0},
      {"stop bits 2", kModelRz12, kAuto, &s.gpsStopBitsIndex, "2", 0, in(survey::StopBitsList), 0},
      {"sequence 2", kModelRz12, kAuto, &s.lineSequence, "2", 0, in(survey::SequenceList), 0},
      {"direction 4", kModelRz12, kAuto, &s.lineDirection, "4", 1, in(survey::DirectionList), 0},
      {"soft marker 2", kModelRz27Mk2, kAuto, &s.softMarker, "2", 1, in(SoftMarkerList), 0},
      {"marker port COM12", kModelRz27Mk2, kAuto, &s.markerPort, "12", 12, in(MarkerPortList), 0},
      {"marker port 13", kModelRz27Mk2, kAuto, &s.markerPort, "13", 1, in(MarkerPortList), 0},
  };
  constexpr int32_t kMark = 987654;  // finds the setting's line in the file
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartUp(c.model);
    s.surveyMode = c.mode;
    *c.field = kMark;
    ASSERT_TRUE(LoadSaveSettings(kSave));
    std::vector<std::string> lines = survey::test::CrLfLines(test::RootFileBytes(File()));
    const auto at = std::find(lines.begin(), lines.end(), std::to_string(kMark));
    ASSERT_NE(at, lines.end());
    *at = c.stored;
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";

    StartUp(c.model);  // the start values again, on a fresh root holding the edited file
    WriteFile(bytes);
    ASSERT_TRUE(LoadSaveSettings(kLoad));
    EXPECT_EQ(test::RootFileBytes(File()), bytes);  // the file stays as it is until the next save
    EXPECT_EQ(*c.field, c.loaded);
    if (c.shown) {
      EXPECT_GE(c.shown(*c.field), 0);
    }
    // The start screen names every choice it shows.
    const SettingsSummaryTexts summary = SummarizeSettings(s, ThisModel());
    for (const SummaryLine* row : {&summary.left[0], &summary.right[0], &summary.right[1], &summary.right[5]}) {
      EXPECT_FALSE(IsNumber(row->value)) << row->label << " " << row->value;
    }
    if (c.perStation > 0) {
      EXPECT_EQ(PlanTraces(c.model, s, 1).groupsPerStation, c.perStation);
    }
  }
}

}  // namespace
}  // namespace desktop
