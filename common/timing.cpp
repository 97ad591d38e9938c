#include "common/timing.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace survey {
namespace {

// The wait of both calls: turns of at most sliceMs ticks toward the first tick that lies more
// than ms after the start, with check() before each turn and once more at the end.
template <class Check>
bool Wait(int ms, int64_t sliceMs, const Check& check) {
  const DWORD start = GetTickCount();
  for (;;) {
    const int64_t left = int64_t{ms} - static_cast<int32_t>(GetTickCount() - start);
    if (left < 0) return check();
    if (!check()) return false;
    plat::SleepTicks(static_cast<DWORD>(std::min(left + 1, sliceMs)));
  }
}

}  // namespace

void DelayMs(int ms) {
  Wait(ms, INT32_MAX, [] { return true; });
}

bool DelayWhile(int ms, const std::function<bool()>& stillOn) { return Wait(ms, kDelayCheckMs, stillOn); }

}  // namespace survey
