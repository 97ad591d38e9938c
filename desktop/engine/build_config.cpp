/*
 * Copies the switches into BuildConfig's BuildSwitches part, then takes the record length from the
 * model's row.
 */
#include "desktop/engine/build_config.h"

#include "desktop/engine/models.h"

namespace desktop {

void FillBuildConfig(const BuildSwitches& switches) {
  static_cast<BuildSwitches&>(BuildConfig) = switches;
  BuildConfig.recordLength = ModelRowOf(switches.modelIndex).recordLength;
}

}  // namespace desktop
