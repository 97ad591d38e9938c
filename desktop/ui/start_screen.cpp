/*
 * Turns the settings and build switches into the start screen's texts and menu steps without
 * touching any window. DecodeMainMenu reads a command's button id and, on the start screen, reads
 * the same wParam as a key code through kMenuKeys; it returns the new selection and action for the
 * caller to apply. The title, version and splash helpers read the model's row unless the
 * monitoring variant is on. SummarizeSettings fills two six-row columns: the left one from the
 * survey fields, the right one from the row's summary kind, port label and the GPS and pause
 * settings. Any stored value with no text shows as its number.
 */
#include "desktop/ui/start_screen.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "common/setup_fields.h"
#include "desktop/engine/ports.h"

namespace desktop {
namespace {

// Its keyAction is either a button index 0 to 6 or one of the kKeyAction navigation values.
struct KeyRow {
  WPARAM code;
  int32_t keyAction;
};

// Each letter by its upper-case code and its lower-case character code, as they arrive.
constexpr KeyRow kMenuKeys[] = {
    {9, kKeyActionNext},      {39, kKeyActionNext},     {40, kKeyActionNext}, {37, kKeyActionPrevious},
    {38, kKeyActionPrevious}, {13, kKeyActionPress},    {'L', 0},             {'l', 0},
    {'S', 1},                 {'s', 1},                 {'T', 2},             {'t', 2},
    {'G', 3},                 {'g', 3},                 {'O', 4},             {'o', 4},
    {'P', 5},                 {'p', 5},                 {'X', 6},             {'x', 6},
};

// snprintf cuts any output longer than the 64-byte buffer and always ends it with a terminator.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Sixteen bytes hold any int32 in decimal, sign included.
std::string Number(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// The choice's text, or the number itself outside the choices.
template <std::size_t N>
std::string Choice(const char* const (&texts)[N], int32_t value, int32_t first = 0) {
  // survey::ListPosition turns the stored value into a table position, given the table's first
  // stored value; any position outside the table falls back to the decimal number.
  const int index = survey::ListPosition(value, first);
  if (index >= 0 && index < static_cast<int>(N)) return texts[index];
  return Number(value);
}

// The text shows the number from ComNumberOfSetting, not the raw setting.
std::string ComPort(int32_t port) { return "COM" + std::to_string(ComNumberOfSetting(port)); }

constexpr const char* kModes[] = {"AUTO", "WHEEL", "MANUAL"};
constexpr const char* kDipoles[] = {"Vertical", "Horizontal", "Both"};
constexpr const char* kComponents[] = {"Both", "Inphase", "Conductivity"};
constexpr const char* kRz45Readings[] = {"1 reading",  "2 readings", "3 readings",
                                         "4 readings", "5 readings", "6 readings"};
constexpr const char* kRz45Dipoles[] = {"Vertical-10 m",   "Vertical-20 m",   "Vertical-40 m",
                                        "Horizontal-10 m", "Horizontal-20 m", "Horizontal-40 m"};
// This table has four types, two more than the system dialog's list; the last two are the N.C.C.
// types that NccFlagOf flags.
constexpr const char* kRz56Types[] = {"Standard", "High Power", "Standard N.C.C", "HP N.C.C."};
constexpr const char* kSensorSizes[] = {"1 x 0.5 m", "1 x 1 m", "0.5 x 0.5 m"};
constexpr const char* kRz12Types[] = {"Standard", "Short"};
// The first stored value is 1, passed as Choice's first argument.
constexpr const char* kMk2Types[] = {"RZ27-MK2-1", "RZ27-MK2"};  // from type 1
constexpr const char* kGpsSensor[] = {"Disabled", "Enabled"};
constexpr const char* kPauseKeys[] = {"any key", "<Enter>", "<Space Bar>", "<P>"};

// Rows 1 and 2 of the right column.
void SummarizeInstrument(const SurveySettingsData& s, SummaryKind kind, SummaryLine* rows) {
  // Built once and shared by the three kinds whose second row is the plain dipole.
  const SummaryLine dipole{"Dipole:", Choice(kDipoles, s.dipole)};
  switch (kind) {
    case SummaryKind::kRz56:
      rows[0] = {"RZ56-MK2 Type:", Choice(kRz56Types, s.rz56Type)};
      rows[1] = {"Sensor Size:", Choice(kSensorSizes, s.rz56SensorSize)};
      break;
    case SummaryKind::kRz12:
      rows[0] = {"RZ12 Type:", Choice(kRz12Types, s.rz12Type)};
      rows[1] = dipole;
      break;
    case SummaryKind::kRz27:
      rows[0] = {"Component:", Choice(kComponents, s.component)};
      rows[1] = dipole;
      break;
    case SummaryKind::kRz45:
      // The RZ45 row always reads Conductivity, whatever s.component holds. Its dipole row
      // switches tables with the mode, as the setup dialog's list does.
      rows[0] = {"Component:", "Conductivity"};
      rows[1] = {"Dipole:", s.surveyMode == kModeManual ? Choice(kRz45Readings, s.dipole)
                                                        : Choice(kRz45Dipoles, s.dipole)};
      break;
    case SummaryKind::kMk2:
      rows[0] = {"RZ27-MK2 Type:", Choice(kMk2Types, s.mk2Type, 1)};
      rows[1] = dipole;
      break;
    // Rows 0 and 1 keep empty labels and values, which shows as blank rows.
    case SummaryKind::kNone:
      break;
  }
}

}  // namespace

int32_t MainMenuKeyAction(WPARAM code) {
  // The first matching row wins; each letter appears twice, once for each case.
  for (const KeyRow& row : kMenuKeys) {
    if (row.code == code) return row.keyAction;
  }
  return kKeyActionNone;
}

MainMenuStep DecodeMainMenu(int32_t mode, int32_t selected, WPARAM wParam, bool monitorVariant) {
  MainMenuStep step;
  step.selected = selected;
  // For a command, the low word is the control id, so id 423 gives action 3 (GPS Port Setup). For
  // a key message it can be any number, and the check below drops anything outside 0 to 6.
  int32_t action = static_cast<int32_t>(LOWORD(wParam)) - kMenuButtonIdBase;
  // Key codes count only on the start screen (mode 0); in other modes only button ids act.
  const int32_t keyAction = mode == 0 ? MainMenuKeyAction(wParam) : kKeyActionNone;
  if (keyAction == kKeyActionNext) {
    // Wraps forward: from 6, or from a selection out of range, to 0; otherwise adds one. The
    // action is cleared so moving never presses a button.
    step.selected = selected >= kMenuButtons - 1 || selected < 0 ? 0 : selected + 1;
    step.moved = true;
    action = -1;
  } else if (keyAction == kKeyActionPrevious) {
    // Wraps backward: from 0, or from a selection out of range, to 6.
    step.selected = selected <= 0 || selected >= kMenuButtons ? kMenuButtons - 1 : selected - 1;
    step.moved = true;
    action = -1;
  } else if (keyAction == kKeyActionPress) {
    // Press acts on the current selection; a selection out of range is dropped at the range check.
    action = selected;
  } else if (keyAction != kKeyActionNone) {
    action = keyAction;
  }
  // In the monitoring variant, Survey Setup (1) and Profiles Options (5) do nothing.
  if (monitorVariant && (action == 1 || action == 5)) action = -1;
  // Only 0 to 6 become actions; anything else leaves kNone.
  if (action >= 0 && action < kMenuButtons) step.action = static_cast<MenuAction>(action);
  return step;
}

bool IsMonitorVariant(const BuildSwitches& build) {
  // The variant needs both the model's row flag and the build switch at exactly 1.
  return ModelRowOf(build.modelIndex).monitorVariant && build.monitorVariant == 1;
}

const char* MainWindowTitle(const BuildSwitches& build) {
  return IsMonitorVariant(build) ? "RZ27MK2xp - Monitor" : ModelRowOf(build.modelIndex).windowTitle;
}

const char* StartScreenTitle(const BuildSwitches& build) {
  return IsMonitorVariant(build) ? "RZ27MK2xp" : ModelRowOf(build.modelIndex).screenTitle;
}

const char* VersionText(const BuildSwitches& build) {
  if (IsMonitorVariant(build)) return "V 1.02 Monitor";
  // Any positive gpsSimulator value picks the simulator text.
  return build.gpsSimulator > 0 ? "V 1.06 SYMULATOR" : "V 1.06";
}

const char* SplashName(const BuildSwitches& build) { return ModelRowOf(build.modelIndex).splash; }

// Logging, GPS Monitoring and Exit open no setup template. GPS Port Setup uses one fixed template
// for every model.
const char* MenuDialogTemplate(MenuAction action, const ModelRow& row) {
  switch (action) {
    case MenuAction::kSurveySetup:
      return row.surveySetupDialog;
    case MenuAction::kSystemSetup:
      return row.systemSetupDialog;
    case MenuAction::kGpsPortSetup:
      return "GPSINPUT";
    case MenuAction::kProfilesOptions:
      return row.profilesDialog;
    default:
      return nullptr;
  }
}

SettingsSummaryTexts SummarizeSettings(const SurveySettingsData& s, const ModelRow& row) {
  SettingsSummaryTexts t;
  t.left[0] = {"Survey Mode:", Choice(kModes, s.surveyMode)};
  // The second row depends on the mode: samples in Manual, the rate in Auto, and N/A in Wheel or
  // any other value.
  if (s.surveyMode == kModeManual) {
    t.left[1] = {"Samples/Reading:", Number(s.samplesPerReading)};
  } else if (s.surveyMode == kModeAuto) {
    // A stored interval of 0 or less (or not a number) counts as one reading a second.
    const double interval = s.readingInterval > 0.0f ? s.readingInterval : 1.0;
    // For example, an interval of 0.25 shows as "4.00".
    t.left[1] = {"Readings/second:", Format("%.2f", 1.0 / interval)};
  } else {
    t.left[1] = {"Readings/second:", "N/A"};
  }
  // strnlen bounds the copy by the array size, so a line with no terminator still gives a bounded
  // string.
  t.left[2] = {"Survey Line:", std::string(s.surveyLine, strnlen(s.surveyLine, sizeof s.surveyLine))};
  t.left[3] = {"Line Increment:", Format("%.2f", s.lineIncrement)};
  t.left[4] = {"Start Station:", Format("%.3f", s.startStation)};
  t.left[5] = {"Station Increment:", Format("%.3f", s.stationIncrement)};

  // This sets right rows 0 and 1; rows 2 to 5 are always set after it.
  SummarizeInstrument(s, row.summary, t.right);
  t.right[2] = {row.portLabel, ComPort(s.instrumentPort)};
  t.right[3] = {"GPS Sensor:", Choice(kGpsSensor, s.gpsEnabled)};
  // The port shows only when gpsEnabled is 1 or more. The row above prints any value other than 0
  // and 1 as its number.
  t.right[4] = {"GPS Port:", s.gpsEnabled < 1 ? std::string("N/A") : ComPort(s.gpsPort)};
  t.right[5] = {"Pause Key:", Choice(kPauseKeys, s.pauseKey)};
  return t;
}

}  // namespace desktop
