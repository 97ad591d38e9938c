// The modal-loop engine: owner disabled, every message of the thread dispatched, WM_QUIT cancels,
// the owner re-enabled before the modal window goes, the focus given back.
#include "modal.h"

#include "modal_script.h"
#include "window_internal.h"

namespace plat::detail {
namespace {

std::vector<ModalEntry>& g_stack = *new std::vector<ModalEntry>;  // guarded by KernelMutex; never destroyed
ModalHook* g_hook = nullptr;      // guarded by KernelMutex
ModalScriptHooks* g_scripts = nullptr;  // guarded by KernelMutex; kept across resets

ModalScriptHooks ScriptHooks() {
  std::lock_guard<std::mutex> lock(KernelMutex());
  return g_scripts ? *g_scripts : ModalScriptHooks{};
}

// What the loop finds as it starts: the owner to disable, the focus to give back, and the popup
// menus tracking on this thread that it cancels.
struct ModalStart {
  HWND owner = nullptr;
  HWND savedFocus = nullptr;
  std::vector<HWND> menus;
};

ModalStart FindStart(Window& w, ModalKind kind, const Queue* q, HWND focusBefore) {
  ModalStart start;
  std::lock_guard<std::mutex> lock(KernelMutex());
  if (std::shared_ptr<Window> o = FindWindowLocked(w.owner)) {
    start.owner = TopLevelOf(o.get())->hwnd;
  } else if (std::shared_ptr<Window> a = FindWindowLocked(ActiveLocked()); a && a.get() != &w) {
    // No owner: the active window, so that input cannot reach the windows beneath.
    start.owner = a->hwnd;
    w.owner = start.owner;
  }
  start.savedFocus = focusBefore ? focusBefore : FocusLocked();
  if (kind != ModalKind::Menu) {
    for (const ModalEntry& e : g_stack) {
      if (e.kind == ModalKind::Menu && FindWindowLocked(e.hwnd) && FindWindowLocked(e.hwnd)->queue.get() == q) {
        start.menus.push_back(e.hwnd);
      }
    }
  }
  return start;
}

// Enters the modal window on the stack; returns the automation hook to call once it shows.
ModalHook Push(HWND modal, ModalKind kind, HWND owner, Queue& q) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  g_stack.push_back(ModalEntry{modal, kind, owner});
  ++q.modalDepth;
  return g_hook ? *g_hook : ModalHook{};
}

void Pop(HWND modal, Queue& q) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  for (auto it = g_stack.rbegin(); it != g_stack.rend(); ++it) {
    if (it->hwnd == modal) {
      g_stack.erase(std::next(it).base());
      break;
    }
  }
  --q.modalDepth;
}

// Shows and activates the modal window; it takes the focus unless its activation already put it
// inside.
void Present(HWND modal, const Window& w) {
  ShowWindow(modal, SW_SHOW);
  ActivateWindow(modal);
  bool inside;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    std::shared_ptr<Window> fw = FindWindowLocked(FocusLocked());
    inside = fw && IsAncestorOf(&w, fw.get());
  }
  if (!inside) SetFocus(modal);
}

// Retrieves and dispatches every message of the thread until the loop ends.
ModalEnd Pump(HWND modal, Queue& q, const std::function<bool()>& ended, const std::function<bool(MSG&)>& filter) {
  for (;;) {
    if (ended && ended()) return ModalEnd::Ended;
    if (!IsWindow(modal)) return ModalEnd::Destroyed;
    MSG msg;
    {
      std::unique_lock<std::mutex> lk(KernelMutex());
      const uint64_t serviced = q.serviced;
      if (!PeekCoreLocked(lk, &q, &msg, true)) {
        // A send handled just now may have ended the loop: check before waiting.
        if (q.serviced == serviced) WaitForWorkLocked(lk, &q);
        continue;
      }
    }
    if (msg.message == WM_QUIT) {
      // The quit is for the outer loop: cancel and post it again.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return ModalEnd::Quit;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// After the loop: the owner active again, and the focus back where it was (else on the owner).
void GiveBack(HWND owner, HWND savedFocus) {
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) ActivateWindow(owner);
  if (savedFocus && IsWindow(savedFocus)) {
    SetFocus(savedFocus);
  } else if (owner && IsWindow(owner)) {
    SetFocus(owner);
  }
}

}  // namespace

ModalEnd RunModalLoop(HWND modal, ModalKind kind, const std::function<bool()>& ended,
                      const std::function<bool(MSG&)>& filter, HWND focusBefore) {
  std::shared_ptr<Window> w = LookupWindow(modal);
  if (!w) return ModalEnd::Destroyed;
  std::shared_ptr<Queue> q = CurrentQueue();
  const ModalStart start = FindStart(*w, kind, q.get(), focusBefore);
  // A popup menu that is tracking is cancelled first; nothing is posted for it.
  for (HWND m : start.menus) DestroyWindow(m);
  const bool disable = kind != ModalKind::Menu && start.owner && IsWindowEnabled(start.owner);
  if (disable) EnableWindow(start.owner, FALSE);
  const ModalHook hook = Push(modal, kind, start.owner, *q);
  Present(modal, *w);
  const ModalScriptHooks scripts = ScriptHooks();
  if (scripts.opened && IsWindow(modal)) scripts.opened(modal, kind, static_cast<bool>(hook));
  if (hook && IsWindow(modal)) hook(modal, kind);

  const ModalEnd result = Pump(modal, *q, ended, filter);

  if (disable && IsWindow(start.owner)) EnableWindow(start.owner, TRUE);
  if (IsWindow(modal)) DestroyWindow(modal);
  Pop(modal, *q);
  GiveBack(start.owner, start.savedFocus);
  if (scripts.ended) scripts.ended(modal, kind, result);
  return result;
}

std::vector<ModalEntry> ModalStack() {
  std::lock_guard<std::mutex> lock(KernelMutex());
  return g_stack;
}

void SetModalHook(ModalHook hook) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  delete g_hook;
  g_hook = hook ? new ModalHook(std::move(hook)) : nullptr;
}

void SetModalScriptHooks(ModalScriptHooks hooks) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  delete g_scripts;
  g_scripts = new ModalScriptHooks(std::move(hooks));
}

void ReportModalResult(HWND modal, ModalKind kind, INT_PTR result, const std::wstring& detail) {
  const ModalScriptHooks scripts = ScriptHooks();
  if (scripts.result) scripts.result(modal, kind, result, detail);
}

void ResetModal() {
  std::lock_guard<std::mutex> lock(KernelMutex());
  g_stack.clear();
  delete g_hook;
  g_hook = nullptr;
}

}  // namespace plat::detail
