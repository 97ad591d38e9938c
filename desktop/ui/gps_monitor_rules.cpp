/*
 * Turns a monitor-window button press or typed character into a MonitorStep (the button framed
 * next and the action to run) and builds the line written to the receiver. Each MonitorAction
 * value is also a button index, 0 to 3, so a button id, the framed button and a letter all reduce
 * to the same action. An action whose button is hidden in the current running state is dropped.
 */
#include <cstring>

#include "desktop/ui/gps_monitor.h"

namespace desktop {
namespace {

constexpr int kButtons = 4;

MonitorAction ActionOfCharacter(WPARAM c) {
  switch (c) {
    case 'G': case 'g': return MonitorAction::kGo;
    case 'P': case 'p': return MonitorAction::kPause;
    case 'S': case 's': return MonitorAction::kSend;
    case 'X': case 'x': return MonitorAction::kExit;
    default: return MonitorAction::kNone;
  }
}

// The button of an action is offered: "&Go" only while paused, "&Pause" only while running.
bool Offered(int32_t button, bool running) {
  if (button == static_cast<int32_t>(MonitorAction::kGo)) return !running;
  if (button == static_cast<int32_t>(MonitorAction::kPause)) return running;
  return button >= 0 && button < kButtons;
}

}  // namespace

// Button ids are offset by kMonitorButtonIdBase; Enter presses the framed button; Tab only moves
// the frame and runs nothing.
MonitorStep DecodeMonitorInput(bool character, WPARAM wParam, int32_t selected, bool running) {
  MonitorStep step;
  step.selected = selected;
  MonitorAction action = MonitorAction::kNone;
  if (!character) {
    const int32_t button = static_cast<int32_t>(LOWORD(wParam)) - kMonitorButtonIdBase;
    if (button >= 0 && button < kButtons) action = static_cast<MonitorAction>(button);
  } else if (wParam == VK_TAB) {
    int32_t next = selected;
    do {
      // Wraps past 3, or from a negative index, to 0 and skips the hidden button. For example,
      // while running, 3 goes to 0, which is not offered, then to 1. Buttons 2 and 3 are always
      // offered, so the loop ends.
      next = next >= kButtons - 1 || next < 0 ? 0 : next + 1;
    } while (!Offered(next, running));
    step.selected = next;
    step.moved = true;
  } else if (wParam == VK_RETURN) {
    if (selected >= 0 && selected < kButtons) action = static_cast<MonitorAction>(selected);
  } else {
    action = ActionOfCharacter(wParam);
  }
  if (action != MonitorAction::kNone && !Offered(static_cast<int32_t>(action), running)) action = MonitorAction::kNone;
  step.action = action;
  return step;
}

int MonitorCommandLine(const char* command, char* out, int outSize) {
  if (outSize < 3) return 0;
  // Three bytes are kept back for CR, LF and NUL. With outSize 52, at most 49 characters are
  // copied, and 51 is returned, not counting the NUL.
  const int n = static_cast<int>(strnlen(command, static_cast<size_t>(outSize - 3)));
  std::memcpy(out, command, static_cast<size_t>(n));
  out[n] = '\r';
  out[n + 1] = '\n';
  out[n + 2] = '\0';
  return n + 2;
}

}  // namespace desktop
