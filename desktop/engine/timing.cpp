/*
 * Copies the build model's frame period into LinkState, then sets how many frames make one reading
 * from SurveySettings.readingInterval.
 */
#include "desktop/engine/timing.h"

#include "common/whole_numbers.h"
#include "desktop/engine/models.h"
#include "desktop/engine/state.h"

namespace desktop {

void ComputeSampleDivisor() {
  const ModelRow& row = ThisModel();
  LinkState.framePeriodMs = row.framePeriodMs;
  if (row.requestsReadings) return;  // readings come when asked: no divisor
  // This flag pins the interval to 1.0 and the divisor to 1.
  if (row.oneSecondFrames) {
    SurveySettings.readingInterval = 1.0f;
    LinkState.sampleDivisor = 1;
    return;
  }
  LinkState.sampleDivisor = survey::SampleDivisor(SurveySettings.readingInterval, row.framePeriodMs);
}

}  // namespace desktop
