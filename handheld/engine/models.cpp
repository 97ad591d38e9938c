#include "handheld/engine/models.h"

#include <iterator>

#include "handheld/engine/state.h"

namespace handheld {

static_assert(std::size(kModelRows) == kModelCount, "kModelRows holds one row per model");
static_assert(survey::InModelOrder(kModelRows, kModelRz12), "kModelRows is indexed by the model");

const ModelRow& BuildModel() { return ModelRowOf(BuildConfig.modelIndex); }

bool IceBuild() { return BuildModel().iceOption && BuildConfig.zolOptionAvailable == 1; }

bool EnterPausesInPortrait() { return BuildModel().ownPauseKeys && ScreenLayout.portrait == 1; }

}  // namespace handheld
