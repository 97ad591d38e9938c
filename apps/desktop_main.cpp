// Entry of a desktop deliverable: the build's switches come from its compile definitions.
#include <windows.h>

#include "desktop/engine/build_config.h"
#include "desktop/engine/models.h"
#include "desktop/resources/resources.h"
#include "desktop/ui/main_window.h"

// The build stops unless DESKTOP_MODEL is a model that desktop::KnownModel accepts.
static_assert(desktop::KnownModel(DESKTOP_MODEL), "a desktop app builds a model of the line");
// Any nonzero DESKTOP_MONITOR_VARIANT compiles only together with model 7; a plain build (variant
// 0) takes any known model.
static_assert(DESKTOP_MONITOR_VARIANT == 0 || DESKTOP_MODEL == 7, "the monitoring variant is an RZ27-MK2 build");

namespace {

// Copies the compile definitions into the switches, fills the build config and registers the
// resources before desktop::WinMain runs, and returns its result as the exit code.
int WINAPI AppWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  desktop::BuildSwitches switches;
  switches.modelIndex = DESKTOP_MODEL;
  switches.gpsSimulator = DESKTOP_GPS_SIMULATOR;
  switches.smallLayout = DESKTOP_SMALL_LAYOUT;
  switches.monitorVariant = DESKTOP_MONITOR_VARIANT;
  desktop::FillBuildConfig(switches);
  desktop::RegisterDesktopResources();
  return desktop::WinMain(instance, previous, commandLine, showCommand);
}

}  // namespace

// Builds one function-local static entry on the first call; the desktop profile puts its
// narrow-string entry point in the third slot and leaves the second null.
const plat::AppEntry& PlatAppEntry() {
  static const plat::AppEntry entry{plat::Profile::Desktop, nullptr, AppWinMain};
  return entry;
}
