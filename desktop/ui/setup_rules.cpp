/*
 * Gives the setup dialogs their rules as stateless functions of the model number and survey mode.
 * Each list comes from a fixed wide-string table, chosen by a field of the model's row from
 * ModelRowOf (components, dipoles, types, markers). Component positions are left to the survey
 * helpers, given a flag for whether the model has the mode-dependent short list. Mode switches are
 * pure transforms that take the old choice or slots and return the new ones, so the dialog must
 * store what it gets back. The display-option helpers map control ids to channels and keep at
 * least one channel on.
 */
#include "desktop/ui/setup_rules.h"

#include <algorithm>
#include <string_view>

#include "desktop/engine/models.h"
#include "desktop/engine/state.h"
#include "desktop/resources/dialog_ids.h"

namespace desktop {
namespace {

using survey::List;

// The positions follow the mode numbers (Auto, Wheel, Manual), the same order SwitchIncrement uses
// to index its three slots.
constexpr const wchar_t* kModes[] = {L"Auto", L"Wheel", L"Manual"};
constexpr const wchar_t* kRz12Components[] = {L"Both", L"Inphase"};
constexpr const wchar_t* kShortComponents[] = {L"Inphase", L"Conductivity"};
constexpr const wchar_t* kLongComponents[] = {L"Both", L"Inphase", L"Conductivity"};
constexpr const wchar_t* kDipoles[] = {L"Vertical", L"Horizontal", L"Both"};
// The RZ45-3 shows these outside Manual and the six reading counts in Manual, so a stored dipole
// index stays within 0 to 5 across a switch.
constexpr const wchar_t* kConfigurations[] = {L"Vertical-10m",   L"Vertical-20m",   L"Vertical-40m",
                                              L"Horizontal-10m", L"Horizontal-20m", L"Horizontal-40m"};
constexpr const wchar_t* kReadings[] = {L"1 reading", L"2 reading", L"3 reading",
                                        L"4 reading", L"5 reading", L"6 reading"};
constexpr const wchar_t* kRz56Types[] = {L"Standard", L"High Power"};
constexpr const wchar_t* kRz12Types[] = {L"Standard 3.6 m", L"Short 2.0 m"};
constexpr const wchar_t* kMk2Types[] = {L"RZ27-MK2-1", L"RZ27-MK2"};
constexpr const wchar_t* kSensorSizes[] = {L"1 x 0.5 m", L"1 x 1 m", L"0.5 x 0.5 m"};
constexpr const wchar_t* kPauseKeys[] = {L"any key", L"<Enter>", L"<Space Bar>", L"<P>"};
constexpr const wchar_t* kMk2PauseKeys[] = {L"any non numeric key", L"<Enter>", L"<Space Bar>", L"<P>"};
// Position 0 disables the marker port, and position n is COMn.
constexpr const wchar_t* kMarkerPorts[] = {L"Disabled", L"COM1:", L"COM2:",  L"COM3:",  L"COM4:",  L"COM5:", L"COM6:",
                                           L"COM7:",    L"COM8:", L"COM9:", L"COM10:", L"COM11:", L"COM12:"};
constexpr const wchar_t* kSoftMarkers[] = {L"Disabled", L"any numeric key"};
constexpr const wchar_t* kUnits[] = {L"meters", L"feet", L"US Survey Feet"};

// These are positions in kDipoles, used when a switch out of Manual drops the third entry.
constexpr int32_t kDipoleVertical = 0;
constexpr int32_t kDipoleBoth = 2;

// True for the models whose component list changes with the mode; the survey helpers need it to
// map between list positions and component values.
bool ShortComponentList(int32_t model) { return ModelRowOf(model).components == ComponentChoice::kShortOrLong; }

}  // namespace

TextList SurveyModeList() { return List(kModes); }

TextList ComponentList(int32_t model, int32_t mode) {
  switch (ModelRowOf(model).components) {
    case ComponentChoice::kRz12: return List(kRz12Components);
    // Manual gets three entries with "Both" first, the other modes two, so one component sits at
    // different positions in each; ComponentIndexOnSwitch maps between them.
    case ComponentChoice::kShortOrLong: return mode == kModeManual ? List(kLongComponents) : List(kShortComponents);
    case ComponentChoice::kNone: break;
  }
  // This empty list covers kNone and any row value outside the cases.
  return {};
}

int ComponentIndexOf(int32_t model, int32_t mode, int32_t component) {
  return survey::ComponentPosition(ShortComponentList(model), mode, component);
}

int32_t ComponentOfIndex(int32_t model, int32_t mode, int index) {
  return survey::ComponentAt(ShortComponentList(model), mode, index);
}

// Called when the mode changes with a component chosen, so that the old list's position can be
// carried into the new list.
int ComponentIndexOnSwitch(int32_t model, int32_t oldMode, int32_t newMode, int index) {
  return survey::ComponentPositionOnSwitch(ShortComponentList(model), oldMode, newMode, index);
}

TextList DipoleList(int32_t model, int32_t mode) {
  switch (ModelRowOf(model).dipoles) {
    // The count cuts the same table: the first two entries outside Manual and all three in Manual,
    // so "Both" appears only in Manual.
    case DipoleChoice::kVerticalHorizontal: return TextList{kDipoles, mode == kModeManual ? 3 : 2};
    case DipoleChoice::kSeparations: return mode == kModeManual ? List(kReadings) : List(kConfigurations);
    case DipoleChoice::kNone: break;
  }
  return {};
}

int32_t DipoleOnSwitch(int32_t model, int32_t newMode, int32_t dipole) {
  // Only the Vertical/Horizontal list shrinks with the mode, so the other models' dipole values,
  // the RZ45-3's index included, pass through unchanged.
  if (ModelRowOf(model).dipoles != DipoleChoice::kVerticalHorizontal) return dipole;
  // For example, dipole 2 (Both) switching to Auto becomes 0 (Vertical), the same dipole switching
  // to Manual stays 2, and dipole 1 stays 1 in any mode.
  return newMode != kModeManual && dipole == kDipoleBoth ? kDipoleVertical : dipole;
}

const wchar_t* DipoleLabelOnSwitch(int32_t model, int32_t mode) {
  if (ModelRowOf(model).dipoles != DipoleChoice::kSeparations) return nullptr;
  return mode == kModeManual ? L"Configuration" : L"Dipole/Separ.";
}

ModeBoxes ModeBoxesOf(int32_t model, int32_t mode, bool atOpening) {
  // At opening the template's increment label stays (null); after a switch it is rewritten.
  const wchar_t* increment = atOpening ? nullptr : L"Station Increment";
  switch (mode) {
    case kModeAuto:
      return {L"Readings/s", RateBox::kRate, increment};
    case kModeWheel:
      // Wheel mode never takes a rate, so its box always shows as not available.
      return {L"Readings/s", RateBox::kNotAvailable, atOpening ? nullptr : L"Wheel Increment"};
    default:
      break;
  }
  // Any mode that is neither Auto nor Wheel reaches here. After a switch, models whose row sets
  // requestsReadings show the rate as not available, but at opening they still get the samples box
  // below.
  if (ModelRowOf(model).requestsReadings && !atOpening) return {L"Readings/s", RateBox::kNotAvailable, increment};
  // The label is singular at opening and plural after a switch.
  return {atOpening ? L"Sample/Rdg" : L"Samples/Rdg", RateBox::kSamples, increment};
}

IncrementSlots SwitchIncrement(IncrementSlots slots, int32_t oldMode, int32_t newMode) {
  // The save must come before the load. Example: slots {0.5, 1, 2} with 0.7 shown, switching from
  // 0 to 2, gives slot 0 = 0.7 and 2 shown. A mode outside the range is skipped.
  if (oldMode >= kModeAuto && oldMode <= kModeManual) slots.slot[oldMode] = slots.current;
  if (newMode >= kModeAuto && newMode <= kModeManual) slots.current = slots.slot[newMode];
  return slots;
}

// The typed rate is held in range by survey::TypedRate and inverted into seconds per reading, so a
// typed 4 gives 0.25.
float IntervalOfTypedRate(double typed) { return 1.0f / survey::TypedRate(typed); }

// The raw key code is compared with both letter cases.
bool IsCancelKey(WPARAM key) { return key == 'C' || key == 'c'; }

TextList TypeList(int32_t model) {
  switch (ModelRowOf(model).types) {
    case TypeChoice::kRz56: return List(kRz56Types);
    case TypeChoice::kRz12: return List(kRz12Types);
    case TypeChoice::kMk2: return List(kMk2Types);
    case TypeChoice::kNone: break;
  }
  return {};
}

TextList SensorSizeList() { return List(kSensorSizes); }
// The digits are soft markers where the model has them: any other key pauses.
TextList PauseKeyList(int32_t model) { return ModelRowOf(model).markers ? List(kMk2PauseKeys) : List(kPauseKeys); }
TextList MarkerPortList() { return List(kMarkerPorts); }
TextList SoftMarkerList() { return List(kSoftMarkers); }
TextList UnitsList() { return List(kUnits); }

std::wstring PortLabel(int32_t model) {
  const std::string_view label = ModelRowOf(model).portLabel;
  // One trailing colon is dropped and each byte is widened to a wchar_t by value, so "RZ12 Port:"
  // gives L"RZ12 Port".
  return std::wstring(label.begin(), label.ends_with(':') ? label.end() - 1 : label.end());
}

// Stored types 2 and 3, the N.C.C. entries of the start screen's four-type table, set the flag; 0
// and 1 do not.
int32_t NccFlagOf(int32_t rz56Type) { return rz56Type > 1 ? 1 : 0; }

int DisplayChannelCount(int32_t model) { return ModelRowOf(model).displayChannels; }

namespace {
// A linear search of the eight ids: the first match wins, so a repeated id resolves to the lower
// channel, and -1 means no match.
int ChannelOf(const uint16_t (&ids)[8], int id) {
  for (int c = 0; c < 8; ++c) {
    if (ids[c] == id) return c;
  }
  return -1;
}
}  // namespace

int ColourButtonChannel(int id) { return ChannelOf(kDisplayColourIds, id); }
int CheckBoxChannel(int id) { return ChannelOf(kDisplayCheckIds, id); }
int WidthListChannel(int id) { return ChannelOf(kDisplayWidthIds, id); }

// Only the model's first n channels are checked; if any is on, nothing changes. Otherwise the
// row's keptChannel is set, so the array must hold all eight entries.
void KeepOneVisible(int32_t model, int32_t visible[8]) {
  const int n = DisplayChannelCount(model);
  for (int c = 0; c < n; ++c) {
    if (visible[c] != 0) return;
  }
  visible[ModelRowOf(model).keptChannel] = 1;
}

// Both ends are clamped before the widening check. Example: min 5, max 3, widen 10 gives 5 to 15,
// and an equal pair 5, 5 with widen 100 gives 5 to 105.
ScaleRange WidenedScale(double min, double max, double widen) {
  constexpr double kLimit = 1000000.0;
  ScaleRange s{std::clamp(min, -kLimit, kLimit), std::clamp(max, -kLimit, kLimit)};
  if (s.max <= s.min) s.max = s.min + widen;
  return s;
}

}  // namespace desktop
