// What both programs' settings loads share for the settings that index a list (a setup dialog's
// choice, a survey mode, a port, a trace width, ...): the values each list holds, and the rule
// that a stored value outside its list loads as the build's start value, so that what a dialog or
// a field shows and what a run does with the setting agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/setup_fields.h"

namespace survey {

// The values a list setting can hold: `count` values from `first` on.
struct ListRange {
  int32_t first = 0;
  int32_t count = 0;
  constexpr bool Holds(int32_t value) const { return value >= first && int64_t{value} - first < count; }
};

// The values of a setup list whose first entry stands for `first`.
constexpr ListRange RangeOf(const TextList& list, int32_t first = 0) { return {first, list.count}; }

// The components a build offers in a survey mode (2 is Manual): the RZ12's "Both", "Inphase"
// (0, 1); "Inphase", "Conductivity" (1, 2) on the short-list models, with "Both" (0) in Manual;
// 0 to 2 on a build without the list.
ListRange ComponentRange(bool rz12List, bool shortList, int32_t mode);
// The dipoles: "Vertical", "Horizontal" (0, 1), with "Both" (2) in Manual; the RZ45's six
// separations or readings per station (0 to 5); 0 to 2 on a build without the list.
ListRange DipoleRange(bool pairList, bool separations, int32_t mode);

// The 32-bit setting of `start` that stands where `field` stands in `settings`: the start value of
// one setting, taken from a whole settings object of start values.
template <typename Settings>
int32_t SameSetting(const Settings& settings, const int32_t* field, const Settings& start) {
  const auto at = static_cast<size_t>(reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(&settings));
  int32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const char*>(&start) + at, sizeof value);
  return value;
}

}  // namespace survey
