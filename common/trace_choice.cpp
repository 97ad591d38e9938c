#include "common/trace_choice.h"

#include <algorithm>
#include <iterator>

namespace survey {
namespace {

constexpr int32_t kModeManual = 2;
constexpr int32_t kDipoleV = 0;
constexpr int32_t kDipoleH = 1;
constexpr int32_t kDipoleBoth = 2;
constexpr int32_t kComponentBoth = 0;
constexpr int32_t kComponentInphase = 1;
constexpr int32_t kComponentConductivity = 2;
constexpr int32_t kGridScale1 = 0;
constexpr int32_t kGridScale2 = 1;

// The dipole pairs of the RZ12, RZ27B, RZ27 and RZ27-MK2: even channels are vertical, odd ones
// horizontal. Manual plots a channel unless the other dipole alone is set; Auto and Wheel only
// for its own dipole.
bool DipoleFits(int channel, bool manual, int32_t dipole) {
  const bool vertical = channel % 2 == 0;
  if (manual) return dipole != (vertical ? kDipoleH : kDipoleV);
  return dipole == (vertical ? kDipoleV : kDipoleH);
}

// The component split of the RZ27-DD and RZ27: channels 0 and 1 conductivity, 2 and 3 inphase.
// Manual plots a quantity unless the other one alone is set; Auto and Wheel store 1 (inphase) or
// 2 (conductivity) and plot that one only.
bool ComponentFits(int channel, bool manual, int32_t component) {
  const bool conductivity = channel < 2;
  if (manual) return component != (conductivity ? kComponentInphase : kComponentConductivity);
  return component == (conductivity ? kComponentConductivity : kComponentInphase);
}

// Auto and Wheel on the RZ27 family: the grid follows the one quantity plotted.
int32_t GridOfComponent(int32_t component) {
  if (component == kComponentConductivity) return kGridScale1;
  if (component == kComponentInphase) return kGridScale2;
  return -1;
}

// The grid group that Auto and Wheel set: none; scale 2 for component Inphase (the RZ12); or the
// group of the one quantity plotted.
enum class GridRule : uint8_t { kNone, kInphase, kOfComponent };

// What each trace rule asks of the shared tests.
struct TraceRuleRow {
  TraceRule rule;
  uint8_t channels;          // the rule's channels, a bit each
  bool byDipole;             // DipoleFits
  bool byComponent;          // ComponentFits
  bool conductivityOnBoth;   // conductivity only with component Both
  bool channelPerDipole;     // the dipole setting names the one channel of Auto and Wheel and, in
                             // Manual, the readings per station ("1 reading" to "6 readings")
  GridRule grid;
};

// Indexed by the rule.
constexpr TraceRuleRow kTraceRules[] = {
    {.rule = TraceRule::kNone, .channels = 0x00, .byDipole = false, .byComponent = false,
     .conductivityOnBoth = false, .channelPerDipole = false, .grid = GridRule::kNone},
    {.rule = TraceRule::kRz12, .channels = 0x0F, .byDipole = true, .byComponent = false, .conductivityOnBoth = true,
     .channelPerDipole = false, .grid = GridRule::kInphase},
    {.rule = TraceRule::kRz27B, .channels = 0x0F, .byDipole = true, .byComponent = false,
     .conductivityOnBoth = false, .channelPerDipole = false, .grid = GridRule::kOfComponent},
    {.rule = TraceRule::kRz27Dd, .channels = 0x0F, .byDipole = false, .byComponent = true,
     .conductivityOnBoth = false, .channelPerDipole = false, .grid = GridRule::kOfComponent},
    {.rule = TraceRule::kRz27, .channels = 0x0F, .byDipole = true, .byComponent = true, .conductivityOnBoth = false,
     .channelPerDipole = false, .grid = GridRule::kOfComponent},
    {.rule = TraceRule::kRz45, .channels = 0x3F, .byDipole = false, .byComponent = false,
     .conductivityOnBoth = false, .channelPerDipole = true, .grid = GridRule::kNone},
    {.rule = TraceRule::kTwoChannels, .channels = 0x05, .byDipole = false, .byComponent = false,
     .conductivityOnBoth = false, .channelPerDipole = false, .grid = GridRule::kNone},
    {.rule = TraceRule::kRz27Mk2, .channels = 0xFF, .byDipole = true, .byComponent = false,
     .conductivityOnBoth = false, .channelPerDipole = false, .grid = GridRule::kNone},
};
static_assert(std::size(kTraceRules) == static_cast<size_t>(TraceRule::kCount), "one row per trace rule");
static_assert(InRuleOrder(kTraceRules), "the trace rules are indexed by the rule");

bool Plotted(const TraceRuleRow& r, int channel, bool manual, int32_t dipole, int32_t component) {
  if ((r.channels & (1u << channel)) == 0) return false;
  if (r.channelPerDipole) return manual || dipole == channel;
  if (r.byDipole && !DipoleFits(channel, manual, dipole)) return false;
  if (r.byComponent && !ComponentFits(channel, manual, component)) return false;
  return !r.conductivityOnBoth || channel >= 2 || component == kComponentBoth;
}

// Manual: one reading per dipole (Both: two) and per quantity (component Both: two), or the
// readings per station of the dipole setting.
int32_t ReadingsPerStation(const TraceRuleRow& r, int32_t dipole, int32_t component) {
  if (r.channelPerDipole) return std::clamp(dipole, 0, 5) + 1;
  const int32_t dipoles = r.byDipole && dipole == kDipoleBoth ? 2 : 1;
  const int32_t components = r.byComponent && component == kComponentBoth ? 2 : 1;
  return dipoles * components;
}

int32_t GridOf(GridRule rule, int32_t component) {
  switch (rule) {
    case GridRule::kInphase:
      return component == kComponentInphase ? kGridScale2 : -1;
    case GridRule::kOfComponent:
      return GridOfComponent(component);
    default:
      return -1;
  }
}

}  // namespace

TraceChoice ChooseTraces(TraceRule ruleName, int32_t surveyMode, int32_t dipole, int32_t component) {
  TraceChoice t;
  const auto i = static_cast<size_t>(ruleName);
  if (i >= std::size(kTraceRules) || ruleName == TraceRule::kNone) return t;
  const TraceRuleRow& rule = kTraceRules[i];
  const bool manual = surveyMode == kModeManual;
  for (int c = 0; c < kTraceChannels; ++c) t.plot[c] = Plotted(rule, c, manual, dipole, component);
  if (manual) {
    t.perStation = ReadingsPerStation(rule, dipole, component);
  } else {
    t.gridScale = GridOf(rule.grid, component);
  }
  return t;
}

}  // namespace survey
