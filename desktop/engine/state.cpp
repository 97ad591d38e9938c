/*
 * Defines every program-wide engine state object, each starting with its initial values when the
 * program starts. ResetEngineState rebuilds all of them in place for tests, and CopyLiveFrame
 * gives a reading handler its own copy of the latest link frame.
 */
#include "desktop/engine/state.h"

#include <cstring>

namespace desktop {

AppWindowsData AppWindows;
BuildConfigData BuildConfig;
GpsBoxFieldsData GpsBoxFields;
GpsBoxStateData GpsBoxState;
GpsMonitorData GpsMonitor;
GpsStateData GpsState;
LinkStateData LinkState;
MainMenuData MainMenu;
PlotStateData PlotState;
Rz27Mk2CalibrationData Rz27Mk2Calibration;
Rz56CalibrationData Rz56Calibration;
ScreenLayoutData ScreenLayout;
SurveyRunData SurveyRun;
SurveySettingsData SurveySettings;
TraceSetData TraceSet;
WatchdogData Watchdog;
WorkerThreadsData WorkerThreads;

// Objects are rebuilt one at a time, in this order; an object added above needs its own line here,
// or tests keep its old values.
void ResetEngineState() {
  ResetObject(AppWindows);
  ResetObject(BuildConfig);
  ResetObject(GpsBoxFields);
  ResetObject(GpsBoxState);
  ResetObject(GpsMonitor);
  ResetObject(GpsState);
  ResetObject(LinkState);
  ResetObject(MainMenu);
  ResetObject(PlotState);
  ResetObject(Rz27Mk2Calibration);
  ResetObject(Rz56Calibration);
  ResetObject(ScreenLayout);
  ResetObject(SurveyRun);
  ResetObject(SurveySettings);
  ResetObject(TraceSet);
  ResetObject(Watchdog);
  ResetObject(WorkerThreads);
}

FrameCopy CopyLiveFrame() {
  FrameCopy copy;
  // copy.bytes has the same size as LinkState.frame, so the whole buffer is copied, not just
  // frameLength bytes.
  std::memcpy(copy.bytes, LinkState.frame, sizeof copy.bytes);
  return copy;
}

}  // namespace desktop
