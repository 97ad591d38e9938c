// The instrument model numbers of BuildConfig.modelIndex, the same in both programs; the RZ56
// family (below 0) exists only in the desktop builds.
#pragma once

#include <cstdint>

namespace survey {

enum Model : int32_t {
  kModelRz56 = -2,
  kModelRz56Mk2 = -1,
  kModelRz12 = 0,
  kModelRz27B = 1,
  kModelRz27Dd = 2,
  kModelRz27 = 3,
  kModelRz45 = 4,
  kModelRz89 = 5,
  kModelZol12 = 6,
  kModelRz27Mk2 = 7,
};

// The line of models, kModelFirst to kModelLast: the desktop builds every one, the handheld those
// from kModelRz12 on. A new model moves kModelLast (or, for one the desktop alone builds,
// kModelFirst), and every table keyed by the model then fails to compile until it has the new
// model's row.
inline constexpr int32_t kModelFirst = kModelRz56;
inline constexpr int32_t kModelLast = kModelRz27Mk2;

// The model number of the row an unknown model gets: none of the line's.
inline constexpr int32_t kModelUnknown = -100;

// Whether a table keyed by the model holds row i for model first + i.
template <class Rows>
constexpr bool InModelOrder(const Rows& rows, int32_t first) {
  int32_t model = first;
  for (const auto& row : rows) {
    if (row.model != model++) return false;
  }
  return true;
}

}  // namespace survey
