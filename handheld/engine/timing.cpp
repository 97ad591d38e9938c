/*
 * Turns the reading interval into frames per reading and readings per second for the model's frame
 * family, and runs the loop that keeps the device from going idle.
 */
#include "handheld/engine/timing.h"

#include <cmath>

#include "common/whole_numbers.h"
#include "handheld/engine/state.h"

namespace handheld {

namespace {

// The frame periods and clamps are passed to ComputeSampleDivisorCore as periodMs and clamp.
constexpr double kMeterPeriodMs = 91.0;
constexpr double kMk2PeriodMs = 47.0;
constexpr int kMeterClamp = 11;
constexpr int kMk2Clamp = 20;
constexpr DWORD kKeepAlivePeriodMs = 59000;

using survey::ClampedWhole;

}  // namespace

void ComputeSampleDivisorCore(double periodMs, int clamp, int32_t* divisor, int32_t* perSecond) {
  const double interval = SurveySettings.readingInterval;
  *divisor = survey::SampleDivisor(interval, periodMs);
  double perSecondExact;
  if (interval == 0.0) {
    // The clamp is the most readings per second, so an interval of 0 gives 11 on the meter and 20
    // on the RZ27-MK2.
    perSecondExact = clamp;  // as many as the instrument sends
  } else if (interval <= 1.0) {
    perSecondExact = 1.0 / interval;
  } else {
    // Above 1 s one is added: an interval of 2.0 gives 0.5 + 1 = 1.5, which becomes 1.
    perSecondExact = 1.0 / interval + 1.0;
  }
  *perSecond = ClampedWhole(perSecondExact, 1.0, clamp > 1 ? clamp : 1);
}

void ComputeSampleDivisor() {
  // This is set first, so the ZOL12 and kNone keep the meter period.
  LinkState.framePeriodMs = static_cast<float>(kMeterPeriodMs);
  switch (ThisModel().frames) {
    case FrameFamily::kMeter:
      ComputeSampleDivisorCore(kMeterPeriodMs, kMeterClamp, &LinkState.sampleDivisor,
                               &LinkState.readingsPerSecond);
      break;
    case FrameFamily::kZol12:
      // The ZOL12 sends about one frame per second, whatever interval the settings hold.
      SurveySettings.readingInterval = 1.0f;
      LinkState.sampleDivisor = 1;
      LinkState.readingsPerSecond = 1;
      break;
    case FrameFamily::kRz27Mk2:
      LinkState.framePeriodMs = static_cast<float>(kMk2PeriodMs);
      ComputeSampleDivisorCore(kMk2PeriodMs, kMk2Clamp, &LinkState.sampleDivisor,
                               &LinkState.readingsPerSecond);
      break;
    // The divisor and readings per second keep their earlier values here.
    case FrameFamily::kNone:
      break;
  }
}

DWORD WINAPI KeepAliveThread(LPVOID) {
  // The flag is checked only between sleeps, so after it drops to 0 the thread can take up to 59 s
  // to return.
  while (WorkerThreads.keepAliveRun.load(std::memory_order_relaxed) > 0) {
    SystemIdleTimerReset();
    Sleep(kKeepAlivePeriodMs);
  }
  return 0;
}

}  // namespace handheld
