// The median of a benchmark's samples, which each benchmark reports as a counter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The middle sample (the upper of the two middle ones for an even count), or 0 for none. Reorders
// the samples.
inline double Median(std::vector<double>& samples) {
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

}  // namespace bench
