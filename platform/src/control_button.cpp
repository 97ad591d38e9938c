// BUTTON (push, default push, automatic check box, owner-drawn, group box) and STATIC.
#include <algorithm>

#include "controls_internal.h"

namespace plat::detail::ctl {
namespace {

enum class Kind { Push, Check, OwnerDraw, Group };

struct ButtonState : ControlState {
  bool tracking = false;   // the mouse button went down on it and is still held
  bool spaceDown = false;  // Space went down while it had the focus
  bool pushed = false;     // drawn pressed
  bool checked = false;
};

// Read afresh on each call, so a type switched by BM_SETSTYLE changes the look, the dialog code
// and the click at once.
DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

// Types the layer has no look for behave as push buttons.
Kind KindOf(DWORD style) {
  // Only the type bits count: BS_AUTOCHECKBOX | BS_LEFTTEXT is still Kind::Check, because
  // BS_LEFTTEXT lies outside BS_TYPEMASK.
  switch (style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: return Kind::Check;
    case BS_OWNERDRAW: return Kind::OwnerDraw;
    case BS_GROUPBOX: return Kind::Group;
    default: return Kind::Push;
  }
}

// Only the two push types qualify; OnSetStyle switches between these and no others.
bool IsPushType(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

// The owner sees the whole client rectangle as rcItem, and itemState built from this control's
// state: pushed gives ODS_SELECTED, focused gives ODS_FOCUS, disabled gives ODS_DISABLED. Nothing
// is sent without a parent or a DC.
void SendDrawItem(HWND h, const ButtonState& st, HDC dc, UINT action) {
  HWND parent = GetParent(h);
  if (!parent || !dc) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = (st.pushed ? ODS_SELECTED : 0) | (st.focused ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// An owner-drawn button is told at once through a DC of its own; the others repaint.
void Changed(HWND h, const ButtonState& st, UINT action) {
  if (KindOf(StyleOf(h)) == Kind::OwnerDraw) {
    // The DC is released only when one was obtained; SendDrawItem already skips a null one.
    HDC dc = GetDC(h);
    SendDrawItem(h, st, dc, action);
    if (dc) ReleaseDC(h, dc);
  } else {
    InvalidateRect(h, nullptr, FALSE);
  }
}

// Returns before redrawing when nothing changes, so every mouse move inside a held button does not
// repaint it or send WM_DRAWITEM again.
void SetPushed(HWND h, ButtonState& st, bool pushed) {
  if (st.pushed == pushed) return;
  st.pushed = pushed;
  Changed(h, st, ODA_SELECT);
}

// The click: a check box toggles first, then the parent hears BN_CLICKED.
void Clicked(HWND h, ButtonState& st) {
  // A group box never notifies. The check box toggles before BN_CLICKED, so a parent that asks
  // BM_GETCHECK in its handler sees the new state.
  const Kind kind = KindOf(StyleOf(h));
  if (kind == Kind::Group) return;
  if (kind == Kind::Check) {
    st.checked = !st.checked;
    InvalidateRect(h, nullptr, FALSE);
  }
  Notify(h, BN_CLICKED);
}

// The coordinates are signed 16-bit values, so a point left of or above the control is negative
// and falls outside; the right and bottom edges are exclusive.
bool InsideClient(HWND h, LPARAM lp) {
  RECT r{};
  GetClientRect(h, &r);
  const int x = static_cast<SHORT>(LOWORD(lp));
  const int y = static_cast<SHORT>(HIWORD(lp));
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

COLORREF TextColour(HWND h) { return IsWindowEnabled(h) ? Sys(COLOR_BTNTEXT) : Sys(COLOR_GRAYTEXT); }

// A default button gets an extra black frame. A pushed button gets a flat shadow frame and its
// text rectangle moved one pixel right and down. The focus rectangle is inset 4 pixels on a
// default button (one more for the black frame) and 3 otherwise, and it is skipped when nothing is
// left inside.
void DrawPush(HWND h, const ButtonState& st, HDC dc, const RECT& client, bool def) {
  RECT r = client;
  Fill(dc, r, Sys(COLOR_BTNFACE));
  if (def) r = Frame(dc, r, RGB(0, 0, 0), RGB(0, 0, 0));
  if (st.pushed) {
    r = Frame(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    r = RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  } else {
    r = Raised(dc, r);
  }
  Text(dc, StoredText(h), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, TextColour(h));
  if (st.focused) {
    const int in = def ? 4 : 3;
    const RECT f{client.left + in, client.top + in, client.right - in, client.bottom - in};
    if (f.right > f.left && f.bottom > f.top) DrawFocusRect(dc, &f);
  }
}

// The 13-pixel box is centred vertically. It sits at the left, or at the right edge with
// BS_LEFTTEXT, and the text keeps 4 pixels from it. The box is white only when enabled and not
// pushed, which gives the press its look.
void DrawCheck(HWND h, const ButtonState& st, HDC dc, const RECT& client, bool leftText) {
  constexpr int kBox = 13;
  constexpr int kGap = 4;
  FillFromParent(h, dc, client);
  const int top = (client.bottom - kBox) / 2;
  const int left = leftText ? client.right - kBox : 0;
  const bool enabled = IsWindowEnabled(h) != FALSE;
  RECT box{left, top, left + kBox, top + kBox};
  box = Sunken(dc, box);
  Fill(dc, box, enabled && !st.pushed ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
  if (st.checked) {
    // A tick in the 9 x 9 inside: three rows thick, down to the third column, then up.
    const COLORREF ink = enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
    // Each x paints a column 1 pixel wide and 3 high at y: x 0, 1, 2 give y 2, 3, 4 (down), then x
    // 3 to 6 give 3, 2, 1, 0 (up).
    for (int x = 0; x < 7; ++x) {
      const int y = x < 3 ? 2 + x : 6 - x;
      Fill(dc, RECT{box.left + 1 + x, box.top + 1 + y, box.left + 2 + x, box.top + 4 + y}, ink);
    }
  }
  RECT text = leftText ? RECT{client.left, client.top, client.right - kBox - kGap, client.bottom}
                       : RECT{client.left + kBox + kGap, client.top, client.right, client.bottom};
  const std::wstring caption = StoredText(h);
  Text(dc, caption, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, TextColour(h));
  // The focus rectangle hugs the measured caption, one pixel larger on each side. It is centred
  // the way DT_VCENTER centres the text, clamped to the client and to the text area, and drawn
  // only when there is a caption.
  if (st.focused && !caption.empty()) {
    RECT m = text;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &m,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
    const int th = m.bottom - m.top;
    const int y = (client.bottom - th) / 2;
    const RECT f{text.left - 1, std::max<LONG>(client.top, y - 1), std::min<LONG>(text.right, m.right + 1),
                 std::min<LONG>(client.bottom, y + th + 1)};
    if (f.right > f.left) DrawFocusRect(dc, &f);
  }
}

void DrawGroup(HWND h, HDC dc, const RECT& client) {
  // Below its siblings, so the controls inside the frame show and take the clicks.
  SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  FillFromParent(h, dc, client);
  const std::wstring caption = StoredText(h);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The frame line runs through the middle of the caption row: with a 16-pixel font it lies at y
  // 8.
  const int y = tm.tmHeight / 2;
  const COLORREF dark = Sys(COLOR_BTNSHADOW);
  const COLORREF light = Sys(COLOR_BTNHIGHLIGHT);
  int gapFrom = 0, gapTo = 0;
  if (!caption.empty()) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &sz);
    // The opening runs from x 6 to 10 plus the text width, clamped to the client. The text starts
    // at 8, which leaves 2 pixels of space on each side.
    gapFrom = 6;
    gapTo = std::min<int>(client.right, 10 + sz.cx);
  }
  // The etched frame: a dark line with a light one beside it, open where the caption sits.
  const LONG r = client.right, b = client.bottom;
  // Pass 0 draws dark, and pass 1 draws light one pixel right and down. With no caption, gapFrom
  // is 0, so the top line spans the full width, and gapTo is 0, so the second segment is skipped.
  for (int pass = 0; pass < 2; ++pass) {
    const COLORREF c = pass == 0 ? dark : light;
    const LONG o = pass;
    Fill(dc, RECT{o, y + o, gapFrom ? gapFrom : r - 1, y + o + 1}, c);
    if (gapTo) Fill(dc, RECT{gapTo, y + o, r - 1, y + o + 1}, c);
    Fill(dc, RECT{o, y + o, o + 1, b - 1}, c);
    Fill(dc, RECT{o, b - 2 + o, r - 1, b - 1 + o}, c);
    Fill(dc, RECT{r - 2 + o, y + o, r - 1 + o, b - 1}, c);
  }
  if (!caption.empty()) {
    const RECT t{8, 0, gapTo, tm.tmHeight};
    Text(dc, caption, t, DT_LEFT | DT_TOP | DT_SINGLELINE, TextColour(h));
  }
}

// The control's font stays selected for the whole paint through FontScope; an owner-drawn button
// is asked to draw all of itself.
void Paint(HWND h, ButtonState& st, HDC dc) {
  RECT client{};
  GetClientRect(h, &client);
  const DWORD style = StyleOf(h);
  FontScope font(dc, st.font);
  switch (KindOf(style)) {
    case Kind::OwnerDraw: SendDrawItem(h, st, dc, ODA_DRAWENTIRE); break;
    case Kind::Check: DrawCheck(h, st, dc, client, (style & BS_LEFTTEXT) != 0); break;
    case Kind::Group: DrawGroup(h, dc, client); break;
    case Kind::Push: DrawPush(h, st, dc, client, (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON); break;
  }
}

// The dialog manager relies on DLGC_DEFPUSHBUTTON and DLGC_UNDEFPUSHBUTTON to tell the push
// buttons apart; a group box answers like a static.
LRESULT GetDlgCode(HWND h) {
  const DWORD style = StyleOf(h);
  switch (KindOf(style)) {
    case Kind::Group: return DLGC_STATIC;
    case Kind::Check:
    case Kind::OwnerDraw: return DLGC_BUTTON;
    case Kind::Push: break;
  }
  return DLGC_BUTTON | ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// Ends a press without a click (the focus went, or the window is going).
void CancelPress(HWND h, ButtonState& st) {
  st.tracking = false;
  st.spaceDown = false;
  SetPushed(h, st, false);
}

// WM_SETTEXT and WM_SETFONT of a button or a static: the text or font is kept and the control
// drawn again, the static with its background erased.
template <class T, BOOL erase>
LRESULT SetTextAndRedraw(HWND h, T& st, UINT msg, WPARAM wp, LPARAM lp) {
  // The text is stored by Default first, so the repaint shows the new text; erase is TRUE only for
  // the static.
  const LRESULT r = Default(st, h, msg, wp, lp);
  InvalidateRect(h, nullptr, erase);
  return r;
}

template <class T, BOOL erase>
LRESULT SetFontAndRedraw(HWND h, T& st, UINT, WPARAM wp, LPARAM lp) {
  // A nonzero lp asks for the redraw, as in WM_SETFONT; otherwise the new font shows at the next
  // paint.
  st.font = reinterpret_cast<HFONT>(wp);
  if (lp) InvalidateRect(h, nullptr, erase);
  return 0;
}

// Only a check box ever reports checked.
bool Checked(HWND h, const ButtonState& st) { return KindOf(StyleOf(h)) == Kind::Check && st.checked; }

LRESULT OnEnable(HWND h, ButtonState& st, UINT, WPARAM wp, LPARAM) {
  // Disabling during a press drops it, so the release that follows clicks nothing.
  if (!wp) CancelPress(h, st);
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnGetDlgCode(HWND h, ButtonState&, UINT, WPARAM, LPARAM) { return GetDlgCode(h); }

LRESULT OnSetFocus(HWND h, ButtonState& st, UINT, WPARAM, LPARAM) {
  st.focused = true;
  Changed(h, st, ODA_FOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND h, ButtonState& st, UINT, WPARAM, LPARAM) {
  st.focused = false;
  CancelPress(h, st);
  Changed(h, st, ODA_FOCUS);
  return 0;
}

LRESULT OnLButtonDown(HWND h, ButtonState& st, UINT, WPARAM, LPARAM) {
  if (KindOf(StyleOf(h)) == Kind::Group) return 0;
  if (GetFocus() != h) {
    SetFocus(h);
    if (!IsWindow(h)) return 0;  // a focus handler destroyed it
  }
  st.tracking = true;
  SetPushed(h, st, true);
  return 0;
}

LRESULT OnMouseMove(HWND h, ButtonState& st, UINT, WPARAM, LPARAM lp) {
  // Dragging out of the client pops the button up and dragging back pushes it again; the press
  // stays tracked until the release.
  if (st.tracking) SetPushed(h, st, InsideClient(h, lp));
  return 0;
}

// A click happens only on a release inside. SetPushed may send WM_DRAWITEM to the parent, hence
// the IsWindow check before the click.
LRESULT OnLButtonUp(HWND h, ButtonState& st, UINT, WPARAM, LPARAM lp) {
  if (!st.tracking) return 0;
  st.tracking = false;
  const bool inside = InsideClient(h, lp);
  SetPushed(h, st, false);
  if (inside && IsWindow(h)) Clicked(h, st);
  return 0;
}

LRESULT OnKeyDown(HWND h, ButtonState& st, UINT, WPARAM wp, LPARAM) {
  // spaceDown makes auto-repeated WM_KEYDOWN messages do nothing while Space is held.
  if (wp == VK_SPACE && KindOf(StyleOf(h)) != Kind::Group && !st.spaceDown) {
    st.spaceDown = true;
    SetPushed(h, st, true);
  }
  return 0;
}

LRESULT OnKeyUp(HWND h, ButtonState& st, UINT, WPARAM wp, LPARAM) {
  if (wp == VK_SPACE && st.spaceDown) {
    st.spaceDown = false;
    SetPushed(h, st, false);
    if (IsWindow(h)) Clicked(h, st);
  }
  return 0;
}

// BM_CLICK clicks without showing a press, and only while the control is enabled.
LRESULT OnClick(HWND h, ButtonState& st, UINT, WPARAM, LPARAM) {
  if (IsWindowEnabled(h)) Clicked(h, st);
  return 0;
}

LRESULT OnGetCheck(HWND h, ButtonState& st, UINT, WPARAM, LPARAM) {
  return Checked(h, st) ? BST_CHECKED : BST_UNCHECKED;
}

LRESULT OnSetCheck(HWND h, ButtonState& st, UINT, WPARAM wp, LPARAM) {
  // Any value other than BST_UNCHECKED checks the box; nothing is sent to the parent.
  if (KindOf(StyleOf(h)) == Kind::Check && st.checked != (wp != BST_UNCHECKED)) {
    st.checked = wp != BST_UNCHECKED;
    InvalidateRect(h, nullptr, FALSE);
  }
  return 0;
}

LRESULT OnGetState(HWND h, ButtonState& st, UINT, WPARAM, LPARAM) {
  return (Checked(h, st) ? BST_CHECKED : 0) | (st.pushed ? BST_PUSHED : 0) | (st.focused ? BST_FOCUS : 0);
}

LRESULT OnSetState(HWND h, ButtonState& st, UINT, WPARAM wp, LPARAM) {
  // Only the pressed look changes; there is no click and no BN_CLICKED.
  SetPushed(h, st, wp != 0);
  return 0;
}

// Switches between push and default push; the other bits, and other types, stay.
LRESULT OnSetStyle(HWND h, ButtonState&, UINT, WPARAM wp, LPARAM lp) {
  const DWORD style = StyleOf(h);
  const DWORD type = static_cast<DWORD>(wp) & BS_TYPEMASK;
  // For example, BS_PUSHBUTTON sent BS_DEFPUSHBUTTON becomes default and keeps its other bits; a
  // check box sent a push type stays a check box.
  if (IsPushType(style & BS_TYPEMASK) && IsPushType(type) && (style & BS_TYPEMASK) != type) {
    SetWindowLongW(h, GWL_STYLE, static_cast<LONG>((style & ~DWORD{BS_TYPEMASK}) | type));
  }
  // A nonzero lp paints at once through UpdateWindow rather than waiting for the next paint.
  if (lp) {
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
  }
  return 0;
}

// Messages missing from this table are left to ControlProcedure; painting goes to Paint.
constexpr ControlHandler<ButtonState> kButtonHandlers[] = {
    {WM_SETTEXT, SetTextAndRedraw<ButtonState, FALSE>},
    {WM_SETFONT, SetFontAndRedraw<ButtonState, FALSE>},
    {WM_ENABLE, OnEnable},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_KEYDOWN, OnKeyDown},
    {WM_KEYUP, OnKeyUp},
    {BM_CLICK, OnClick},
    {BM_GETCHECK, OnGetCheck},
    {BM_SETCHECK, OnSetCheck},
    {BM_GETSTATE, OnGetState},
    {BM_SETSTATE, OnSetState},
    {BM_SETSTYLE, OnSetStyle},
};

}  // namespace

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return ControlProcedure(kButtonHandlers, Paint, h, msg, wp, lp);
}

// ---- STATIC ----

namespace {

// A static needs nothing beyond the shared control state.
struct StaticState : ControlState {};

// The parent's background is drawn first, and the text is word-wrapped from the top. Every type
// other than SS_CENTER and SS_RIGHT is drawn left-aligned.
void PaintStatic(HWND h, const StaticState& st, HDC dc) {
  RECT client{};
  GetClientRect(h, &client);
  FillFromParent(h, dc, client);
  FontScope font(dc, st.font);
  const DWORD style = StyleOf(h);
  UINT format = DT_WORDBREAK | DT_TOP;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: format |= DT_LEFT; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  Text(dc, StoredText(h), client, format, IsWindowEnabled(h) ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT));
}

// The erase is TRUE, so grey and normal text are redrawn over a cleared background.
LRESULT StaticOnEnable(HWND h, StaticState&, UINT, WPARAM, LPARAM) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT StaticOnGetDlgCode(HWND, StaticState&, UINT, WPARAM, LPARAM) { return DLGC_STATIC; }

constexpr ControlHandler<StaticState> kStaticHandlers[] = {
    {WM_SETTEXT, SetTextAndRedraw<StaticState, TRUE>},
    {WM_SETFONT, SetFontAndRedraw<StaticState, TRUE>},
    {WM_ENABLE, StaticOnEnable},
    {WM_GETDLGCODE, StaticOnGetDlgCode},
};

}  // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return ControlProcedure(kStaticHandlers, PaintStatic, h, msg, wp, lp);
}

}  // namespace plat::detail::ctl
