/*
 * Evaluates the line's anomaly and drift from a frame number; the !(frame >= 0) test also sends
 * NaN to 0.
 */
#include "sim/survey_line.h"

#include <cmath>

namespace sim {

double LineAnomaly(double frame) {
  if (!(frame >= 0)) return 0;
  const double z = (std::fmod(frame, kLineAnomalyEvery) - kLineAnomalyEvery / 2) / kLineAnomalyWidth;
  return std::exp(-z * z / 2);
}

double LineDrift(double frame) {
  if (!(frame >= 0)) return 0;
  return (1 - std::cos(M_PI * frame / kLineDriftFrames)) / 2;
}

}  // namespace sim
