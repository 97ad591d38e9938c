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
#include <windows.h>

#include <plat/test_comm.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "desktop/engine/build_config.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int32_t model = kModelFirst; model <= kModelLast; ++model) {
    ResetEngineState();
    BuildSwitches switches;
    switches.modelIndex = model;
    FillBuildConfig(switches);
    survey::SettingsBytes in(data, size);
    char line[kSettingsLineMax];
    if (ReadLine(in, line) >= 0) ReadSettings(in);  // the value lines after the version line
    FUZZ_CHECK(SurveySettings.dataFolder[SurveySettingsData::kDataFolderMax] == 0);
    FUZZ_CHECK(SurveySettings.surveyLine[SurveySettingsData::kSurveyLineMax] == 0);
    FUZZ_CHECK(Watchdog.readingIntervalMs >= 1);
    FUZZ_CHECK(LinkState.sampleDivisor >= 1);
    CheckPlot();

    ScreenLayout.plotHeight = kLoggingPlotHeight;
    if (const auto refusal = PrepareSurveyRun()) {
      FUZZ_CHECK(refusal->starts_with("Com"));
      continue;
    }
    CheckPlot();
    FUZZ_CHECK(SurveyRun.state == kRunMonitor);
    if (model == kModelRz27Mk2) OpenRunPorts();
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // COM1 to COM12, every port a setting can name.
  for (int com = 1; com <= 12; ++com) FUZZ_CHECK(plat::test::AttachVirtualPort(com) != nullptr);
  return 0;
}
