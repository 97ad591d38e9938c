// The desktop settings reader on any file, and a run started with what it read. The input, as the
// bytes of a settings file, is read after its version line under every desktop model's build, as
// the program's start reads it (no plot height yet), through the same line reader and value parser
// as a file on disk (which only adds the reads of its blocks). Then the run starts as the start
// screen starts it once the logging window has fixed the plot height: the port refusal or the run's
// counters, traces, pixel factors and grid (the program's second load, at that height, derives the
// same factors, and its grid from the same scales), and, under the RZ27-MK2 build, whose run opens
// all three, the ports the settings name, on virtual ports: opened and configured, or the message
// a setting that names none gets. The openers take nothing else from the build than its fixed baud
// rate, so one build runs them all.
//
// A load asks the build's model row only whether the file has the RZ27-MK2 lines
// (mk2SettingsLines), which values the lists of the component, the dipole and the grid hold and the
// start values of the first two (components, dipoles, whether displayChoice is the one scale's,
// component, dipole) and, for what it derives, which scale the grid follows (oneMillivoltScale) and
// the sample divisor's frames (requestsReadings, oneSecondFrames, framePeriodMs); it writes the
// settings and what it derives from them (Loaded below). Builds that agree on those ten load a file
// alike, so the input is loaded once for each such kind of build, and each build of the kind starts
// its run from a clean state holding that load: the same states as a load under each build, without
// reading the same bytes the same way again. One input in 64 (by its bytes) is also loaded under
// every other build of its kind, and each of those loads must leave what the kind's load left.
#include <windows.h>

#include <plat/test_comm.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/engine/build_config.h"
#include "desktop/engine/models.h"
#include "desktop/engine/plot_scale.h"
#include "desktop/engine/ports.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "desktop/ui/run_start.h"
#include "fuzz_check.h"

using namespace desktop;

namespace {

constexpr int32_t kLoggingPlotHeight = 384;

void CheckPlot() {
  FUZZ_CHECK(std::isfinite(PlotState.pxPerUnit0) && std::isfinite(PlotState.pxPerUnit1));
  FUZZ_CHECK(PlotState.grid[0] >= 0 && PlotState.grid[0] <= 9);  // 0: the grid lines were not reached
  for (int32_t row : PlotState.grid) FUZZ_CHECK(row >= kRowMin && row <= kRowMax);
}

void ClosePort(std::atomic<HANDLE>& port) {
  const HANDLE h = port.exchange(INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// An instrument or GPS port as the run opens it: a setting that names a port opens its virtual
// port; one that names none gets its message.
void OpenNamedPort(PortRole role, int32_t setting, const char* what, int32_t (*open)()) {
  if (PortComNumber(role, setting) != 0) {
    FUZZ_CHECK(open() == 1);
  } else {
    FUZZ_CHECK(ComFailureText(setting, what).starts_with("Cannot open COM"));
  }
}

// The ports of the run under the RZ27-MK2 build, as StartRunLinks opens them, closed again.
void OpenRunPorts() {
  const SurveySettingsData& s = SurveySettings;
  OpenNamedPort(PortRole::kInstrument, s.instrumentPort, "instrument", OpenInstrumentPort);
  if (s.gpsEnabled > 0) OpenNamedPort(PortRole::kGps, s.gpsPort, "GPS", OpenGpsPort);
  if (s.markerPort != 0 && !MarkerSharesInstrumentPort(s.markerPort, s.instrumentPort)) {
    // A marker setting that names no port gets a message without its number.
    if (PortComNumber(PortRole::kMarker, s.markerPort) != 0) FUZZ_CHECK(OpenMarkerPort() == 1);
  }
  ClosePort(LinkState.instrumentPort);
  ClosePort(LinkState.gpsPort);
  ClosePort(LinkState.markerPort);
}

// What a load leaves in the program-wide state: the values and what it derives from them (the NCC
// flag, the pixel factors and grid, the reading period, the sample divisor, the station).
struct Loaded {
  SurveySettingsData settings;
  PlotStateData plot;
  Rz56CalibrationData rz56;
  WatchdogData watchdog;
  float framePeriodMs;
  int32_t sampleDivisor;
  double station;
};

// Byte for byte, so a difference anywhere shows (each object's padding is zero: ResetLoadedObjects).
bool SameLoaded(const Loaded& a, const Loaded& b) {
  return memcmp(&a.settings, &b.settings, sizeof a.settings) == 0 && memcmp(&a.plot, &b.plot, sizeof a.plot) == 0 &&
         memcmp(&a.rz56, &b.rz56, sizeof a.rz56) == 0 && memcmp(&a.watchdog, &b.watchdog, sizeof a.watchdog) == 0 &&
         memcmp(&a.framePeriodMs, &b.framePeriodMs, sizeof a.framePeriodMs) == 0 &&
         a.sampleDivisor == b.sampleDivisor && memcmp(&a.station, &b.station, sizeof a.station) == 0;
}

// The object with its initial values, as ResetEngineState leaves it, but copied byte for byte from
// a constant one, so that its padding is zero too rather than whatever the reset's copy held.
template <typename T>
void ResetBytes(T& object) {
  static constexpr T kInitial{};
  memcpy(&object, &kInitial, sizeof object);
}

void ResetLoadedObjects() {
  ResetBytes(SurveySettings);
  ResetBytes(PlotState);
  ResetBytes(Rz56Calibration);
  ResetBytes(Watchdog);
}

// The objects copied byte for byte, padding included (a copy of one may leave its tail padding out).
void TakeLoaded(Loaded& loaded) {
  memcpy(&loaded.settings, &SurveySettings, sizeof loaded.settings);
  memcpy(&loaded.plot, &PlotState, sizeof loaded.plot);
  memcpy(&loaded.rz56, &Rz56Calibration, sizeof loaded.rz56);
  memcpy(&loaded.watchdog, &Watchdog, sizeof loaded.watchdog);
  loaded.framePeriodMs = LinkState.framePeriodMs;
  loaded.sampleDivisor = LinkState.sampleDivisor;
  loaded.station = SurveyRun.station;
}

void PutLoaded(const Loaded& loaded) {
  SurveySettings = loaded.settings;
  PlotState = loaded.plot;
  Rz56Calibration = loaded.rz56;
  Watchdog = loaded.watchdog;
  LinkState.framePeriodMs = loaded.framePeriodMs;
  LinkState.sampleDivisor = loaded.sampleDivisor;
  SurveyRun.station = loaded.station;
}

void SelectBuild(int32_t model) {
  BuildSwitches switches;
  switches.modelIndex = model;
  FillBuildConfig(switches);
}

// A clean start under the build, and the input read as the program's start reads it (no plot
// height yet); what it left into `loaded`.
void Load(int32_t model, const uint8_t* data, size_t size, Loaded& loaded) {
  ResetEngineState();
  ResetLoadedObjects();
  SelectBuild(model);
  survey::SettingsBytes in(data, size);
  char line[kSettingsLineMax];
  if (ReadLine(in, line) >= 0) ReadSettings(in);  // the value lines after the version line
  FUZZ_CHECK(SurveySettings.dataFolder[SurveySettingsData::kDataFolderMax] == 0);
  FUZZ_CHECK(SurveySettings.surveyLine[SurveySettingsData::kSurveyLineMax] == 0);
  FUZZ_CHECK(Watchdog.readingIntervalMs >= 1);
  FUZZ_CHECK(LinkState.sampleDivisor >= 1);
  CheckPlot();
  TakeLoaded(loaded);
}

// A clean state under the build holding the load.
void Restore(int32_t model, const Loaded& loaded) {
  ResetEngineState();
  SelectBuild(model);
  PutLoaded(loaded);
}

// The run start under the build in force.
void StartRun() {
  ScreenLayout.plotHeight = kLoggingPlotHeight;
  if (const auto refusal = PrepareSurveyRun()) {
    FUZZ_CHECK(refusal->starts_with("Com"));
    return;
  }
  CheckPlot();
  FUZZ_CHECK(SurveyRun.state == kRunMonitor);
  if (BuildConfig.modelIndex == kModelRz27Mk2) OpenRunPorts();
}

// What a build's load asks of its model row.
struct LoadKind {
  bool mk2SettingsLines;
  ComponentChoice components;
  DipoleChoice dipoles;
  bool oneScaleGrid;  // displayChoice kScale1Grid
  int32_t component;
  int32_t dipole;
  bool oneMillivoltScale;
  bool requestsReadings;
  bool oneSecondFrames;
  float framePeriodMs;
  bool operator==(const LoadKind&) const = default;
};

LoadKind KindOf(int32_t model) {
  const ModelRow& row = ModelRowOf(model);
  return {row.mk2SettingsLines, row.components,        row.dipoles,
          row.displayChoice == DisplayChoice::kScale1Grid, row.component, row.dipole,
          row.oneMillivoltScale,  row.requestsReadings,  row.oneSecondFrames,
          row.framePeriodMs};
}

// Every build, by the kind of its load.
std::vector<std::vector<int32_t>> BuildsByKind() {
  std::vector<std::vector<int32_t>> kinds;
  for (int32_t model = kModelFirst; model <= kModelLast; ++model) {
    auto same = [&](const std::vector<int32_t>& builds) { return KindOf(builds.front()) == KindOf(model); };
    auto kind = std::find_if(kinds.begin(), kinds.end(), same);
    if (kind == kinds.end()) {
      kinds.push_back({model});
    } else {
      kind->push_back(model);
    }
  }
  return kinds;
}

std::vector<std::vector<int32_t>> Kinds;
std::vector<std::shared_ptr<plat::test::VirtualPort>> Ports;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool everyBuild =
      std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size)) % 64 == 0;
  for (const std::vector<int32_t>& builds : Kinds) {
    Loaded loaded;
    Load(builds.front(), data, size, loaded);
    StartRun();
    for (size_t i = 1; i < builds.size(); ++i) {
      if (everyBuild) {
        Loaded own;
        Load(builds[i], data, size, own);
        FUZZ_CHECK(SameLoaded(own, loaded));
      }
      Restore(builds[i], loaded);
      StartRun();
    }
  }
  // Nothing an input opened is left open for the next one.
  for (const auto& port : Ports) FUZZ_CHECK(!port->IsOpen());
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Kinds = BuildsByKind();
  // COM1 to COM12, every port a setting can name.
  for (int com = 1; com <= 12; ++com) {
    Ports.push_back(plat::test::AttachVirtualPort(com));
    FUZZ_CHECK(Ports.back() != nullptr);
  }
  return 0;
}
