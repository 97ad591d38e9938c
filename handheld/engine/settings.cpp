#include "handheld/engine/settings.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/list_settings.h"
#include "common/settings_file.h"
#include "handheld/engine/scale.h"
#include "handheld/engine/state.h"
#include "handheld/engine/timing.h"

namespace handheld {

namespace {

// Which builds have a line.
enum class When : uint8_t {
  kAlways,
  kRz12,  // the RZ12 build
  kIce,   // the RZ12 build with the ice-thickness option
  kMk2,   // the RZ27-MK2 build
};

// How a line is written and read.
enum class Kind : uint8_t {
  kInt,               // "%d", read as a decimal integer
  kColour,            // the 32-bit colour as a signed decimal, read as a decimal integer
  kFloat,             // "%f" of a single-precision value, read as a decimal number
  kDouble,            // "%f" of a double-precision value, read as a decimal number
  kText,              // the survey line name, 8-bit in the file, wide in memory
  kStationIncrement,  // as kFloat, but in Wheel mode only the sign is written
  kMk2Offset,         // as kFloat, but the offsets that stand are written (Mk2OffsetsStanding)
};

// What the reader recomputes after a line.
enum class After : uint8_t {
  kNothing,
  kPxPerUnitIce,
  kPxPerUnit0,
  kPxPerUnit1,
  kSurveyModeChoice,
  kSampleDivisor,
  kKeptIncrement,
  kStation,
};

struct Field {
  Kind kind;
  void* value;
};

constexpr Field F(int32_t* v) { return {Kind::kInt, v}; }
constexpr Field F(COLORREF* v) { return {Kind::kColour, v}; }
constexpr Field F(float* v) { return {Kind::kFloat, v}; }
constexpr Field F(double* v) { return {Kind::kDouble, v}; }
constexpr Field F(wchar_t* v) { return {Kind::kText, v}; }

// The list an integer line's value indexes. A value outside it loads as the build's start value
// (ListedValue), so what the setup dialogs and the logging window show and what a run does agree.
using OfList = survey::SettingList;

struct SettingsLine {
  When when;
  Field field;
  After after;
  OfList list = OfList::kNone;
};

constexpr When A = When::kAlways;
constexpr After N = After::kNothing;
constexpr SurveySettingsData& S = SurveySettings;

// Every value line of the file, in file order; WriteSettings and ReadSettings both walk it.
constexpr SettingsLine kLines[] = {
    {When::kRz12, F(&S.rz12Type), N, OfList::kTwo},
    {When::kIce, F(&S.zolEnabled), N, OfList::kTwo},
    {When::kIce, F(&S.showIceProfile), N, OfList::kTwo},
    {When::kIce, F(&S.seaWaterIndex), N, OfList::kSeaWater},
    {When::kIce, F(&S.iceScaleMin), N},
    {When::kIce, F(&S.iceScaleMax), After::kPxPerUnitIce},
    {A, F(&S.displayUnits), N, OfList::kUnits},
    {A, F(&S.instrumentPort), N, OfList::kComPort},
    {A, F(&S.audio), N, OfList::kTwo},
    {A, F(&S.pauseKey), N, OfList::kPauseKey},
    {A, F(&S.traceVisible[0]), N, OfList::kTwo},
    {A, F(&S.traceVisible[1]), N, OfList::kTwo},
    {A, F(&S.traceVisible[2]), N, OfList::kTwo},
    {A, F(&S.traceVisible[3]), N, OfList::kTwo},
    {A, F(&S.traceVisible[4]), N, OfList::kTwo},
    {A, F(&S.traceVisible[5]), N, OfList::kTwo},
    {A, F(&S.traceVisible[6]), N, OfList::kTwo},
    {A, F(&S.traceVisible[7]), N, OfList::kTwo},
    {A, F(&S.traceThickness[0]), N, OfList::kWidth},
    {A, F(&S.traceThickness[1]), N, OfList::kWidth},
    {A, F(&S.traceThickness[2]), N, OfList::kWidth},
    {A, F(&S.traceThickness[3]), N, OfList::kWidth},
    {A, F(&S.traceThickness[4]), N, OfList::kWidth},
    {A, F(&S.traceThickness[5]), N, OfList::kWidth},
    {A, F(&S.traceThickness[6]), N, OfList::kWidth},
    {A, F(&S.traceThickness[7]), N, OfList::kWidth},
    {A, F(&S.traceColour[0]), N},
    {A, F(&S.traceColour[1]), N},
    {A, F(&S.traceColour[2]), N},
    {A, F(&S.traceColour[3]), N},
    {A, F(&S.traceColour[4]), N},
    {A, F(&S.traceColour[5]), N},
    {A, F(&S.traceColour[6]), N},
    {A, F(&S.traceColour[7]), N},
    {A, F(&S.gridScale), N, OfList::kGrid},
    {A, F(&S.scale1Min), N},
    {A, F(&S.scale1Max), After::kPxPerUnit0},
    {A, F(&S.scale2Min), N},
    {A, F(&S.scale2Max), After::kPxPerUnit1},
    {A, F(&S.gpsEnabled), N, OfList::kTwo},
    {A, F(&S.gpsPort), N, OfList::kComPort},
    {A, F(&S.gpsBaudIndex), N, OfList::kBaud},
    {A, F(&S.gpsDataBitsIndex), N, OfList::kTwo},
    {A, F(&S.gpsParityIndex), N, OfList::kParity},
    {A, F(&S.gpsStopBitsIndex), N, OfList::kTwo},
    {A, F(&S.surveyMode), After::kSurveyModeChoice, OfList::kSurveyMode},
    {A, F(&S.component), N, OfList::kComponent},
    {A, F(&S.dipole), N, OfList::kDipole},
    {A, F(&S.samplesPerReading), N},
    {When::kMk2, F(&S.mk2Type), N, OfList::kMk2Type},
    {When::kMk2, {Kind::kMk2Offset, &S.mk2Offset[0]}, N},
    {When::kMk2, {Kind::kMk2Offset, &S.mk2Offset[1]}, N},
    {When::kMk2, {Kind::kMk2Offset, &S.mk2Offset[2]}, N},
    {When::kMk2, {Kind::kMk2Offset, &S.mk2Offset[3]}, N},
    {When::kMk2, {Kind::kMk2Offset, &S.mk2Offset[4]}, N},
    {When::kMk2, {Kind::kMk2Offset, &S.mk2Offset[5]}, N},
    {A, F(&S.stationIncrementAuto), N},
    {A, F(&S.stationIncrementWheel), N},
    {A, F(&S.stationIncrementManual), N},
    {A, F(&S.readingInterval), After::kSampleDivisor},
    {A, F(S.surveyLine), N},
    {A, F(&S.lineIncrement), N},
    {A, F(&S.lineSequence), N, OfList::kTwo},
    {A, F(&S.lineDirection), N, OfList::kDirection},
    {A, F(&S.startStation), After::kStation},
    {A, {Kind::kStationIncrement, &S.stationIncrement}, After::kKeptIncrement},
    {When::kMk2, F(&S.softMarker), N, OfList::kTwo},
    {When::kMk2, F(&S.markerPort), N, OfList::kMarkerPort},
};

constexpr int32_t kModeAuto = 0;
constexpr int32_t kModeWheel = 1;
constexpr int32_t kModeManual = 2;

constexpr const wchar_t* kStorageFolder = L"Storage\\VLQINI";
constexpr const wchar_t* kDriveFolder = L"C_DRIVE\\VLQINI";

bool Applies(When when) {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kRz12:
      return ThisModel().types == TypeChoice::kStandardShort;
    case When::kIce:
      return IceBuild();
    case When::kMk2:
      return ThisModel().calibrates;
  }
  return false;
}

// What the build in force says of its lists.
survey::BuildLists BuildListsInForce() {
  const ModelRow& row = ThisModel();
  survey::BuildLists lists;
  lists.units = 2;
  lists.markerPorts = 12;  // "Disabled", COM1 to COM5, COM7 to COM12
  // One scale has no grid list; a pair has two entries, and the ice option adds its own.
  lists.grids = row.scales == ScaleChoice::kConductivity ? 1 : (IceBuild() ? 3 : 2);
  survey::TakeRowLists(row, &lists);
  return lists;
}

// The build's start values, as start-up sets them before the load: the initial values, the
// model's start component and dipole, and "<Enter>" for a pause key that is always "<Enter>".
SurveySettingsData StartValues() {
  SurveySettingsData start;
  if (KnownModel(BuildConfig.modelIndex)) {
    start.component = ThisModel().startComponent;
    start.dipole = ThisModel().startDipole;
  }
  if (EnterPausesInPortrait()) start.pauseKey = kPauseEnter;
  return start;
}

// The value a list line loads: the value read when its list holds it, else the build's start
// value. The two-mode lists hold Auto and their second mode: the ZOL12 takes a stored Manual as
// its second mode (Wheel), as its survey setup does; the RZ27-MK2 has no Wheel.
int32_t ListedValue(OfList list, int32_t read, const int32_t* field) {
  // The component and dipole lists follow the survey mode, which the file holds before them.
  bool held = survey::RangeOfList(list, BuildListsInForce(), SurveySettings.surveyMode).Holds(read);
  if (list == OfList::kSurveyMode) {
    switch (ThisModel().modes) {
      case ModeChoice::kTwoSecondWheel:
        if (read == kModeManual) return kModeWheel;
        break;
      case ModeChoice::kTwoSecondManual:
        held = held && read != kModeWheel;
        break;
      case ModeChoice::kThree:
        break;
    }
  }
  return held ? read : survey::SameSetting(SurveySettings, field, StartValues());
}

using survey::FittedLength;
using survey::WriteText;

int FormatLine(const Field& field, char* out, int size) {
  switch (field.kind) {
    case Kind::kInt:
      return FittedLength(snprintf(out, size, "%d\r\n", *static_cast<int32_t*>(field.value)), size);
    case Kind::kColour:
      // Written as the signed 32-bit value it always was, so every colour reads back unchanged.
      return FittedLength(
          snprintf(out, size, "%d\r\n", static_cast<int32_t>(*static_cast<COLORREF*>(field.value))),
          size);
    case Kind::kFloat:
      return FittedLength(snprintf(out, size, "%f\r\n", *static_cast<float*>(field.value)), size);
    case Kind::kDouble:
      return FittedLength(snprintf(out, size, "%f\r\n", *static_cast<double*>(field.value)), size);
    case Kind::kText: {
      char name[SurveySettingsData::kSurveyLineMax + 1];  // Narrow keeps at most 11 characters
      plat::Narrow(static_cast<wchar_t*>(field.value), name, sizeof name);
      return FittedLength(snprintf(out, size, "%s\r\n", name), size);
    }
    case Kind::kStationIncrement: {
      float increment = *static_cast<float*>(field.value);
      if (SurveySettings.surveyMode == kModeWheel) increment = increment < 0.0f ? -1.0f : 1.0f;
      return FittedLength(snprintf(out, size, "%f\r\n", increment), size);
    }
    case Kind::kMk2Offset: {
      // While a calibration runs the offsets in force are 0: the file keeps the standing ones.
      const auto index = static_cast<float*>(field.value) - SurveySettings.mk2Offset;
      return FittedLength(snprintf(out, size, "%f\r\n", Mk2OffsetsStanding()[index]), size);
    }
  }
  return 0;
}

// A decimal number of the widened line; a value outside the float range reads as 0, as a number
// that is not finite does.
double ParseWidened(const char* line) {
  wchar_t wide[kSettingsLineMax];
  plat::Widen(line, wide, kSettingsLineMax);
  return plat::ParseDecimal(wide);
}

float ToFloat(double v) { return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f; }

void ParseLine(const Field& field, const char* line) {
  switch (field.kind) {
    case Kind::kInt:
      *static_cast<int32_t*>(field.value) = plat::atoi(line);
      break;
    case Kind::kColour:
      *static_cast<COLORREF*>(field.value) = static_cast<COLORREF>(plat::atoi(line));
      break;
    case Kind::kFloat:
    case Kind::kStationIncrement:
    case Kind::kMk2Offset:
      *static_cast<float*>(field.value) = ToFloat(ParseWidened(line));
      break;
    case Kind::kDouble:
      *static_cast<double*>(field.value) = ParseWidened(line);
      break;
    case Kind::kText:
      // A longer name keeps its first 11 characters (one byte is one character in CP1252).
      plat::Widen(line, static_cast<wchar_t*>(field.value), SurveySettingsData::kSurveyLineMax + 1);
      break;
  }
}

void Recompute(After after) {
  switch (after) {
    case After::kNothing:
      break;
    case After::kPxPerUnitIce:
      PlotState.pxPerUnitIce = PixelsPerUnit(PlotState.pxPerUnitIce, ScreenLayout.plotHeight,
                                             SurveySettings.iceScaleMin, SurveySettings.iceScaleMax);
      break;
    case After::kPxPerUnit0:
      PlotState.pxPerUnit0 = PixelsPerUnit(PlotState.pxPerUnit0, ScreenLayout.plotHeight,
                                           SurveySettings.scale1Min, SurveySettings.scale1Max);
      break;
    case After::kPxPerUnit1:
      PlotState.pxPerUnit1 = PixelsPerUnit(PlotState.pxPerUnit1, ScreenLayout.plotHeight,
                                           SurveySettings.scale2Min, SurveySettings.scale2Max);
      break;
    case After::kSurveyModeChoice:
      SurveySettings.surveyModeChoice = SurveySettings.surveyMode;
      break;
    case After::kSampleDivisor:
      ComputeSampleDivisor();
      break;
    case After::kKeptIncrement:
      // The increment in force is the one kept for the mode; the sign written in Wheel mode is
      // not taken back. An unknown mode keeps the line's value.
      switch (SurveySettings.surveyMode) {
        case kModeAuto:
          SurveySettings.stationIncrement = SurveySettings.stationIncrementAuto;
          break;
        case kModeWheel:
          SurveySettings.stationIncrement = SurveySettings.stationIncrementWheel;
          break;
        case kModeManual:
          SurveySettings.stationIncrement = SurveySettings.stationIncrementManual;
          break;
        default:
          break;
      }
      break;
    case After::kStation:
      SurveyRun.station = SurveySettings.startStation;
      break;
  }
}

// Creates every level of a root-relative folder path; existing folders are left as they are.
void CreateFolders(const wchar_t* path) {
  wchar_t prefix[MAX_PATH];
  const size_t length = wcslen(path);
  if (length >= MAX_PATH) return;
  for (size_t i = 1; i <= length; ++i) {
    if (path[i] == L'\\' || path[i] == 0) {
      wmemcpy(prefix, path, i);
      prefix[i] = 0;
      CreateDirectoryW(prefix, nullptr);
    }
  }
}

}  // namespace

bool WriteSettings(HANDLE file) {
  // Large enough for "%f" of any double.
  char line[400];
  for (const SettingsLine& l : kLines) {
    if (!Applies(l.when)) continue;
    const int length = FormatLine(l.field, line, sizeof line);
    if (!WriteText(file, line, length)) return false;
  }
  return true;
}

void ReadSettings(SettingsBytes& in) {
  char line[kSettingsLineMax];
  bool more = true;
  for (const SettingsLine& l : kLines) {
    if (!Applies(l.when)) continue;
    if (more) {
      if (ReadLine(in, line) < 0) {
        more = false;  // the file ended early: the rest keep the values in force
      } else {
        ParseLine(l.field, line);
        if (l.list != OfList::kNone) {
          auto* value = static_cast<int32_t*>(l.field.value);
          *value = ListedValue(l.list, *value, value);
        }
      }
    }
    Recompute(l.after);
  }
}

void LoadSaveSettings(int save) {
  if (!KnownModel(BuildConfig.modelIndex)) return;
  const ModelRow& row = ThisModel();

  const wchar_t* rootFolder = BuildConfig.storageRoot == 0 ? kDriveFolder : kStorageFolder;
  const wchar_t* fileFolder = row.settingsOnDrive ? kDriveFolder : rootFolder;
  CreateFolders(rootFolder);
  if (fileFolder != rootFolder) CreateFolders(fileFolder);

  wchar_t path[MAX_PATH];
  const int n = swprintf(path, MAX_PATH, L"%ls\\%ls", fileFolder, row.settingsFile);
  if (n < 0 || n >= MAX_PATH) return;

  if (save) {
    survey::ReplaceSettingsFile(path, row.settingsVersion, WriteSettings);
    return;
  }

  survey::LoadSettingsFile(path, row.settingsVersion, kSettingsLineMax, ReadSettings, WriteSettings);
}

}  // namespace handheld
