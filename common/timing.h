// The short waits both programs use.
#pragma once

#include <functional>

namespace survey {

// Waits until more than ms milliseconds have passed on the tick counter (a signed 32-bit
// difference, so the wrap is harmless). It sleeps until shortly before that tick and then turns
// on the tick for the rest, so it keeps the length of a busy wait without its cost; it processes
// no messages and serves no sends made to the calling thread.
void DelayMs(int ms);

// DelayMs that gives up as soon as stillOn() is false: it checks before every slice of at most
// kDelayCheckMs of its sleep and at the end. False when it gave up, else true.
inline constexpr int kDelayCheckMs = 20;
bool DelayWhile(int ms, const std::function<bool()>& stillOn);

}  // namespace survey
