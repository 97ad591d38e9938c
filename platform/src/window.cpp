// Window classes, creation and destruction, the window tree and z-order, geometry, visibility,
// enabling, window text and the other window calls.
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "foreign_windows.h"
#include "surface.h"
#include "window_internal.h"

namespace plat::detail {
namespace {

// Atoms are kFirstAtom plus the class's index in g_classes, so the third class registered gets
// 0xC002; FindClassLocked answers nothing for any atom below this value.
constexpr ATOM kFirstAtom = 0xC000;
// Errors set when a class name or atom matches no registered class, and when WS_CHILD is asked for
// with no parent window.
constexpr DWORD kErrorCannotFindClass = 1407;
constexpr DWORD kErrorChildWithoutParent = 1406;
// The handle LoadCursorW returns for IDC_ARROW; nothing in this file reads through it.
const HCURSOR kArrowCursor = reinterpret_cast<HCURSOR>(uintptr_t{0x0900});

// The tables live for the whole process (never destroyed): detached threads may still use them
// while the process exits.
std::vector<std::shared_ptr<WndClass>>& g_classes = *new std::vector<std::shared_ptr<WndClass>>;  // atom - kFirstAtom
// Keyed by the HWND's value and holding the owning pointer: the Window* kept in g_top and in
// children lists stays valid while the window's entry is here, and DestroyCore unlinks a window
// before erasing it.
std::unordered_map<uintptr_t, std::shared_ptr<Window>>& g_windows =
    *new std::unordered_map<uintptr_t, std::shared_ptr<Window>>;
// HitTestLocked tries these front to back, and VisibleClientPartsLocked treats each entry as
// covering every entry after it; a new top-level window is inserted at the front.
std::vector<Window*>& g_top = *new std::vector<Window*>;  // topmost first
SIZE g_screen{0, 0};         // set by the harness; 0 x 0: the start-up configuration
// Class names, compared ignoring case, for which registration or creation fails with
// ERROR_NOT_ENOUGH_MEMORY; the lists only grow until ResetWindows clears them.
std::vector<std::wstring>& g_failRegister = *new std::vector<std::wstring>;
std::vector<std::wstring>& g_failCreate = *new std::vector<std::wstring>;

// Folds only ASCII A to Z, so EqualsIgnoringCase treats accented capitals and their small letters
// as different.
std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return s;
}

// With a name: a case-insensitive linear search that skips slots emptied by a reset. With no name:
// the atom is an index, so 0xC001 gives g_classes[1], and an atom below kFirstAtom, past the end,
// or naming an emptied slot gives nullptr.
std::shared_ptr<WndClass> FindClassLocked(const wchar_t* name, uintptr_t atom) {
  if (!name) {
    if (atom >= kFirstAtom && atom - kFirstAtom < g_classes.size()) return g_classes[atom - kFirstAtom];
    return nullptr;
  }
  for (auto& c : g_classes) {
    if (c && EqualsIgnoringCase(c->name, name)) return c;
  }
  return nullptr;
}

// Case-insensitive membership test for the injected-failure lists.
bool Listed(const std::vector<std::wstring>& list, const std::wstring& name) {
  for (const auto& n : list) {
    if (EqualsIgnoringCase(n, name)) return true;
  }
  return false;
}

// The new slot's index gives the atom: with two slots already used, the push makes three and
// returns kFirstAtom + 2.
ATOM AddClassLocked(std::shared_ptr<WndClass> c) {
  // Slots of classes a reset dropped stay empty: an atom never names another class.
  g_classes.push_back(std::move(c));
  return static_cast<ATOM>(kFirstAtom + g_classes.size() - 1);
}

// The checks run in this order: a duplicate name is refused even while a failure is injected for
// it only if the injection is not listed, and a program class is refused once the table holds
// 0x3FFF slots, emptied ones included.
ATOM RegisterCore(const WndClass& proto) {
  // Registers the control classes first, so that the duplicate check below sees their names.
  if (!proto.system) EnsureControlClasses();  // a program's class never takes a control's name
  if (proto.name.empty() || !proto.proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(KernelMutex());
  if (Listed(g_failRegister, proto.name)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (FindClassLocked(proto.name.c_str(), 0)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // The cap keeps every atom within 16 bits: the last slot, index 0x3FFE, gets atom 0xC000 +
  // 0x3FFE = 0xFFFE.
  if (g_classes.size() >= 0x3FFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return AddClassLocked(std::make_shared<WndClass>(proto));
}

// Removes w from whichever list holds it, its parent's children or g_top; w->parent itself is left
// as it is.
void Unlink(Window* w) {
  auto& list = w->parent ? w->parent->children : g_top;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Pre-order: the window, then its descendants, parents before children.
void CollectLocked(Window* w, std::vector<std::shared_ptr<Window>>* out) {
  // Takes the owning pointer from the registry, so the caller's list keeps each window alive after
  // DestroyCore erases it from g_windows.
  out->push_back(FindWindowLocked(w->hwnd));
  for (Window* c : w->children) CollectLocked(c, out);
}

// A top-level window and the windows it owns, above it in their order, at the top.
void BringToTopLocked(Window* w) {
  // A child just moves to the front of its siblings; owned windows are a matter for top-level
  // windows only.
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    sib.insert(sib.begin(), w);
    return;
  }
  // Breadth-first closure of ownership: windows owned by w, then windows owned by those, each
  // taken once.
  std::vector<Window*> moving{w};
  for (size_t i = 0; i < moving.size(); ++i) {
    for (Window* t : g_top) {
      if (t->owner == moving[i]->hwnd && std::find(moving.begin(), moving.end(), t) == moving.end()) {
        moving.push_back(t);
      }
    }
  }
  // Keep the owned windows' existing relative order, above their owner.
  std::vector<Window*> rest;
  std::vector<Window*> owned;
  for (Window* t : g_top) {
    if (t == w) continue;
    if (std::find(moving.begin(), moving.end(), t) != moving.end()) {
      owned.push_back(t);
    } else {
      rest.push_back(t);
    }
  }
  // Example: g_top [A, W, B, O] with O owned by W gives owned [O] and rest [A, B], so the result
  // is [O, W, A, B].
  g_top = owned;
  g_top.push_back(w);
  g_top.insert(g_top.end(), rest.begin(), rest.end());
}

// Window coordinates stay within +-2^24, so nested offsets can never overflow.
LONG ClampLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -(int64_t{1} << 24), int64_t{1} << 24)); }

// One create call in wide text; className is empty when an atom is given, and atom is 0 when a
// name is.
struct CreateArgs {
  DWORD exStyle;
  std::wstring className;
  uintptr_t atom;
  std::wstring title;
  DWORD style;
  int x, y, cx, cy;
  HWND parent;
  HMENU menu;
  HINSTANCE inst;
  LPVOID param;
  const void* rawClass;  // the caller's pointers, for CREATESTRUCT
  const void* rawTitle;
  // Whether the call came through CreateWindowExW, which decides how rawClass and rawTitle are
  // read.
  bool wideCall;
};

// The position and size a window is created at: CW_USEDEFAULT puts it at 0,0 and sizes a top-level
// window to the whole screen on the handheld and 640 x 480 on the desktop (a child to 0 x 0).
struct Place {
  int x, y, cx, cy;
};

// Only x and cx are tested for CW_USEDEFAULT; y and cy are then overwritten with them. So on the
// desktop (CW_USEDEFAULT, 10, CW_USEDEFAULT, 99) gives 0, 0, 640, 480, while a negative explicit
// size such as cx = -5 becomes 0.
Place PlaceLocked(const CreateArgs& a, bool child) {
  int x = a.x, y = a.y, cx = a.cx, cy = a.cy;
  if (!child) {
    const bool handheld = CurrentProfile() == Profile::Handheld;
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) {
      const SIZE s = ScreenSize();
      cx = handheld ? s.cx : 640;
      cy = handheld ? s.cy : 480;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  }
  return Place{x, y, std::max(cx, 0), std::max(cy, 0)};
}

// Fills in the new window w from the create arguments and enters it among the windows, under the
// kernel lock, with *place the position and size it was given. Returns 0, or the error that keeps
// the window out.
DWORD EnterWindowLocked(const CreateArgs& a, const std::shared_ptr<Queue>& q, const std::shared_ptr<Window>& w,
                        Place* place) {
  // A nonzero atom wins: the name is then ignored.
  std::shared_ptr<WndClass> cls = FindClassLocked(a.atom ? nullptr : a.className.c_str(), a.atom);
  if (!cls) return kErrorCannotFindClass;
  // Tested against the class's registered name, so creation by atom meets an injected failure too.
  if (Listed(g_failCreate, cls->name)) return ERROR_NOT_ENOUGH_MEMORY;
  Window* parent = nullptr;
  HWND owner = nullptr;
  // With WS_CHILD the given window becomes the parent; without it, that window's top-level
  // ancestor becomes the owner, so a popup created over a child control is owned by the control's
  // top-level window.
  if (a.parent) {
    std::shared_ptr<Window> p = FindWindowLocked(a.parent);
    if (!p || p->destroying) return ERROR_INVALID_WINDOW_HANDLE;
    if (a.style & WS_CHILD) {
      parent = p.get();
    } else {
      owner = TopLevelOf(p.get())->hwnd;
    }
  } else if (a.style & WS_CHILD) {
    return kErrorChildWithoutParent;
  }
  *place = PlaceLocked(a, parent != nullptr);
  const auto [x, y, cx, cy] = *place;

  w->hwnd = reinterpret_cast<HWND>(NextHandleValue());
  w->cls = cls;
  w->proc = cls->proc;
  // A control class follows the character set of the call that created the window; a program class
  // keeps the one it was registered with.
  w->wide = cls->system ? a.wideCall : cls->wide;
  // Created hidden: visibility lives in w->visible, and CreateCore shows the window through
  // ShowWindow once WM_CREATE, WM_SIZE and WM_MOVE are done.
  w->style = a.style & ~WS_VISIBLE;
  w->exStyle = a.exStyle;
  w->text = a.title;
  // The menu argument is a control ID for a child and ignored for a top-level window.
  w->id = parent ? reinterpret_cast<UINT_PTR>(a.menu) : 0;
  w->parent = parent;
  w->owner = owner;
  // For a child these are coordinates in the parent's client area (WindowRectScreen adds the
  // parent's client origin); for a top-level window they are screen coordinates.
  w->rect = RECT{ClampLong(x), ClampLong(y), ClampLong(int64_t{x} + cx), ClampLong(int64_t{y} + cy)};
  w->queue = q;
  const RECT client = ClientRectLocked(w.get());
  // The surface holds the client area only, so its size is the client width and height, never the
  // frame's.
  w->surface = MakeClientSurface(client.right, client.bottom);
  g_windows.emplace(reinterpret_cast<uintptr_t>(w->hwnd), w);
  if (parent) {
    parent->children.push_back(w.get());  // bottom of its siblings: the first-created is topmost
  } else {
    // A new top-level window starts topmost, unlike a child, which joins its siblings at the
    // bottom.
    g_top.insert(g_top.begin(), w.get());
  }
  return 0;
}

// The window is entered under the kernel lock, then every message is sent with the lock released,
// because window procedures call back into the window functions. After each message the procedure
// may have destroyed its own window, so gone() is checked and creation then answers nullptr.
HWND CreateCore(const CreateArgs& a) {
  EnsureControlClasses();
  std::shared_ptr<Queue> q = CurrentQueue();
  auto w = std::make_shared<Window>();
  std::shared_ptr<WndClass> cls;
  Window* parent;
  Place place{};
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    if (const DWORD error = EnterWindowLocked(a, q, w, &place)) {
      SetLastError(error);
      return nullptr;
    }
    cls = w->cls;
    parent = w->parent;
  }
  const auto [x, y, cx, cy] = place;
  const HWND h = w->hwnd;
  // A program class's top-level window takes the class's single-instance lock.
  if (!parent && !cls->system) InstanceWindowCreated(h, cls->name);

  // The aggregate fills lpCreateParams, hInstance, hMenu, hwndParent, cy, cx, y, x, style and
  // dwExStyle; the names are set below, so the procedure sees the caller's own pointers when the
  // character sets match and converted text when they don't.
  CREATESTRUCTW csw{};
  CREATESTRUCTA csa{};
  LPARAM cs;
  if (w->wide) {
    csw = CREATESTRUCTW{a.param, a.inst, a.menu, a.parent, cy, cx, y, x, static_cast<LONG>(a.style),
                        nullptr, nullptr, a.exStyle};
    csw.lpszName = a.wideCall ? static_cast<LPCWSTR>(a.rawTitle) : w->text.c_str();
    csw.lpszClass = a.wideCall ? static_cast<LPCWSTR>(a.rawClass) : cls->name.c_str();
    cs = reinterpret_cast<LPARAM>(&csw);
  } else {
    csa = CREATESTRUCTA{a.param, a.inst, a.menu, a.parent, cy, cx, y, x, static_cast<LONG>(a.style),
                        nullptr, nullptr, a.exStyle};
    cs = reinterpret_cast<LPARAM>(&csa);
  }
  // Declared at function scope so the converted names outlive every message that can read the
  // CREATESTRUCT.
  std::string narrowTitle, narrowClass;
  if (!w->wide) {
    narrowTitle = NarrowText(a.title);
    narrowClass = NarrowText(cls->name);
    csa.lpszName = a.wideCall ? narrowTitle.c_str() : static_cast<LPCSTR>(a.rawTitle);
    csa.lpszClass = a.wideCall ? narrowClass.c_str() : static_cast<LPCSTR>(a.rawClass);
  }
  // -1 from WM_CREATE cancels creation: the window is destroyed with its WM_DESTROY messages, and
  // the caller gets NULL.
  if (CallProc(w, WM_CREATE, 0, cs) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  auto gone = [&w] {
    std::lock_guard<std::mutex> lock(KernelMutex());
    return w->destroying || w->destroyed;
  };
  if (gone()) return nullptr;
  RECT rc;
  POINT origin;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    rc = ClientRectLocked(w.get());
    const RECT in = FrameInsets(w.get());
    // The client area's top-left in the coordinates w->rect uses, which is the parent's client
    // area for a child; WM_MOVE reports it.
    origin = POINT{w->rect.left + in.left, w->rect.top + in.top};
  }
  CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
  if (gone()) return nullptr;
  CallProc(w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (gone()) return nullptr;
  // Shown last, so the procedure already knows its size and position when it first paints.
  if (a.style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  if (gone()) return nullptr;
  return h;
}

// Destroys w and everything under it; `messages` false retires them silently (harness reset).
void DestroyCore(const std::shared_ptr<Window>& w, bool messages) {
  std::vector<std::shared_ptr<Window>> owned;
  std::vector<std::shared_ptr<Window>> all;
  bool wasVisible;
  RECT area;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    // Reentry from a WM_DESTROY handler, or a second path through ownership, reaches an
    // already-marked window and stops here.
    if (w->destroying || w->destroyed) return;
    CollectLocked(w.get(), &all);
    for (auto& x : all) x->destroying = true;
    for (Window* t : g_top) {
      // Only top-level windows have owners (EnterWindowLocked always picks a top-level ancestor),
      // so only they are searched.
      if (t->owner == w->hwnd) owned.push_back(FindWindowLocked(t->hwnd));
    }
    wasVisible = VisibleLocked(w.get());
    area = WindowRectScreen(w.get());
  }
  // Owned windows go first, as on Windows.
  for (auto& o : owned) {
    if (o) DestroyCore(o, messages);
  }
  if (messages) {
    MoveFocusOff(w->hwnd, true);
    for (auto& x : all) CallProc(x, WM_DESTROY, 0, 0);
  }
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    // Windows created under w during WM_DESTROY go too.
    std::vector<std::shared_ptr<Window>> now;
    CollectLocked(w.get(), &now);
    for (auto& x : now) {
      if (std::find(all.begin(), all.end(), x) == all.end()) all.push_back(x);
    }
    Unlink(w.get());
    for (auto& x : all) {
      ForgetWindowLocked(x.get());
      x->update.clear();
      x->erase = false;
      x->destroyed = true;
      x->children.clear();
      g_windows.erase(reinterpret_cast<uintptr_t>(x->hwnd));
    }
    // The area the window covered is exposed so the windows beneath repaint it.
    if (wasVisible) ExposeLocked(area);
    MarkScreenDirtyLocked();
    Kick();
  }
  // Done after the kernel lock is released; every DC these windows owned is freed, so drawing
  // through a handle kept by a procedure fails instead of reaching a gone surface.
  for (auto& x : all) RetireWindowDcs(x->hwnd);
  if (!w->parent && !w->cls->system) InstanceWindowDestroyed(w->hwnd);
}

// The caption and frame sizes match FrameInsets for each profile; any index not listed answers 0.
int Metric(int index) {
  const bool handheld = CurrentProfile() == Profile::Handheld;
  switch (index) {
    case SM_CXSCREEN: return ScreenSize().cx;
    case SM_CYSCREEN: return ScreenSize().cy;
    case SM_CYCAPTION: return handheld ? 20 : 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return handheld ? 1 : 3;
    default: return 0;
  }
}

// SWP_NOMOVE keeps the position, otherwise the window moves with its current size; SWP_NOSIZE then
// keeps the size, otherwise the new size counts from the new left and top, with negative sizes
// made 0. WM_SIZE and WM_MOVE follow only for a real change, after the lock is released.
void MoveCore(HWND h, int x, int y, int cx, int cy, UINT flags, bool repaint, bool toTop, bool toBottom = false) {
  std::shared_ptr<Window> w = LookupWindow(h);
  if (!w) return;
  bool sized = false, moved = false;
  RECT client{};
  POINT origin{};
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    if (w->destroyed) return;
    const RECT oldScreen = WindowRectScreen(w.get());
    const bool wasVisible = VisibleLocked(w.get());
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      const LONG dw = r.right - r.left, dh = r.bottom - r.top;
      r = RECT{ClampLong(x), ClampLong(y), ClampLong(int64_t{x} + dw), ClampLong(int64_t{y} + dh)};
    }
    if (!(flags & SWP_NOSIZE)) {
      r.right = ClampLong(int64_t{r.left} + std::max(cx, 0));
      r.bottom = ClampLong(int64_t{r.top} + std::max(cy, 0));
    }
    moved = r.left != w->rect.left || r.top != w->rect.top;
    sized = (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    w->rect = r;
    client = ClientRectLocked(w.get());
    const RECT in = FrameInsets(w.get());
    origin = POINT{r.left + in.left, r.top + in.top};
    if (sized) {
      ResizeClientSurface(*w->surface, client.right, client.bottom);
      // Pending update rectangles are cut to the new client area, and ones left empty are dropped,
      // so no paint targets pixels the smaller surface no longer has.
      std::vector<RECT> kept;
      for (const RECT& u : w->update) {
        RECT k = Intersect(u, client);
        if (!RectEmpty(k)) kept.push_back(k);
      }
      w->update = kept;
    }
    if (toTop && !(flags & SWP_NOZORDER)) BringToTopLocked(w.get());
    if (toBottom && !(flags & SWP_NOZORDER)) {
      // Below its siblings: it no longer covers any of them, and only the composition changes.
      auto& sib = w->parent ? w->parent->children : g_top;
      sib.erase(std::remove(sib.begin(), sib.end(), w.get()), sib.end());
      sib.push_back(w.get());
    }
    // The old area not covered by the new one is exposed: moving (10,10,110,60) right by 10
    // exposes the strip (10,10,20,60). Bringing to top counts as a change even when the geometry
    // stays.
    if (wasVisible && (moved || sized || toTop)) {
      if (repaint) InvalidateLocked(w.get(), nullptr, true, true);
      for (const RECT& part : Subtract({oldScreen}, WindowRectScreen(w.get()))) ExposeLocked(part);
    }
    MarkScreenDirtyLocked();
  }
  if (sized) CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if (moved) CallProc(w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

}  // namespace

// ---- Rectangles ----

std::vector<RECT> Subtract(const std::vector<RECT>& list, const RECT& cut) {
  std::vector<RECT> out;
  for (const RECT& r : list) {
    const RECT i = Intersect(r, cut);
    if (RectEmpty(i)) {
      if (!RectEmpty(r)) out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  return out;
}

// ---- Registry ----

std::shared_ptr<Window> FindWindowLocked(HWND h) {
  // Sets no error; LookupWindow is the form that does.
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(h));
  return it == g_windows.end() ? nullptr : it->second;
}

// The returned pointer keeps the Window alive after the lock is released, even if it is destroyed
// meanwhile, which is why callers test destroyed again under the lock.
std::shared_ptr<Window> LookupWindow(HWND h) {
  std::shared_ptr<Window> w;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    w = FindWindowLocked(h);
  }
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::vector<Window*>& TopLevelsLocked() { return g_top; }

// Follows parent links only; an owner link never leads further.
Window* TopLevelOf(Window* w) {
  while (w->parent) w = w->parent;
  return w;
}

// Counts w as its own ancestor.
bool IsAncestorOf(const Window* ancestor, const Window* w) {
  for (; w; w = w->parent) {
    if (w == ancestor) return true;
  }
  return false;
}

// Visible only when w and every parent have the flag; an owner's visibility plays no part.
bool VisibleLocked(const Window* w) {
  for (; w; w = w->parent) {
    if (!w->visible) return false;
  }
  return true;
}

bool EnabledLocked(const Window* w) {
  for (; w; w = w->parent) {
    if (w->style & WS_DISABLED) return false;
  }
  return true;
}

// On the handheld every window clips its children, whatever its style says.
bool ClipsChildren(const Window* w) {
  return CurrentProfile() == Profile::Handheld || (w->style & WS_CLIPCHILDREN) != 0;
}

// WS_CAPTION is tested as a whole mask first, since it contains WS_BORDER and WS_DLGFRAME. On the
// desktop a 200 x 100 window with a caption gets insets {3, 22, 3, 3} and a 194 x 75 client area.
RECT FrameInsets(const Window* w) {
  const bool handheld = CurrentProfile() == Profile::Handheld;
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const LONG f = handheld ? 1 : 3;
    const LONG c = handheld ? 20 : 19;
    return RECT{f, f + c, f, f};
  }
  if (w->style & WS_DLGFRAME) {
    const LONG f = handheld ? 1 : 3;
    return RECT{f, f, f, f};
  }
  if (w->style & WS_BORDER) return RECT{1, 1, 1, 1};
  return RECT{0, 0, 0, 0};
}

// Always at 0,0; a window smaller than its frame has an empty client area rather than a negative
// one.
RECT ClientRectLocked(const Window* w) {
  const RECT in = FrameInsets(w);
  const LONG cx = std::max<LONG>(w->rect.right - w->rect.left - in.left - in.right, 0);
  const LONG cy = std::max<LONG>(w->rect.bottom - w->rect.top - in.top - in.bottom, 0);
  return RECT{0, 0, cx, cy};
}

// A child's rect is relative to its parent's client area, so this and ClientOriginScreen recurse
// up to the top-level window.
RECT WindowRectScreen(const Window* w) {
  if (!w->parent) return w->rect;
  const POINT o = ClientOriginScreen(w->parent);
  return Offset(w->rect, o.x, o.y);
}

POINT ClientOriginScreen(const Window* w) {
  const RECT r = WindowRectScreen(w);
  const RECT in = FrameInsets(w);
  return POINT{r.left + in.left, r.top + in.top};
}

namespace {

// Children are tried in list order, so the topmost one containing the point wins; a point on w's
// frame, or on no visible child, answers w itself.
Window* HitChild(Window* w, POINT p) {
  const POINT o = ClientOriginScreen(w);
  const RECT client = Offset(ClientRectLocked(w), o.x, o.y);
  if (!Contains(client, p)) return w;
  for (Window* c : w->children) {
    if (c->visible && Contains(WindowRectScreen(c), p)) return HitChild(c, p);
  }
  return w;
}

}  // namespace

// Points outside the screen hit nothing, even where a window extends past the screen.
Window* HitTestLocked(POINT p) {
  const SIZE s = ScreenSize();
  if (!Contains(RECT{0, 0, s.cx, s.cy}, p)) return nullptr;
  for (Window* t : g_top) {
    if (t->visible && Contains(t->rect, p)) return HitChild(t, p);
  }
  return nullptr;
}

// The client area is clipped to the screen and to every ancestor's client area, then loses each
// visible child (whatever the WS_CLIPCHILDREN style) and every visible window listed before w or
// before one of its ancestors among their siblings. The parts may be empty.
std::vector<RECT> VisibleClientPartsLocked(const Window* w) {
  if (!VisibleLocked(w)) return {};
  const SIZE s = ScreenSize();
  POINT o = ClientOriginScreen(w);
  RECT area = Intersect(Offset(ClientRectLocked(w), o.x, o.y), RECT{0, 0, s.cx, s.cy});
  for (const Window* a = w->parent; a; a = a->parent) {
    o = ClientOriginScreen(a);
    area = Intersect(area, Offset(ClientRectLocked(a), o.x, o.y));
  }
  if (RectEmpty(area)) return {};
  std::vector<RECT> parts{area};
  for (const Window* c : w->children) {
    if (c->visible) parts = Subtract(parts, WindowRectScreen(c));
  }
  for (const Window* a = w; a; a = a->parent) {
    const std::vector<Window*>& sib = a->parent ? a->parent->children : g_top;
    for (const Window* above : sib) {
      if (above == a) break;
      if (above->visible) parts = Subtract(parts, WindowRectScreen(above));
    }
  }
  return parts;
}

// The start-up configuration answers until the harness sets both sides.
SIZE ScreenSize() {
  if (g_screen.cx > 0 && g_screen.cy > 0) return g_screen;
  const StartConfig& c = StartupConfig();
  return SIZE{c.screenCx, c.screenCy};
}

// On the window's own thread the procedure is called with no lock held, so it may call back into
// these functions; from any other thread the message is queued and this call waits for the result.
// Without a procedure, the default procedure of the window's character set answers.
LRESULT CallProc(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w) return 0;
  WNDPROC proc;
  bool wide;
  {
    std::unique_lock<std::mutex> lk(KernelMutex());
    if (w->destroyed) return 0;
    if (w->queue->threadId != CurrentThreadCtx()->id) {
      // A window procedure runs on its own thread: from elsewhere the message is sent there.
      auto item = std::make_shared<SentItem>();
      item->target = w;
      item->msg = msg;
      item->wParam = wp;
      item->lParam = lp;
      return SendAndWaitLocked(lk, w->queue.get(), item);
    }
    proc = w->proc;
    wide = w->wide;
  }
  if (proc) return proc(w->hwnd, msg, wp, lp);
  return wide ? DefWindowProcW(w->hwnd, msg, wp, lp) : DefWindowProcA(w->hwnd, msg, wp, lp);
}

// A NULL name becomes empty, which RegisterCore refuses with ERROR_INVALID_PARAMETER.
ATOM RegisterSystemClass(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WndClass c;
  c.name = name ? name : L"";
  c.proc = proc;
  c.background = background;
  c.system = true;
  return RegisterCore(c);
}

// Windows of the calling thread get their WM_DESTROY; windows of other threads are retired without
// any procedure being called. Program classes are dropped but keep their slots, so their atoms
// stay unused; then the screen, input, modal, queue and composition state is reset in that order.
void ResetWindows(Profile profile, int screenCx, int screenCy) {
  // The caller's own windows get their messages; others (a thread that did not end) go silently.
  std::vector<std::shared_ptr<Window>> mine, others;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    const DWORD me = CurrentThreadCtx()->id;
    for (Window* t : g_top) {
      auto w = FindWindowLocked(t->hwnd);
      (w->queue->threadId == me ? mine : others).push_back(w);
    }
  }
  for (auto& w : mine) DestroyCore(w, true);
  for (auto& w : others) DestroyCore(w, false);
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    // Any window still registered is marked destroyed, so a pointer held elsewhere sees it gone.
    for (auto& [v, w] : g_windows) w->destroyed = true;
    g_windows.clear();
    g_top.clear();
    for (auto& c : g_classes) {
      if (c && !c->system) c.reset();
    }
    g_failRegister.clear();
    g_failCreate.clear();
  }
  SetScreenSize(profile, screenCx, screenCy);
  ResetInput();
  ResetModal();
  ResetQueues();
  ResetCompose();
}

// Each side is capped at 8192; a size that is not positive in both sides gives the profile's
// default, 240 x 320 on the handheld and 800 x 574 on the desktop.
void SetScreenSize(Profile profile, int cx, int cy) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  if (cx > 0 && cy > 0) {
    g_screen = SIZE{std::min(cx, 8192), std::min(cy, 8192)};
  } else {
    g_screen = profile == Profile::Handheld ? SIZE{240, 320} : SIZE{800, 574};
  }
  MarkScreenDirtyLocked();
}

// A NULL name is ignored; every later registration of a listed name fails until ResetWindows.
void FailRegisterClassNamed(const wchar_t* name) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  if (name) g_failRegister.emplace_back(name);
}

void FailCreateWindowOfClass(const wchar_t* name) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  if (name) g_failCreate.emplace_back(name);
}

// ---- Text helpers ----

std::wstring WidenText(const char* s) {
  if (!s) return std::wstring();
  const size_t n = std::strlen(s);
  std::wstring out(n, L'\0');
  for (size_t i = 0; i < n; ++i) out[i] = plat::Cp1252ToWide(static_cast<unsigned char>(s[i]));
  return out;
}

// The reverse mapping, one byte per character, so the length never changes.
std::string NarrowText(const std::wstring& s) {
  std::string out(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = plat::WideToCp1252(s[i]);
  return out;
}

bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }

}  // namespace plat::detail

using namespace plat::detail;

namespace {

// Name and character set are left for the caller to fill in.
WndClass ClassFrom(UINT style, WNDPROC proc, HINSTANCE inst, HICON icon, HCURSOR cursor, HBRUSH bg) {
  WndClass c;
  c.style = style;
  c.proc = proc;
  c.instance = inst;
  c.icon = icon;
  c.cursor = cursor;
  c.background = bg;
  return c;
}

// The buffer size is capped at 2^24 characters; a zero size or NULL buffer copies nothing and
// reports 0. Otherwise the text is cut to size - 1 and terminated: "Hello" into 4 characters gives
// "Hel" and 3.
BOOL CopyText(const std::wstring& text, LPARAM buf, WPARAM size, bool wide, LRESULT* copied) {
  const size_t n = std::min<size_t>(size, 1u << 24);
  if (n == 0 || !buf) {
    *copied = 0;
    return TRUE;
  }
  const size_t count = std::min(text.size(), n - 1);
  if (wide) {
    auto* out = reinterpret_cast<wchar_t*>(buf);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), out);
    out[count] = 0;
  } else {
    auto* out = reinterpret_cast<char*>(buf);
    for (size_t i = 0; i < count; ++i) out[i] = plat::WideToCp1252(text[i]);
    out[count] = 0;
  }
  *copied = static_cast<LRESULT>(count);
  return TRUE;
}

// A W or an A call's text as the kernel keeps it; NULL gives "".
std::wstring WideText(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(); }
std::wstring WideText(const char* s) { return WidenText(s); }

// CreateWindowExW and CreateWindowExA: the names in wide text, the caller's own pointers kept for the
// CREATESTRUCT in its character type.
template <class Char>
HWND CreateEntry(DWORD exStyle, const Char* className, const Char* title, DWORD style, int x, int y, int cx, int cy,
                 HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  // IS_INTRESOURCE marks an atom passed as a pointer; its name is then left empty and the atom
  // travels in CreateArgs.
  if (!className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool atom = IS_INTRESOURCE(className);
  CreateArgs a{exStyle, atom ? std::wstring() : WideText(className), atom ? reinterpret_cast<uintptr_t>(className) : 0,
               WideText(title), style, x, y, cx, cy, parent, menu, inst, param, className, title,
               std::is_same_v<Char, wchar_t>};
  return CreateCore(a);
}

// WM_PAINT must validate, or the window would get WM_PAINT again and again; WM_SETTEXT with a NULL
// text sets an empty one. Any message not listed answers 0.
LRESULT DefProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(h, reinterpret_cast<HDC>(wp)) ? 1 : 0;
    case WM_PAINT: {
      // BeginPaint erases (when asked) and validates.
      PAINTSTRUCT ps;
      if (BeginPaint(h, &ps)) EndPaint(h, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      std::wstring text = wide ? std::wstring(lp ? reinterpret_cast<const wchar_t*>(lp) : L"")
                               : WidenText(reinterpret_cast<const char*>(lp));
      std::lock_guard<std::mutex> lock(KernelMutex());
      std::shared_ptr<Window> w = FindWindowLocked(h);
      if (!w) return FALSE;
      w->text = std::move(text);
      MarkScreenDirtyLocked();  // captions show the text
      return TRUE;
    }
    case WM_GETTEXT: {
      std::wstring text;
      {
        std::lock_guard<std::mutex> lock(KernelMutex());
        std::shared_ptr<Window> w = FindWindowLocked(h);
        if (!w) return 0;
        text = w->text;
      }
      LRESULT copied = 0;
      CopyText(text, lp, wp, wide, &copied);
      return copied;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::mutex> lock(KernelMutex());
      std::shared_ptr<Window> w = FindWindowLocked(h);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// A class must be registered by name: atom-form names are refused.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WndClass c = ClassFrom(wc->style, wc->lpfnWndProc, wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground);
  c.name = wc->lpszClassName;
  c.wide = true;
  return RegisterCore(c);
}

// Windows of this class get narrow CREATESTRUCTs and the narrow default procedure, since wide is
// false.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WndClass c = ClassFrom(wc->style, wc->lpfnWndProc, wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground);
  c.name = WidenText(wc->lpszClassName);
  c.wide = false;
  return RegisterCore(c);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateEntry(exStyle, className, title, style, x, y, cx, cy, parent, menu, inst, param);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateEntry(exStyle, className, title, style, x, y, cx, cy, parent, menu, inst, param);
}

// Only the thread that owns the window may destroy it; a window already being destroyed still
// answers TRUE, as DestroyCore returns at once.
BOOL DestroyWindow(HWND h) {
  std::shared_ptr<Window> w = LookupWindow(h);
  if (!w) return FALSE;
  if (w->queue->threadId != CurrentThreadCtx()->id) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DestroyCore(w, true);
  return TRUE;
}

BOOL IsWindow(HWND h) {
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    if (FindWindowLocked(h)) return TRUE;
  }
  // A shell stand-in, or the proxy of another instance's window.
  return IsForeignWindow(h) ? TRUE : FALSE;
}

// Any command other than SW_HIDE shows, and the answer is the earlier visibility. WM_SHOWWINDOW
// goes out before the change, so state is tested again after it: the procedure may have destroyed
// the window or changed it itself.
BOOL ShowWindow(HWND h, int cmd) {
  if (BOOL previous; ShowForeignWindow(h, cmd, &previous)) return previous;  // a shell stand-in
  std::shared_ptr<Window> w = LookupWindow(h);
  if (!w) return FALSE;
  const bool show = cmd != SW_HIDE;
  bool topLevel;
  bool previous;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    previous = w->visible;
    if (w->visible == show || w->destroyed) return previous ? TRUE : FALSE;
    topLevel = w->parent == nullptr;
  }
  CallProc(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    if (w->destroyed || w->visible == show) return previous ? TRUE : FALSE;
    if (show) {
      w->visible = true;
      if (topLevel) BringToTopLocked(w.get());
      InvalidateAllLocked(w.get(), true);
    } else {
      const bool onScreen = VisibleLocked(w.get());
      const RECT area = WindowRectScreen(w.get());
      w->visible = false;
      ClearUpdateLocked(w.get(), true);
      if (onScreen) ExposeLocked(area);
    }
    MarkScreenDirtyLocked();
  }
  // Only a top-level window shown by a command other than SW_SHOWNA or SW_SHOWNOACTIVATE is
  // activated; hiding moves the focus off the window.
  if (show && topLevel && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) {
    ActivateWindow(h);
  } else if (!show) {
    MoveFocusOff(h, false);
  }
  return previous ? TRUE : FALSE;
}

// Counts the ancestors' visibility, unlike the WS_VISIBLE bit GetWindowLongW reports.
BOOL IsWindowVisible(HWND h) {
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    std::shared_ptr<Window> w = FindWindowLocked(h);
    if (w) return VisibleLocked(w.get()) ? TRUE : FALSE;
  }
  BOOL visible = FALSE;
  return ForeignWindowVisible(h, &visible) ? visible : FALSE;  // a shell stand-in
}

// Answers whether the window was disabled before. No change sends no WM_ENABLE; disabling moves
// the focus off before the procedure hears of it.
BOOL EnableWindow(HWND h, BOOL enable) {
  std::shared_ptr<Window> w = LookupWindow(h);
  if (!w) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
    MarkScreenDirtyLocked();
  }
  if (!enable) MoveFocusOff(h, false);
  CallProc(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own style only, not at its ancestors'.
BOOL IsWindowEnabled(HWND h) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  std::shared_ptr<Window> w = FindWindowLocked(h);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Never changes the z-order, as SWP_NOZORDER is passed.
BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MoveCore(h, x, y, cx, cy, SWP_NOZORDER, repaint != FALSE, false);
  return TRUE;
}

// Only HWND_TOP and HWND_BOTTOM reorder; any other insertAfter, a window handle included, leaves
// the order as it was. Repainting is always asked for.
BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MoveCore(h, x, y, cx, cy, flags, true, insertAfter == HWND_TOP, insertAfter == HWND_BOTTOM);
  return TRUE;
}

namespace {

// Keeps a point conversion within LONG however far the origin lies.
LONG Saturate(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Runs f(window, out) under the lock; FALSE for a stale window or a NULL out.
template <class T, class F>
BOOL QueryWindow(HWND h, T* out, F f) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  std::shared_ptr<Window> w = FindWindowLocked(h);
  if (!w || !out) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  f(*w, out);
  return TRUE;
}

}  // namespace

BOOL GetClientRect(HWND h, LPRECT rc) {
  return QueryWindow(h, rc, [](const Window& w, RECT* out) { *out = ClientRectLocked(&w); });
}

BOOL GetWindowRect(HWND h, LPRECT rc) {
  return QueryWindow(h, rc, [](const Window& w, RECT* out) { *out = WindowRectScreen(&w); });
}

BOOL ClientToScreen(HWND h, LPPOINT pt) {
  return QueryWindow(h, pt, [](const Window& w, POINT* p) {
    const POINT o = ClientOriginScreen(&w);
    p->x = Saturate(int64_t{p->x} + o.x);
    p->y = Saturate(int64_t{p->y} + o.y);
  });
}

BOOL ScreenToClient(HWND h, LPPOINT pt) {
  return QueryWindow(h, pt, [](const Window& w, POINT* p) {
    const POINT o = ClientOriginScreen(&w);
    p->x = Saturate(int64_t{p->x} - o.x);
    p->y = Saturate(int64_t{p->y} - o.y);
  });
}

// A child answers its parent, a top-level window its owner, or NULL when it has none.
HWND GetParent(HWND h) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  std::shared_ptr<Window> w = FindWindowLocked(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w->parent ? w->parent->hwnd : w->owner;
}

// Searches direct children only, first match in z-order; the ID is compared as unsigned, so -1
// finds a control whose ID is 0xFFFFFFFF.
HWND GetDlgItem(HWND parent, int id) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  std::shared_ptr<Window> w = FindWindowLocked(parent);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (Window* c : w->children) {
    if (c->id == static_cast<UINT_PTR>(static_cast<unsigned>(id))) return c->hwnd;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  std::shared_ptr<Window> w = FindWindowLocked(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(w->id);
}

LONG GetWindowLongW(HWND h, int index) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  std::shared_ptr<Window> w = FindWindowLocked(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    // WS_VISIBLE comes from the window's own flag, not from its ancestors'.
    case GWL_STYLE: return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return static_cast<LONG>(w->id);
    case GWL_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

LONG GetWindowLongA(HWND h, int index) { return GetWindowLongW(h, index); }

// Any index that changes something marks the screen dirty. For a top-level window GWL_ID changes
// nothing but still answers the old ID, 0.
LONG SetWindowLongW(HWND h, int index, LONG value) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  std::shared_ptr<Window> w = FindWindowLocked(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG old;
  switch (index) {
    case GWL_STYLE:
      // Visibility changes only through ShowWindow.
      old = static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0));
      w->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      old = static_cast<LONG>(w->id);
      if (w->parent) w->id = static_cast<UINT_PTR>(static_cast<ULONG>(value));
      break;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  MarkScreenDirtyLocked();
  return old;
}

LONG SetWindowLongA(HWND h, int index, LONG value) { return SetWindowLongW(h, index, value); }

namespace {

// Only top-level windows, in z-order; the class compares ignoring case and the title exactly. A
// NULL filter matches anything.
HWND FindCore(const std::wstring* cls, const std::wstring* title) {
  {
    std::lock_guard<std::mutex> lock(KernelMutex());
    for (Window* t : g_top) {
      if (cls && !EqualsIgnoringCase(t->cls->name, *cls)) continue;
      if (title && t->text != *title) continue;
      return t->hwnd;
    }
  }
  // Not one of the process's windows: the shell stand-ins, then another instance's window.
  return FindForeignWindow(cls, title);
}

}  // namespace

// A class given as an atom is no filter at all: any class then matches.
HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  std::wstring c = className && !IS_INTRESOURCE(className) ? std::wstring(className) : std::wstring();
  std::wstring t = title ? std::wstring(title) : std::wstring();
  return FindCore(className && !IS_INTRESOURCE(className) ? &c : nullptr, title ? &t : nullptr);
}

// A NULL title stays no filter, even though WidenText makes it an empty string.
HWND FindWindowA(LPCSTR className, LPCSTR title) {
  std::wstring c = className && !IS_INTRESOURCE(className) ? WidenText(className) : std::wstring();
  std::wstring t = WidenText(title);
  return FindCore(className && !IS_INTRESOURCE(className) ? &c : nullptr, title ? &t : nullptr);
}

// Goes through WM_SETTEXT, so the window's procedure sees the change; NULL text sets an empty one.
BOOL SetWindowTextW(HWND h, LPCWSTR text) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND h, LPCSTR text) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// The buffer is emptied before anything else, so a failing call leaves an empty string; the count
// is held to [0, n - 1] whatever the handler answered.
int GetWindowTextW(HWND h, LPWSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  buf[0] = 0;
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const LRESULT r = SendMessageW(h, WM_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buf));
  buf[n - 1] = 0;  // whatever the handler did, the text ends within the buffer
  return static_cast<int>(std::clamp<LRESULT>(r, 0, n - 1));
}

int GetWindowTextA(HWND h, LPSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  buf[0] = 0;
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const LRESULT r = SendMessageA(h, WM_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buf));
  buf[n - 1] = 0;
  return static_cast<int>(std::clamp<LRESULT>(r, 0, n - 1));
}

int GetWindowTextLengthW(HWND h) { return static_cast<int>(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0)); }
int GetWindowTextLengthA(HWND h) { return static_cast<int>(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0)); }

// ScreenSize reads g_screen, which SetScreenSize writes under this lock.
int GetSystemMetrics(int index) {
  std::lock_guard<std::mutex> lock(KernelMutex());
  return Metric(index);
}

// Only IDC_ARROW is known; any other name fails.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  if (name == MAKEINTRESOURCEW(32512)) return kArrowCursor;  // IDC_ARROW
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// A string name becomes NULL and so fails; only resource numbers pass through.
HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name) {
  return LoadCursorW(inst, IS_INTRESOURCE(name) ? reinterpret_cast<LPCWSTR>(name) : nullptr);
}

// LoadIconW/A answer from the resource registry (resources.cpp).

LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefProc(h, msg, wp, lp, true); }
// The two differ only in how WM_SETTEXT and WM_GETTEXT read and write text: wide, or through code
// page 1252.
LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefProc(h, msg, wp, lp, false); }
