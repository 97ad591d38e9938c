// EDIT, single line: typing, the caret and the selection, read-only, the length limit, the steady
// caret, and EN_UPDATE then EN_CHANGE after every change of the text.
#include <algorithm>

#include "controls_internal.h"

namespace plat::detail::ctl {
namespace {

// Blank pixels kept between the client's left edge and the first character; TextWidth subtracts it
// on both sides, and Paint and HitIndex offset x by it.
constexpr int kMargin = 2;
// Change notifications nest at most this deep: a parent that rewrites the text on every EN_CHANGE
// without converging still gets its text set, but no further notifications.
constexpr int kMaxNesting = 16;

// Per-window state of the edit; caret and anchor are character indexes into text from 0 to
// text.size() inclusive, and every handler leaves both in that range.
struct EditState : ControlState {
  std::wstring text;
  size_t caret = 0;
  size_t anchor = 0;  // the selection runs between anchor and caret
  int scroll = 0;     // pixels of the text scrolled out at the left
  // Replace refuses any result longer than this; EM_LIMITTEXT sets it anywhere from 1 up to
  // kMaxText.
  size_t limit = kMaxText;
  // True from a left button press until release, focus loss or an enable change; while set, mouse
  // moves drag the caret and extend the selection.
  bool tracking = false;
  // How many NotifyChange calls are running on this window at once, checked against kMaxNesting.
  int depth = 0;
  size_t Lo() const { return std::min(caret, anchor); }
  size_t Hi() const { return std::max(caret, anchor); }
};

bool ReadOnly(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & ES_READONLY) != 0; }

// Width in pixels of s[from, to) in the font selected into dc; an empty range or a null dc
// measures 0, so callers need no checks of their own.
int Extent(HDC dc, const std::wstring& s, size_t from, size_t to) {
  if (!dc || to <= from) return 0;
  SIZE sz{};
  GetTextExtentPoint32W(dc, s.c_str() + from, static_cast<int>(to - from), &sz);
  return sz.cx;
}

// Never below 1, so a control narrower than its two margins still gives ShowCaret a usable width.
int TextWidth(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return std::max(1, static_cast<int>(r.right) - 2 * kMargin);
}

// Scrolls so the caret shows, and no more of the text than needed is scrolled out.
void ShowCaret(HWND h, EditState& st) {
  WindowDc wdc(h, st.font);
  const int w = TextWidth(h);
  const int total = Extent(wdc.dc(), st.text, 0, st.text.size());
  const int at = Extent(wdc.dc(), st.text, 0, st.caret);
  // Scroll is first pulled back so no blank space follows the end of the text, as after a
  // deletion: with total 120 and w 100, scroll can be at most 21.
  st.scroll = std::min(st.scroll, std::max(0, total - w + 1));
  if (at < st.scroll) st.scroll = at;
  // If the caret is past the right edge, scroll just enough to put it on the last pixel column:
  // with w 100, scroll 0 and the caret at 250 pixels, scroll becomes 151.
  if (at > st.scroll + w - 1) st.scroll = at - w + 1;
  st.scroll = std::max(st.scroll, 0);
}

// The character boundary nearest to a client x.
size_t HitIndex(HWND h, const EditState& st, int x) {
  WindowDc wdc(h, st.font);
  // Converts the client x into a pixel offset inside the unscrolled text.
  const int target = x - kMargin + st.scroll;
  int pos = 0;
  for (size_t i = 0; i < st.text.size(); ++i) {
    const int adv = Extent(wdc.dc(), st.text, i, i + 1);
    // A click in the left half of a character lands before it, and one in the right half lands
    // after it: with an advance of 7 the split is at 4, so targets pos to pos+3 return i.
    if (target < pos + (adv + 1) / 2) return i;
    pos += adv;
  }
  // Any point right of all the text, and every point in an empty text, puts the caret at the end.
  return st.text.size();
}

void NotifyChange(HWND h, EditState& st) {
  if (st.depth >= kMaxNesting) return;
  ++st.depth;
  // The parent may destroy the window while handling EN_UPDATE, so EN_CHANGE goes out only if the
  // handle is still valid.
  Notify(h, EN_UPDATE);
  if (IsWindow(h)) Notify(h, EN_CHANGE);
  --st.depth;
}

// Scrolling and the repaint request are settled before the parent hears of the change, so a parent
// that reads the text or selection during EN_CHANGE sees the final state.
void AfterChange(HWND h, EditState& st) {
  ShowCaret(h, st);
  InvalidateRect(h, nullptr, FALSE);
  NotifyChange(h, st);
}

// Caret or selection moved without any change of the text, so no notification is sent.
void AfterMove(HWND h, EditState& st) {
  ShowCaret(h, st);
  InvalidateRect(h, nullptr, FALSE);
}

// Replaces the selection with s; false (nothing changes) when the result would pass the limit.
bool Replace(EditState& st, const std::wstring& s) {
  const size_t lo = st.Lo(), hi = st.Hi();
  // The length after replacing is the old length, minus the selected run, plus the new text: with
  // limit 10, a text of 10 and one character selected, typing one character gives 10 and is
  // allowed.
  if (st.text.size() - (hi - lo) + s.size() > st.limit) return false;
  st.text.replace(lo, hi - lo, s);
  // The replacement leaves no selection, with the caret just after the inserted text.
  st.caret = st.anchor = lo + s.size();
  return true;
}

LRESULT OnChar(HWND h, EditState& st, UINT, WPARAM wp, LPARAM) {
  const wchar_t c = CharParam(st.wide, wp);
  // Read-only blocks typing and backspace here, while arrow keys in OnKeyDown still move the caret
  // and selection.
  if (ReadOnly(h)) return 0;
  if (c == L'\b') {
    // Backspace with no selection widens the selection one character to the left so Replace
    // deletes it; at position 0 nothing happens and no notification is sent.
    if (st.Lo() == st.Hi()) {
      if (st.caret == 0) return 0;
      st.anchor = st.caret - 1;
    }
    Replace(st, std::wstring());
    AfterChange(h, st);
    return 0;
  }
  if (c < 0x20 || c == 0x7F) return 0;  // Enter, Tab, Escape and control keys type nothing
  // With ES_NUMBER only the ASCII digits get through; other printable characters are dropped
  // without any notification.
  if ((GetWindowLongW(h, GWL_STYLE) & ES_NUMBER) && (c < L'0' || c > L'9')) return 0;
  // A character that would pass the limit is dropped and no notification is sent.
  if (Replace(st, std::wstring(1, c))) AfterChange(h, st);
  return 0;
}

LRESULT OnKeyDown(HWND h, EditState& st, UINT, WPARAM vk, LPARAM) {
  // GetKeyState is negative while the key is down; with Shift held the anchor stays put, so the
  // move extends the selection.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const size_t len = st.text.size();
  const bool selection = st.Lo() != st.Hi();
  switch (vk) {
    case VK_LEFT:
      // Without Shift, Left or Right on a selection collapses it to that end instead of moving one
      // character.
      if (selection && !shift) {
        st.caret = st.anchor = st.Lo();
      } else if (st.caret > 0) {
        --st.caret;
      }
      break;
    case VK_RIGHT:
      if (selection && !shift) {
        st.caret = st.anchor = st.Hi();
      } else if (st.caret < len) {
        ++st.caret;
      }
      break;
    case VK_HOME: st.caret = 0; break;
    case VK_END: st.caret = len; break;
    case VK_DELETE:
      if (ReadOnly(h)) return 0;
      if (!selection) {
        if (st.caret >= len) return 0;
        // With no selection, Delete marks the character after the caret for removal; at the end of
        // the text it does nothing.
        st.anchor = st.caret + 1;
      }
      Replace(st, std::wstring());
      AfterChange(h, st);
      return 0;
    default: return 0;
  }
  // Every movement key reaches here; without Shift the selection collapses onto the new caret.
  if (!shift) st.anchor = st.caret;
  AfterMove(h, st);
  return 0;
}

void Paint(HWND h, const EditState& st, HDC dc) {
  RECT client{};
  GetClientRect(h, &client);
  const bool enabled = IsWindowEnabled(h) != FALSE;
  // Read-only and disabled edits share the button-face background.
  const COLORREF back = enabled && !ReadOnly(h) ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE);
  Fill(dc, client, back);
  FontScope font(dc, st.font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The line is centred vertically; a font taller than the client starts at the top.
  const int y = std::max(0, static_cast<int>(client.bottom - tm.tmHeight) / 2);
  const int x0 = kMargin - st.scroll;
  // Text is clipped one pixel in from the left and right edges.
  const RECT clip{client.left + 1, client.top, client.right - 1, client.bottom};
  // An unfocused edit shows no selection: lo and hi are both 0, so the first two runs are empty
  // and the third draws the whole text.
  const size_t lo = st.focused ? st.Lo() : 0, hi = st.focused ? st.Hi() : 0;
  const COLORREF ink = enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  auto run = [&](size_t from, size_t to, bool selected) {
    if (to <= from) return;
    // Each run's x comes from the width of all the text before it, not from the end of the
    // previous run.
    const int x = x0 + Extent(dc, st.text, 0, from);
    if (selected) {
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, Sys(COLOR_HIGHLIGHT));
      SetTextColor(dc, Sys(COLOR_HIGHLIGHTTEXT));
    }
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, st.text.c_str() + from, static_cast<UINT>(to - from), nullptr);
    if (selected) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ink);
    }
  };
  run(0, lo, false);
  run(lo, hi, true);
  run(hi, st.text.size(), false);
  if (st.focused) {
    // The caret is drawn steady, so the pixels stay the same from one capture to the next.
    const int x = x0 + Extent(dc, st.text, 0, st.caret);
    // A bar one pixel wide and as tall as the font, at the caret's boundary.
    Fill(dc, RECT{x, y, x + 1, y + tm.tmHeight}, Sys(COLOR_WINDOWTEXT));
  }
}

// A message parameter as a character position: negative stays negative, large values clamp.
int64_t Position(intptr_t v) { return std::clamp<int64_t>(v, -1, int64_t{1} << 30); }

// Every programmatic text is a change, even one equal to the old text.
LRESULT OnSetText(HWND h, EditState& st, UINT, WPARAM, LPARAM lp) {
  // Replaces the text outright, with no limit check; caret, selection and scroll all go back to
  // the start.
  st.text = ParamText(st.wide, lp);
  st.caret = st.anchor = 0;
  st.scroll = 0;
  AfterChange(h, st);
  return TRUE;
}

LRESULT OnGetText(HWND, EditState& st, UINT, WPARAM wp, LPARAM lp) { return CopyTextOut(st.wide, st.text, lp, wp); }

LRESULT OnGetTextLength(HWND, EditState& st, UINT, WPARAM, LPARAM) { return static_cast<LRESULT>(st.text.size()); }

LRESULT OnSetFont(HWND h, EditState& st, UINT, WPARAM wp, LPARAM lp) {
  // The caret's position depends on glyph widths, so scroll is recomputed for the new font; the
  // repaint happens only when lp asks for it.
  st.font = reinterpret_cast<HFONT>(wp);
  ShowCaret(h, st);
  if (lp) InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnSize(HWND h, EditState& st, UINT, WPARAM, LPARAM) {
  // A narrower client can push the caret out of view, so scroll is recomputed.
  ShowCaret(h, st);
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnEnable(HWND h, EditState& st, UINT, WPARAM, LPARAM) {
  // Disabling the control during a drag ends the drag, so later mouse moves leave the selection
  // alone.
  st.tracking = false;
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnGetDlgCode(HWND, EditState&, UINT, WPARAM, LPARAM) {
  // Asks the dialog manager to hand characters and arrow keys to the edit rather than using them
  // for navigation.
  return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
}

LRESULT OnKillFocus(HWND h, EditState& st, UINT, WPARAM, LPARAM) {
  st.focused = false;
  st.tracking = false;
  InvalidateRect(h, nullptr, FALSE);
  // The parent is told only after the caret and selection are hidden and the repaint is queued.
  Notify(h, EN_KILLFOCUS);
  return 0;
}

LRESULT OnLButtonDown(HWND h, EditState& st, UINT, WPARAM, LPARAM lp) {
  if (GetFocus() != h) {
    SetFocus(h);
    // Changing focus sends messages that may destroy this window; if it is gone, nothing more is
    // done.
    if (!IsWindow(h)) return 0;
  }
  st.caret = HitIndex(h, st, static_cast<SHORT>(LOWORD(lp)));
  // Shift-click keeps the old anchor, so the selection extends to the clicked point.
  if (GetKeyState(VK_SHIFT) >= 0) st.anchor = st.caret;
  st.tracking = true;
  AfterMove(h, st);
  return 0;
}

LRESULT OnMouseMove(HWND h, EditState& st, UINT, WPARAM, LPARAM lp) {
  if (st.tracking) {
    // The SHORT cast keeps x negative when the pointer is left of the control, which HitIndex maps
    // to position 0.
    st.caret = HitIndex(h, st, static_cast<SHORT>(LOWORD(lp)));
    AfterMove(h, st);
  }
  return 0;
}

LRESULT OnLButtonUp(HWND, EditState& st, UINT, WPARAM, LPARAM) {
  st.tracking = false;
  return 0;
}

LRESULT OnGetSel(HWND, EditState& st, UINT, WPARAM wp, LPARAM lp) {
  // The packed return value holds only the low 16 bits of each position; the wp and lp pointers
  // receive the full 32-bit values.
  const DWORD lo = static_cast<DWORD>(st.Lo()), hi = static_cast<DWORD>(st.Hi());
  if (wp) *reinterpret_cast<DWORD*>(wp) = lo;
  if (lp) *reinterpret_cast<DWORD*>(lp) = hi;
  return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi)));
}

LRESULT OnSetSel(HWND h, EditState& st, UINT, WPARAM wp, LPARAM lp) {
  const int64_t len = static_cast<int64_t>(st.text.size());
  const int64_t from = Position(static_cast<intptr_t>(wp));
  const int64_t to = Position(lp);
  // With wp -1 only the selection is dropped; with lp -1 the selection runs to the end: wp 2 and
  // lp -1 on "hello" give anchor 2 and caret 5.
  if (from < 0) {
    st.anchor = st.caret;  // -1: no selection, the caret stays
  } else {
    st.anchor = static_cast<size_t>(std::min(from, len));
    st.caret = static_cast<size_t>(to < 0 ? len : std::min(to, len));
  }
  AfterMove(h, st);
  return 0;
}

LRESULT OnLimitText(HWND, EditState& st, UINT, WPARAM wp, LPARAM) {
  // 0, or anything above kMaxText, means kMaxText; text already longer than a new limit is kept.
  st.limit = wp == 0 || wp > kMaxText ? kMaxText : static_cast<size_t>(wp);
  return 0;
}

LRESULT OnSetReadOnly(HWND h, EditState&, UINT, WPARAM wp, LPARAM) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  // Only the ES_READONLY bit changes; the repaint shows the background that Paint picks for
  // read-only edits.
  SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(wp ? style | ES_READONLY : style & ~DWORD{ES_READONLY}));
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

// Pairs each message code with its handler; the table goes to ControlProcedure together with
// Paint.
constexpr ControlHandler<EditState> kEditHandlers[] = {
    {WM_SETTEXT, OnSetText},
    {WM_GETTEXT, OnGetText},
    {WM_GETTEXTLENGTH, OnGetTextLength},
    {WM_SETFONT, OnSetFont},
    {WM_SIZE, OnSize},
    {WM_ENABLE, OnEnable},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, FocusGained<EditState, EN_SETFOCUS>},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_CHAR, OnChar},
    {WM_KEYDOWN, OnKeyDown},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {EM_GETSEL, OnGetSel},
    {EM_SETSEL, OnSetSel},
    {EM_LIMITTEXT, OnLimitText},
    {EM_SETREADONLY, OnSetReadOnly},
};

}  // namespace

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    // On WM_CREATE the state is built from the window's stored text, cut to kMaxText characters;
    // the limit starts at kMaxText.
    auto st = std::make_shared<EditState>();
    st->text = StoredText(h);
    if (st->text.size() > kMaxText) st->text.resize(kMaxText);
    Attach(h, st);
    return 0;
  }
  return ControlProcedure(kEditHandlers, Paint, h, msg, wp, lp);
}

}  // namespace plat::detail::ctl
