// Entry of a handheld deliverable: the build's switches come from its compile definitions.
#include <windows.h>

#include "handheld/engine/build_config.h"
#include "handheld/engine/models.h"
#include "handheld/resources/resources.h"
#include "handheld/shell/shell.h"

// The build stops unless HANDHELD_MODEL is a model that handheld::KnownModel accepts.
static_assert(handheld::KnownModel(HANDHELD_MODEL), "a handheld app builds a model of the line");

namespace {

// Copies the five compile definitions into the switches, fills the build config and registers the
// resources, then runs handheld::WinMain with the wide command line and returns its result.
int WINAPI AppWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  handheld::BuildSwitches switches;
  switches.modelIndex = HANDHELD_MODEL;
  switches.zolOptionAvailable = HANDHELD_ZOL_OPTION;
  switches.storageRoot = HANDHELD_STORAGE_ROOT;
  switches.rz27Scale10 = HANDHELD_RZ27_SCALE10;
  switches.rz27Mk2Diagnostics = HANDHELD_RZ27MK2_DIAGNOSTICS;
  handheld::FillBuildConfig(switches);
  handheld::RegisterHandheldResources();
  return handheld::WinMain(instance, previous, commandLine, showCommand);
}

}  // namespace

// One static entry for the handheld profile: its wide-string entry point sits in the second slot,
// and the third slot stays null.
const plat::AppEntry& PlatAppEntry() {
  static const plat::AppEntry entry{plat::Profile::Handheld, AppWinMain, nullptr};
  return entry;
}
