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

// The list a settings line's integer value indexes.
enum class SettingList : uint8_t {
  kNone,        // no list: the value as read
  kTwo,         // 0 and 1: off/on and no/yes, the instrument types of two entries, a channel shown
                // or not, the RZ56 amplitude, the GPS data and stop bits, the line sequence, the soft
                // marker
  kUnits,       // the program's units
  kSeaWater,    // 0 to 10: 2000 to 3000 mS/m
  kRz56Type,    // 0 to 3: Standard, High Power and their N.C.C. variants
  kSensorSize,  // 0 to 2
  kComPort,     // 0 to 11: COM1 to COM12
  kPauseKey,    // 0 to 3
  kWidth,       // 1 to 4 pixels
  kGrid,        // the build's grid entries
  kBaud,        // 0 to 5
  kParity,      // 0 to 2
  kSurveyMode,  // 0 to 2: Auto, Wheel, Manual
  kComponent,   // the build's components in the survey mode read before it
  kDipole,      // the build's dipoles in that survey mode
  kMk2Type,     // 1 and 2
  kDirection,   // 0 to 3
  kMarkerPort,  // 0 (none) and the ports of the program's marker list
};

// What a program and its build say of the lists that differ between them.
struct BuildLists {
  int32_t units = 2;        // entries of the units list
  int32_t markerPorts = 1;  // entries of the marker port list, "Disabled" included
  int32_t grids = 2;        // entries of the grid list; 1 for a build with one scale and no list
  bool rz12Components = false;   // "Both", "Inphase"
  bool shortComponents = false;  // "Inphase", "Conductivity", and "Both" ahead of them in Manual
  bool pairDipoles = false;      // "Vertical", "Horizontal", and "Both" in Manual
  bool separations = false;      // the RZ45's six separations (readings per station in Manual)
};

// The component and dipole lists of a model row of either program, whose component and dipole
// choices are named alike.
template <typename Row>
void TakeRowLists(const Row& row, BuildLists* lists) {
  using Components = decltype(row.components);
  using Dipoles = decltype(row.dipoles);
  lists->rz12Components = row.components == Components::kRz12;
  lists->shortComponents = row.components == Components::kShortOrLong;
  lists->pairDipoles = row.dipoles == Dipoles::kVerticalHorizontal;
  lists->separations = row.dipoles == Dipoles::kSeparations;
}

// The values `list` holds on the build; the component and dipole lists in survey mode `mode` (2 is
// Manual). A build without a component or dipole list holds 0 to 2 for them.
ListRange RangeOfList(SettingList list, const BuildLists& build, int32_t mode);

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
