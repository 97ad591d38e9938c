/*
 * Checks at compile time that kModelRows has one row per model, in model order, and gives the
 * build's row and two switches taken from that row and the build's settings.
 */
#include "handheld/engine/models.h"

#include <iterator>

#include "handheld/engine/state.h"

namespace handheld {

static_assert(std::size(kModelRows) == kModelCount, "kModelRows holds one row per model");
static_assert(survey::InModelOrder(kModelRows, kModelRz12), "kModelRows is indexed by the model");

const ModelRow& ThisModel() { return ModelRowOf(BuildConfig.modelIndex); }

bool IceBuild() { return ThisModel().iceOption && BuildConfig.zolOptionAvailable == 1; }

bool EnterPausesInPortrait() { return ThisModel().ownPauseKeys && ScreenLayout.portrait == 1; }

}  // namespace handheld
