// The survey line that the simulators' default streams play, one point a frame (the programs
// take several frames a reading from the faster instruments): a smooth anomaly over a slowly
// drifting background, as a buried conductor shows along a line walked at an even pace. Each
// instrument maps the levels onto its own quantities, inside its default scales.
#pragma once

namespace sim {

// The anomaly at frame i: a bell every kLineAnomalyEvery frames, kLineAnomalyWidth frames wide
// (its standard deviation), the first peak half a period in; near 0 between the bells, 1 at
// their peaks. Before frame 0 it is 0.
constexpr double kLineAnomalyEvery = 110;
constexpr double kLineAnomalyWidth = 13;
double LineAnomaly(double frame);
// The background's drift at frame i: 0 at frame 0, rising along a half cosine to 1 over
// kLineDriftFrames, falling back over the next as many, and so on.
constexpr double kLineDriftFrames = 6600;
double LineDrift(double frame);

}  // namespace sim
