// Window procedures of both programs look their message up in a constant table of (message,
// handler) pairs, in order; any other message goes to the program's default procedure
// (DefWindowProcA on the desktop, DefWindowProcW on the handheld).
#pragma once

#include <windows.h>

#include <cstddef>

namespace survey {

struct MessageHandler {
  UINT message;
  LRESULT (*handler)(HWND, UINT, WPARAM, LPARAM);
};

using DefaultProcedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

template <std::size_t N>
LRESULT DispatchByTable(const MessageHandler (&table)[N], DefaultProcedure defaultProcedure, HWND hwnd, UINT message,
                        WPARAM wParam, LPARAM lParam) {
  for (const MessageHandler& entry : table) {
    if (entry.message == message) return entry.handler(hwnd, message, wParam, lParam);
  }
  return defaultProcedure(hwnd, message, wParam, lParam);
}

}  // namespace survey
