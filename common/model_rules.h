// The rules of the shared code that each program's model row names: the meter decoder's rule for
// the model's frames and the trace rule of the channels it plots. A model's row points to its rules
// by these names, so that one row holds everything about one model.
#pragma once

#include <cstddef>
#include <cstdint>

namespace survey {

// The meter frame formats, one decoding rule each (common/decoders.h). kNone: the model sends no
// meter frames, and a meter decoding of its bytes gives nothing.
enum class MeterFormat : uint8_t { kNone, kRz12, kRz27B, kRz27Dd, kRz27, kRz45, kRz89, kZol12, kCount };

// The shared trace rules (common/trace_choice.h). kNone plots nothing: the RZ56 family, whose strip
// chart has rules of its own, and a model outside the line. The RZ89 and the ZOL12 plot their two
// channels whatever the settings.
enum class TraceRule : uint8_t { kNone, kRz12, kRz27B, kRz27Dd, kRz27, kRz45, kTwoChannels, kRz27Mk2, kCount };

// Whether a table keyed by one of these rules holds row i for the rule numbered i.
template <class Rows>
constexpr bool InRuleOrder(const Rows& rows) {
  std::size_t i = 0;
  for (const auto& row : rows) {
    if (static_cast<std::size_t>(row.rule) != i++) return false;
  }
  return true;
}

}  // namespace survey
