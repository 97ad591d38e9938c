// The survey setup and system setup dialogs of the start screen. OK stores the dialog's values
// into SurveySettings and saves the settings file; Cancel (or the key c) changes nothing. A list
// left without a selection (a stored value it does not offer) keeps its setting.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/new_line.h"
#include "common/record_fields.h"
#include "desktop/engine/models.h"
#include "desktop/engine/plot_scale.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "desktop/engine/timing.h"
#include "desktop/ui/dialogs.h"
#include "desktop/ui/setup_rules.h"

namespace desktop {
namespace {

using survey::FillAndSelect;
using survey::FloatValue;
using survey::ReadNumber;
using survey::SelectedEntry;
using survey::ShowNumber;
using survey::StoreSelection;

// Control identifiers of the survey dialog template. The handlers below reach each box, list and
// label only through these numbers, so they must match the template.
constexpr int kModeList = 1110;
constexpr int kRateBox = 1111;
constexpr int kLineBox = 1113;
constexpr int kLineIncrementBox = 1114;
constexpr int kSequenceList = 1115;
constexpr int kDirectionList = 1116;
constexpr int kStartStationBox = 1117;
constexpr int kIncrementBox = 1118;
constexpr int kIncrementLabel = 1119;
constexpr int kRateLabel = 1245;
constexpr int kDipoleLabel = 1261;
constexpr int kComponentList = 1262;
constexpr int kDipoleList = 1263;
constexpr int kNumberChars = 15;  // the typed numbers are read from their first 15 characters

// The build's model index. It picks which lists, labels and choices each handler fills or stores.
int32_t Model() { return BuildConfig.modelIndex; }

// What the survey dialog keeps while it is open.
struct SurveySetupState {
  // The mode whose boxes are shown now. SurveyOnModeList compares each new selection against it to
  // tell a real switch from a reselection.
  int32_t shownMode = 0;
  int componentIndex = 0;
  int32_t dipole = 0;
  // Samples per reading, kept separately so the rate box can show them in place of a rate for some
  // modes.
  int32_t samples = 1;
  // Station increments kept per mode, plus the one currently shown in the increment box.
  IncrementSlots increments;
};
// A single file-scope instance, reset by SurveyOnInit each time the dialog opens, so values from
// an earlier opening never carry over.
SurveySetupState Setup;

// Refills the rate box with a rate, the text "Not Available", or the sample count, as ModeBoxesOf
// decides for the model and shown mode. It also always rewrites the increment box from the kept
// value, replacing anything typed there.
void ShowModeBoxes(HWND dialog, bool atOpening) {
  const ModeBoxes boxes = ModeBoxesOf(Model(), Setup.shownMode, atOpening);
  SetDlgItemTextW(dialog, kRateLabel, boxes.rateLabel);
  HWND rateBox = GetDlgItem(dialog, kRateBox);
  switch (boxes.rateBox) {
    case RateBox::kRate:
      ShowNumber(dialog, kRateBox, "%.2f", survey::RateOfInterval(SurveySettings.readingInterval));
      break;
    case RateBox::kNotAvailable:
      SetDlgItemTextW(dialog, kRateBox, L"Not Available");
      break;
    case RateBox::kSamples: {
      char text[16];
      // Padded to three places, so 5 samples shows as "  5". SurveyOnOk reads it back with
      // ReadNumber.
      std::snprintf(text, sizeof text, "%3d", Setup.samples);
      SetDlgItemTextA(dialog, kRateBox, text);
      break;
    }
  }
  // The box is read-only only in the "Not Available" case. Otherwise the user can type a rate or a
  // sample count.
  SendMessageW(rateBox, EM_SETREADONLY, boxes.rateBox == RateBox::kNotAvailable ? TRUE : FALSE, 0);
  // A null label leaves the label text already on the dialog.
  if (boxes.incrementLabel != nullptr) SetDlgItemTextW(dialog, kIncrementLabel, boxes.incrementLabel);
  ShowNumber(dialog, kIncrementBox, "%.3f", Setup.increments.current);
}

void SurveyOnInit(HWND dialog) {
  const SurveySettingsData& s = SurveySettings;
  const int32_t model = Model();
  // Cleared first, then loaded from the stored settings below.
  Setup = SurveySetupState{};
  Setup.shownMode = s.surveyMode;
  Setup.componentIndex = ComponentIndexOf(model, s.surveyMode, s.component);
  Setup.dipole = s.dipole;
  Setup.samples = s.samplesPerReading;
  // Each mode's slot starts from its stored increment, while the box shows the increment currently
  // in force.
  Setup.increments.slot[kModeAuto] = s.stationIncrementAuto;
  Setup.increments.slot[kModeWheel] = s.stationIncrementWheel;
  Setup.increments.slot[kModeManual] = s.stationIncrementManual;
  Setup.increments.current = s.stationIncrement;

  FillAndSelect(dialog, kModeList, SurveyModeList(), s.surveyMode);
  // With a stored mode outside the list's range, the rate box and labels keep the template's text.
  // The increment box is still filled below.
  if (s.surveyMode >= kModeAuto && s.surveyMode <= kModeManual) ShowModeBoxes(dialog, true);
  FillAndSelect(dialog, kComponentList, ComponentList(model, s.surveyMode), Setup.componentIndex);
  FillAndSelect(dialog, kDipoleList, DipoleList(model, s.surveyMode), Setup.dipole);
  // The stored line name is bounded by strnlen to its array size, so it is shown correctly even
  // without a terminating zero.
  SetDlgItemTextA(dialog, kLineBox, std::string(s.surveyLine, strnlen(s.surveyLine, sizeof s.surveyLine)).c_str());
  ShowNumber(dialog, kLineIncrementBox, "%.2f", s.lineIncrement);
  FillAndSelect(dialog, kSequenceList, survey::SequenceList(), s.lineSequence);
  FillAndSelect(dialog, kDirectionList, survey::DirectionList(), s.lineDirection);
  ShowNumber(dialog, kStartStationBox, "%.3f", s.startStation);
  ShowNumber(dialog, kIncrementBox, "%.3f", Setup.increments.current);
}

// Any notification of the mode list: the lists, labels and boxes follow the selected mode, and
// what was typed into the rate, samples and increment boxes gives way to the kept values.
void SurveyOnModeList(HWND dialog) {
  const int32_t model = Model();
  const ModelRow& row = ThisModel();
  const int32_t mode = SelectedEntry(dialog, kModeList);
  if (mode < kModeAuto || mode > kModeManual) return;  // no entry selected
  // Only a change of mode re-derives the component, dipole and increments. Reselecting the same
  // mode just refreshes the boxes.
  if (mode != Setup.shownMode) {
    // The component list is refilled only for models that offer a short or long choice.
    if (row.components == ComponentChoice::kShortOrLong) {
      Setup.componentIndex = ComponentIndexOnSwitch(model, Setup.shownMode, mode, Setup.componentIndex);
      FillAndSelect(dialog, kComponentList, ComponentList(model, mode), Setup.componentIndex);
    }
    Setup.dipole = DipoleOnSwitch(model, mode, Setup.dipole);
    if (const wchar_t* label = DipoleLabelOnSwitch(model, mode)) SetDlgItemTextW(dialog, kDipoleLabel, label);
    if (row.dipoles != DipoleChoice::kNone) FillAndSelect(dialog, kDipoleList, DipoleList(model, mode), Setup.dipole);
    Setup.increments = SwitchIncrement(Setup.increments, Setup.shownMode, mode);
  }
  // Set before ShowModeBoxes, because ModeBoxesOf reads it.
  Setup.shownMode = mode;
  ShowModeBoxes(dialog, false);
}

void SurveyOnOk(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  const int32_t model = Model();
  const ModelRow& row = ThisModel();
  const int32_t chosen = SelectedEntry(dialog, kModeList);
  // With no entry selected, the stored mode stays in force and decides what the rate box is read
  // as.
  if (chosen >= kModeAuto && chosen <= kModeManual) {
    s.surveyModeChoice = chosen;
    s.surveyMode = chosen;
  }
  const int32_t mode = s.surveyMode;
  // In auto mode the rate box holds a rate. It becomes the reading interval and the watchdog's
  // interval in milliseconds. Models that do not request readings also get a new sample divisor.
  if (mode == kModeAuto) {
    s.readingInterval = IntervalOfTypedRate(ReadNumber(dialog, kRateBox, kNumberChars));
    Watchdog.readingIntervalMs = ReadingIntervalMs(s.readingInterval);
    if (!row.requestsReadings) ComputeSampleDivisor();
  } else if (mode == kModeManual && !row.requestsReadings) {
    s.samplesPerReading = survey::StoredSamples(ReadNumber(dialog, kRateBox, kNumberChars));
  }
  // Cleared so the first reading recorded afterwards is not advanced: RecordReading adds the
  // increment only when this flag is 1. For example, with start station 100 and increment 2.5, the
  // first reading is at 100 and the next at 102.5.
  SurveyRun.stationHasReading = 0;
  if (row.storesComponent) {
    const int index = SelectedEntry(dialog, kComponentList);  // 0 where the template has no list
    if (index >= 0) s.component = ComponentOfIndex(model, mode, index);
  }
  if (row.storesDipole) StoreSelection(dialog, kDipoleList, &s.dipole);
  // The name keeps its first 11 characters.
  GetDlgItemTextA(dialog, kLineBox, s.surveyLine, SurveySettingsData::kSurveyLineMax + 1);
  s.lineIncrement = survey::TypedLineIncrement(ReadNumber(dialog, kLineIncrementBox, kNumberChars));
  StoreSelection(dialog, kSequenceList, &s.lineSequence);
  StoreSelection(dialog, kDirectionList, &s.lineDirection);
  s.startStation = survey::TypedStation(ReadNumber(dialog, kStartStationBox, kNumberChars));
  // The run's station restarts at the typed start station.
  SurveyRun.station = s.startStation;
  s.stationIncrement = survey::TypedIncrement(ReadNumber(dialog, kIncrementBox, kNumberChars));
  float* kept[] = {&s.stationIncrementAuto, &s.stationIncrementWheel, &s.stationIncrementManual};
  // The typed increment also becomes the kept increment of the mode in force, which SurveyOnInit
  // loads into that mode's slot the next time the dialog opens.
  if (mode >= kModeAuto && mode <= kModeManual) *kept[mode] = s.stationIncrement;
  // Written to the settings file before the dialog closes.
  LoadSaveSettings(kSave);
  EndDialog(dialog, 0);
}

// ---- System setup ----------------------------------------------------------------------------

constexpr int kTypeList = 1121;
constexpr int kSensorList = 1122;
constexpr int kInstrumentPortList = 1125;
constexpr int kPauseKeyList = 1131;
constexpr int kAudioList = 1134;
constexpr int kUnitsList = 1135;
constexpr int kGpsPortList = 1140;
constexpr int kBatteryBox = 1244;
constexpr int kPortLabel = 1246;
constexpr int kMarkerPortList = 1248;
constexpr int kSoftMarkerList = 1249;
constexpr int kTypeLabel = 1264;
constexpr int kBatteryChars = 23;

// The setting the type list stores and the value of its first entry.
struct TypeSetting {
  int32_t* value = nullptr;
  int32_t first = 0;
};

// kNone yields a null pointer, which both system handlers test to skip the type list entirely.
TypeSetting TypeSettingOf(TypeChoice types, SurveySettingsData& s) {
  switch (types) {
    case TypeChoice::kRz56: return {&s.rz56Type, 0};
    case TypeChoice::kRz12: return {&s.rz12Type, 0};
    case TypeChoice::kMk2: return {&s.mk2Type, 1};
    case TypeChoice::kNone: break;
  }
  return {};
}

void SystemOnInit(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  const int32_t model = Model();
  const ModelRow& row = ThisModel();
  if (const TypeSetting type = TypeSettingOf(row.types, s); type.value != nullptr) {
    // Only the MK2 models relabel the list; the other models keep the template's label.
    if (row.types == TypeChoice::kMk2) SetDlgItemTextW(dialog, kTypeLabel, L"RZ27-MK2 Type");
    FillAndSelect(dialog, kTypeList, TypeList(model), survey::ListPosition(*type.value, type.first));
  }
  // The sensor list and battery box are filled only for RZ56 types.
  if (row.types == TypeChoice::kRz56) {
    FillAndSelect(dialog, kSensorList, SensorSizeList(), s.rz56SensorSize);
    ShowNumber(dialog, kBatteryBox, "%.2f", s.batteryWarning);
  }
  SetDlgItemTextW(dialog, kPortLabel, PortLabel(model).c_str());
  FillAndSelect(dialog, kInstrumentPortList, survey::ComPortList(), s.instrumentPort);
  FillAndSelect(dialog, kGpsPortList, survey::ComPortList(), s.gpsPort);
  if (row.markers) {
    FillAndSelect(dialog, kMarkerPortList, MarkerPortList(), s.markerPort);
    FillAndSelect(dialog, kSoftMarkerList, SoftMarkerList(), s.softMarker);
  }
  FillAndSelect(dialog, kPauseKeyList, PauseKeyList(model), s.pauseKey);
  FillAndSelect(dialog, kAudioList, survey::AudioList(), s.audio);
  FillAndSelect(dialog, kUnitsList, UnitsList(), s.displayUnits);
}

void SystemOnOk(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  const ModelRow& row = ThisModel();
  if (const TypeSetting type = TypeSettingOf(row.types, s); type.value != nullptr) {
    StoreSelection(dialog, kTypeList, type.value, type.first);
  }
  if (row.types == TypeChoice::kRz56) {
    // Runs after the type is stored above, so the flag follows the newly chosen RZ56 type.
    Rz56Calibration.nccFlag = NccFlagOf(s.rz56Type);
    StoreSelection(dialog, kSensorList, &s.rz56SensorSize);
  }
  StoreSelection(dialog, kAudioList, &s.audio);
  StoreSelection(dialog, kUnitsList, &s.displayUnits);
  StoreSelection(dialog, kInstrumentPortList, &s.instrumentPort);
  StoreSelection(dialog, kGpsPortList, &s.gpsPort);
  StoreSelection(dialog, kPauseKeyList, &s.pauseKey);
  if (row.markers) {
    StoreSelection(dialog, kMarkerPortList, &s.markerPort);
    StoreSelection(dialog, kSoftMarkerList, &s.softMarker);
  }
  // Read from up to 23 characters. ShowReadingStatus paints the battery field in the panel brush
  // when the voltage is at or below this value.
  if (row.types == TypeChoice::kRz56) s.batteryWarning = FloatValue(ReadNumber(dialog, kBatteryBox, kBatteryChars));
  LoadSaveSettings(kSave);
  // OK ends this dialog with 1, while Cancel and the cancel key end it with 0.
  EndDialog(dialog, 1);
}

}  // namespace

// The cancel key and Cancel close the dialog without storing anything. A WM_COMMAND falls through
// to the dispatch on its control identifier. All other messages return FALSE for default handling.
INT_PTR CALLBACK SurveySetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SurveyOnInit(dialog);
      return TRUE;
    case WM_KEYDOWN:
      if (IsCancelKey(wParam)) EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      break;
    default:
      return FALSE;
  }
  // Every notification from the mode list, not only selection changes, reaches SurveyOnModeList.
  switch (LOWORD(wParam)) {
    case kModeList:
      SurveyOnModeList(dialog);
      break;
    case IDOK:
      SurveyOnOk(dialog);
      break;
    case IDCANCEL:
      EndDialog(dialog, 0);
      break;
    default:
      break;
  }
  return TRUE;
}

// Same handling as the survey dialog: only OK stores values, and any other command just returns
// TRUE.
INT_PTR CALLBACK LoggerSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SystemOnInit(dialog);
      return TRUE;
    case WM_KEYDOWN:
      if (IsCancelKey(wParam)) EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        SystemOnOk(dialog);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace desktop
