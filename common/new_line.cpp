/*
 * Works out the New Line proposal. The line number moves on by the increment, clamped so that its
 * "%.2f" text still fits an 11-character name. An Alternate survey also reverses the station
 * stepping from the current station.
 */
#include "common/new_line.h"

#include <algorithm>
#include <cmath>

namespace survey {

float TypedLineIncrement(double value) {
  constexpr double kLowest = -9999999.0;   // "-9999999.00"
  constexpr double kHighest = 99999992.0;  // "99999992.00"; the next float up, 1e8, takes 12
  return std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, kLowest, kHighest));
}

int32_t OppositeDirection(int32_t direction) { return direction >= 0 && direction <= 3 ? 3 - direction : direction; }

NewLineProposal ProposeNewLine(float lineValue, float lineIncrement, bool alternate, int32_t direction,
                               double startStation, float stationIncrement, double station) {
  NewLineProposal p;
  // The sum is taken in double and clamped before narrowing, so 99999992 + 10 gives 99999992.
  const double next = static_cast<double>(lineValue) + static_cast<double>(lineIncrement);
  p.line = TypedLineIncrement(next);
  if (alternate) {
    p.start = station;
    // Negating the increment makes the new line count back from where the last line stopped.
    p.increment = -stationIncrement;
    p.direction = OppositeDirection(direction);
  } else {
    p.start = startStation;
    p.increment = stationIncrement;
    p.direction = direction;
  }
  return p;
}

}  // namespace survey
