/*
 * Writes the hand-shake's signals in the required order and decides the requester's next step,
 * acting only through Rz56Signals.
 */
#include "desktop/engine/rz56_handshake.h"

namespace desktop {

void Rz56AnswerTaken(Rz56Signals& s) {
  s.ResetRequest();
  s.Ready(1);
  s.LinkLost(0);
}

void Rz56SendRequest(Rz56Signals& s, uint32_t now) {
  s.Purge();
  s.Ready(0);
  s.Tick(now);
  s.Transmit('A');
  s.SetRequest();
}

Rz56Request DecideRz56Request(int32_t ready, uint32_t lastTick, uint32_t now) {
  if (ready == 1) return Rz56Request::kSend;
  // Subtracting before the cast survives the tick's wrap: lastTick 4294967200 and now 100 give
  // 196, so it still waits.
  return static_cast<int32_t>(now - lastTick) > static_cast<int32_t>(kRz56TimeoutMs) ? Rz56Request::kOverdue
                                                                                     : Rz56Request::kWait;
}

}  // namespace desktop
