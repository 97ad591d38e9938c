/*
 * Gives each list setting the range of values it may hold on a build, so that a stored value
 * outside the range can load as the start value instead. Fixed lists return literal ranges. Setup
 * lists take their range from the entry count of their text list. The component and dipole ranges
 * depend on the build's model row and on the survey mode.
 */
#include "common/list_settings.h"

namespace survey {

namespace {

// Survey mode 2, Manual, is the only mode in which the short component and pair dipole lists offer
// their "Both" entry.
constexpr int32_t kManual = 2;

ListRange ComponentRange(const BuildLists& build, int32_t mode) {
  if (build.rz12Components) return {0, 2};
  // Outside Manual the leading "Both" (value 0) is not offered, so only 1 and 2 hold; in mode 0 a
  // stored 0 falls outside and loads as the start value.
  if (build.shortComponents && mode != kManual) return {1, 2};
  return {0, 3};
}

ListRange DipoleRange(const BuildLists& build, int32_t mode) {
  // The six separations hold in every mode.
  if (build.separations) return {0, 6};
  if (build.pairDipoles && mode != kManual) return {0, 2};
  // A build with neither list still holds 0 to 2 here.
  return {0, 3};
}

}  // namespace

ListRange RangeOfList(SettingList list, const BuildLists& build, int32_t mode) {
  switch (list) {
    case SettingList::kNone:
      break;
    case SettingList::kTwo:
      return {0, 2};
    case SettingList::kUnits:
      return {0, build.units};
    case SettingList::kSeaWater:
      return {0, 11};
    case SettingList::kRz56Type:
    case SettingList::kPauseKey:
      return {0, 4};
    case SettingList::kSensorSize:
    case SettingList::kSurveyMode:
      return {0, 3};
    case SettingList::kComPort:
      return RangeOf(ComPortList());
    case SettingList::kWidth:
      return RangeOf(WidthList(), 1);
    case SettingList::kGrid:
      return {0, build.grids};
    case SettingList::kBaud:
      return RangeOf(BaudList());
    case SettingList::kParity:
      return RangeOf(ParityList());
    case SettingList::kComponent:
      return ComponentRange(build, mode);
    case SettingList::kDipole:
      return DipoleRange(build, mode);
    case SettingList::kMk2Type:
      return {1, 2};
    case SettingList::kDirection:
      return RangeOf(DirectionList());
    case SettingList::kMarkerPort:
      return {0, build.markerPorts};
  }
  return {0, 0};  // not asked: a line without a list keeps what it read
}

}  // namespace survey
