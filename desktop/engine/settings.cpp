#include "desktop/engine/settings.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/list_settings.h"
#include "common/new_line.h"
#include "common/record_fields.h"
#include "desktop/engine/build_config.h"
#include "desktop/engine/models.h"
#include "desktop/engine/plot_scale.h"
#include "desktop/engine/state.h"
#include "desktop/engine/timing.h"

namespace desktop {

namespace {

constexpr const char* kVersion = "Ver1.06";

// Which builds have a line.
enum class Builds : uint8_t { kAll, kMk2 };

// How a line is written and read.
enum class Kind : uint8_t {
  kInt,     // "%d", read as a decimal integer (saturating)
  kColour,  // a 0x00BBGGRR colour as its signed decimal, read as a decimal integer
  kFloat,   // "%f" of a single-precision value, read as a decimal number
  kDouble,  // "%f" of a double-precision value, read as a decimal number
  kText,    // 8-bit text, cut to its field when read
};

// What the reader derives after a line.
enum class Then : uint8_t {
  kNothing,
  kNccFlag,              // the N.C.C. flag from the RZ56 type
  kPxPerUnit0,           // scale 1's factor
  kPxPerUnit1AndGrid,    // scale 2's factor, then the grid rows of the grid group
  kSurveyModeChoice,     // the survey mode as read
  kInterval,             // the reading timer's period and the sample divisor
  kIncrementAndStation,  // the increment kept for the mode, and the station from the start station
};

// The list an integer line's values index. A value outside it loads as the build's start value,
// so what the setup dialogs and the start screen show and what a run does agree.
using OfList = survey::SettingList;

// One table row: `count` lines of consecutive values (arrays), or one text line of `size` bytes.
struct SettingsLine {
  Builds builds;
  Kind kind;
  void* value;
  int32_t count;
  int32_t size;
  Then then;
  double (*hold)(double) = nullptr;  // a decimal line's rule, when it has one
  OfList list = OfList::kNone;       // an integer line's list, when it indexes one
};

constexpr SettingsLine Int(int32_t& v, Then then = Then::kNothing) {
  return {Builds::kAll, Kind::kInt, &v, 1, 0, then};
}
template <size_t N>
constexpr SettingsLine Ints(int32_t (&v)[N], Kind kind = Kind::kInt) {
  return {Builds::kAll, kind, v, static_cast<int32_t>(N), 0, Then::kNothing};
}
constexpr SettingsLine Float(float& v, Then then = Then::kNothing) {
  return {Builds::kAll, Kind::kFloat, &v, 1, 0, then};
}
template <size_t N>
constexpr SettingsLine Floats(float (&v)[N]) {
  return {Builds::kAll, Kind::kFloat, v, static_cast<int32_t>(N), 0, Then::kNothing};
}
constexpr SettingsLine Double(double& v, Then then) { return {Builds::kAll, Kind::kDouble, &v, 1, 0, then}; }
template <size_t N>
constexpr SettingsLine Text(char (&v)[N]) {
  return {Builds::kAll, Kind::kText, v, 1, static_cast<int32_t>(N), Then::kNothing};
}
// Stations and increments read from the file are held as typed ones are, within what their records
// and the proposed line name carry.
double HeldIncrement(double v) { return survey::TypedIncrement(v); }
double HeldLineIncrement(double v) { return survey::TypedLineIncrement(v); }
double HeldStation(double v) { return survey::TypedStation(v); }
constexpr SettingsLine Held(SettingsLine line, double (*hold)(double)) {
  line.hold = hold;
  return line;
}
constexpr SettingsLine Listed(SettingsLine line, OfList list) {
  line.list = list;
  return line;
}
constexpr SettingsLine Mk2Only(SettingsLine line) {
  line.builds = Builds::kMk2;
  return line;
}

constexpr SurveySettingsData& S = SurveySettings;

// Every value line of the file, in file order; WriteSettings and ReadSettings both walk it.
constexpr SettingsLine kLines[] = {
    Text(S.dataFolder),
    Listed(Int(S.rz56Type, Then::kNccFlag), OfList::kRz56Type),
    Listed(Int(S.rz12Type), OfList::kTwo),
    Listed(Int(S.rz56SensorSize), OfList::kSensorSize),
    Listed(Int(S.displayUnits), OfList::kUnits),
    Listed(Int(S.instrumentPort), OfList::kComPort),
    Listed(Int(S.audio), OfList::kTwo),
    Listed(Int(S.pauseKey), OfList::kPauseKey),
    Listed(Ints(S.traceVisible), OfList::kTwo),
    Listed(Ints(S.traceThickness), OfList::kWidth),
    Ints(S.traceColour, Kind::kColour),
    Listed(Int(S.rz56ScaleMode), OfList::kTwo),
    Listed(Int(S.gridScale), OfList::kGrid),
    Float(S.scale1Min),
    Float(S.scale1Max, Then::kPxPerUnit0),
    Float(S.scale2Min),
    Float(S.scale2Max, Then::kPxPerUnit1AndGrid),
    Listed(Int(S.gpsEnabled), OfList::kTwo),
    Listed(Int(S.gpsPort), OfList::kComPort),
    Listed(Int(S.gpsBaudIndex), OfList::kBaud),
    Listed(Int(S.gpsDataBitsIndex), OfList::kTwo),
    Listed(Int(S.gpsParityIndex), OfList::kParity),
    Listed(Int(S.gpsStopBitsIndex), OfList::kTwo),
    Listed(Int(S.surveyMode, Then::kSurveyModeChoice), OfList::kSurveyMode),
    Listed(Int(S.component), OfList::kComponent),
    Listed(Int(S.dipole), OfList::kDipole),
    Int(S.samplesPerReading),
    Mk2Only(Listed(Int(S.mk2Type), OfList::kMk2Type)),
    Mk2Only(Floats(S.mk2Offset)),
    Held(Float(S.stationIncrementAuto), HeldIncrement),
    Held(Float(S.stationIncrementWheel), HeldIncrement),
    Held(Float(S.stationIncrementManual), HeldIncrement),
    Float(S.readingInterval, Then::kInterval),
    Text(S.surveyLine),
    Held(Float(S.lineIncrement), HeldLineIncrement),
    Listed(Int(S.lineSequence), OfList::kTwo),
    Listed(Int(S.lineDirection), OfList::kDirection),
    Held(Double(S.startStation, Then::kIncrementAndStation), HeldStation),
    Float(S.batteryWarning),
    Mk2Only(Listed(Int(S.softMarker), OfList::kTwo)),
    Mk2Only(Listed(Int(S.markerPort), OfList::kMarkerPort)),
};

bool Applies(Builds builds) { return builds == Builds::kAll || ThisModel().mk2SettingsLines; }

// What the build in force says of its lists.
survey::BuildLists BuildListsInForce() {
  const ModelRow& row = ThisModel();
  survey::BuildLists lists;
  lists.units = 3;
  lists.markerPorts = 13;  // "Disabled", COM1 to COM12
  lists.grids = row.displayChoice == DisplayChoice::kScale1Grid ? 1 : 2;  // one scale has no grid list
  survey::TakeRowLists(row, &lists);
  return lists;
}

// The build's start values, as SetDefaultSettings leaves them before the load: the initial values
// with the model's component and dipole.
SurveySettingsData StartValues() {
  SurveySettingsData start;
  start.component = ThisModel().component;
  start.dipole = ThisModel().dipole;
  return start;
}

// Entry i of a row, printed with its CR LF.
int FormatLine(const SettingsLine& line, int32_t i, char* out, int size) {
  int n = 0;
  switch (line.kind) {
    case Kind::kInt:
    case Kind::kColour:
      n = snprintf(out, size, "%d\r\n", static_cast<const int32_t*>(line.value)[i]);
      break;
    case Kind::kFloat:
      n = snprintf(out, size, "%f\r\n", static_cast<double>(static_cast<const float*>(line.value)[i]));
      break;
    case Kind::kDouble:
      n = snprintf(out, size, "%f\r\n", *static_cast<const double*>(line.value));
      break;
    case Kind::kText: {
      const char* text = static_cast<const char*>(line.value);
      n = snprintf(out, size, "%.*s\r\n", static_cast<int>(strnlen(text, line.size - 1)), text);
      break;
    }
  }
  return survey::FittedLength(n, size);
}

// A number outside the float range reads as 0, as one that is not finite does.
float ToFloat(double v) { return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f; }

// A decimal line's number, held by the line's rule when it has one.
double Parsed(const SettingsLine& line, const char* text) {
  const double v = plat::ParseDecimal(text);
  return line.hold != nullptr ? line.hold(v) : v;
}

void ParseLine(const SettingsLine& line, int32_t i, const char* text) {
  switch (line.kind) {
    case Kind::kInt:
    case Kind::kColour:
      static_cast<int32_t*>(line.value)[i] = plat::atoi(text);
      break;
    case Kind::kFloat:
      static_cast<float*>(line.value)[i] = ToFloat(Parsed(line, text));
      break;
    case Kind::kDouble:
      *static_cast<double*>(line.value) = Parsed(line, text);
      break;
    case Kind::kText: {
      // A longer text keeps its leading bytes, as many as the field holds.
      char* field = static_cast<char*>(line.value);
      const size_t n = strnlen(text, static_cast<size_t>(line.size - 1));
      memcpy(field, text, n);
      field[n] = 0;
      break;
    }
  }
}

// A hand-edited scale whose maximum is not above its minimum is widened in memory, as the
// readings-scale dialog widens it; the factor follows.
float WidenedFactor(float minimum, float& maximum, float widening) {
  if (!(maximum > minimum)) maximum = minimum + widening;
  return PixelsPerUnit(ScreenLayout.plotHeight, minimum, maximum);
}

void Derive(Then then) {
  switch (then) {
    case Then::kNothing:
      break;
    case Then::kNccFlag:
      // Set and cleared by every load, so normalisation ends when the type is set back.
      Rz56Calibration.nccFlag = SurveySettings.rz56Type > 1 ? 1 : 0;
      break;
    case Then::kPxPerUnit0:
      PlotState.pxPerUnit0 = WidenedFactor(SurveySettings.scale1Min, SurveySettings.scale1Max, 100.0f);
      break;
    case Then::kPxPerUnit1AndGrid:
      PlotState.pxPerUnit1 = WidenedFactor(SurveySettings.scale2Min, SurveySettings.scale2Max, 10.0f);
      ComputeGridInForce();
      break;
    case Then::kSurveyModeChoice:
      SurveySettings.surveyModeChoice = SurveySettings.surveyMode;
      break;
    case Then::kInterval:
      Watchdog.readingIntervalMs = ReadingIntervalMs(SurveySettings.readingInterval);
      ComputeSampleDivisor();
      break;
    case Then::kIncrementAndStation:
      // The increment in force is the one kept for the mode; an unknown mode keeps it as it is.
      if (SurveySettings.surveyMode >= kModeAuto && SurveySettings.surveyMode <= kModeManual) {
        const float kept[] = {SurveySettings.stationIncrementAuto, SurveySettings.stationIncrementWheel,
                              SurveySettings.stationIncrementManual};
        SurveySettings.stationIncrement = kept[SurveySettings.surveyMode];
      }
      SurveyRun.station = SurveySettings.startStation;
      break;
  }
}

// The settings file's full path in the start folder, widened for the file calls; false when it
// does not fit.
bool SettingsPath(wchar_t* out, int size) {
  const char* folder = MainMenu.startFolder;
  const size_t n = strnlen(folder, sizeof MainMenu.startFolder);
  const char* separator = n > 0 && folder[n - 1] == '\\' ? "" : "\\";
  char path[2 * MAX_PATH];
  const int length = snprintf(path, sizeof path, "%.*s%s%s", static_cast<int>(n), folder, separator,
                              ThisModel().settingsFile);
  if (n == 0 || length < 0 || length >= MAX_PATH) return false;
  plat::Widen(path, out, size);
  return true;
}

}  // namespace

bool WriteSettings(HANDLE file) {
  char text[400];  // "%f" of any double fits
  for (const SettingsLine& line : kLines) {
    if (!Applies(line.builds)) continue;
    for (int32_t i = 0; i < line.count; ++i) {
      if (!survey::WriteText(file, text, FormatLine(line, i, text, sizeof text))) return false;
    }
  }
  return true;
}

void ReadSettings(survey::SettingsBytes& in) {
  char text[kSettingsLineMax];
  bool inFile = true;  // false once the file has ended: the rest keep the values in force
  for (const SettingsLine& line : kLines) {
    if (Applies(line.builds)) {
      for (int32_t i = 0; inFile && i < line.count; ++i) {
        inFile = ReadLine(in, text) >= 0;
        if (inFile) ParseLine(line, i, text);
        if (inFile && line.list != OfList::kNone) {
          // A value outside its list loads as the build's start value. The component and dipole
          // lists follow the survey mode, which the file holds before them.
          int32_t* value = static_cast<int32_t*>(line.value) + i;
          if (!survey::RangeOfList(line.list, BuildListsInForce(), SurveySettings.surveyMode).Holds(*value)) {
            *value = survey::SameSetting(SurveySettings, value, StartValues());
          }
        }
      }
      Derive(line.then);
    }
  }
}

bool LoadSaveSettings(int save) {
  // The start folder is made current before every open, as the program's other file calls expect.
  SetCurrentDirectoryA(MainMenu.startFolder);
  wchar_t path[MAX_PATH];
  if (!SettingsPath(path, MAX_PATH)) return false;
  if (save) return survey::ReplaceSettingsFile(path, kVersion, WriteSettings);
  return survey::LoadSettingsFile(path, kVersion, kSettingsLineMax, ReadSettings, WriteSettings);
}

void SetDefaultSettings() {
  const ModelRow& row = ThisModel();
  SurveySettingsData& s = SurveySettings;
  if (row.oneMillivoltScale) {
    s.scale1Min = 0.0f;
    s.scale1Max = 2000.0f;
    PlotState.pxPerUnit0 = PixelsPerUnit(ScreenLayout.plotHeight, s.scale1Min, s.scale1Max);
  } else {
    s.scale1Min = 0.0f;
    s.scale1Max = 500.0f;
    s.scale2Min = -25.0f;
    s.scale2Max = 25.0f;
    PlotState.pxPerUnit0 = PixelsPerUnit(ScreenLayout.plotHeight, s.scale1Min, s.scale1Max);
    PlotState.pxPerUnit1 = PixelsPerUnit(ScreenLayout.plotHeight, s.scale2Min, s.scale2Max);
    s.gridScale = 0;
    s.component = row.component;
    s.dipole = row.dipole;
  }
  ComputeGridInForce();  // scale 1 in either case
  FillBuildConfig(BuildSwitchesInForce());  // the record length of the model
  InitGgaDisplayTable();
}

void InitGgaDisplayTable() {
  constexpr int32_t kFieldNumbers[6] = {8, 7, 4, 3, 6, 5};
  memcpy(GpsState.ggaName, "GGA", 4);
  GpsState.ggaItemCount = 6;
  for (int32_t i = 0; i < 6; ++i) {
    GpsState.ggaItemOrder[i] = i;
    GpsState.ggaFieldNumber[i] = kFieldNumbers[i];
  }
}

}  // namespace desktop
