#include "common/list_settings.h"

namespace survey {

namespace {
constexpr int32_t kManual = 2;
}  // namespace

ListRange ComponentRange(bool rz12List, bool shortList, int32_t mode) {
  if (rz12List) return {0, 2};
  if (shortList && mode != kManual) return {1, 2};
  return {0, 3};
}

ListRange DipoleRange(bool pairList, bool separations, int32_t mode) {
  if (separations) return {0, 6};
  if (pairList && mode != kManual) return {0, 2};
  return {0, 3};
}

}  // namespace survey
