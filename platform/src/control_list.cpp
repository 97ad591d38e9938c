// LISTBOX: one text line per item, a selection set by clicks and arrows (no notifications), the
// top index that keeps the last page full, and a simple clickable scroll bar.
#include <algorithm>
#include <vector>

#include "controls_internal.h"

namespace plat::detail::ctl {
namespace {

// items holds one string per line; sel is the selected index, or -1 for none, and top is the index
// of the first visible row.
struct ListBoxState : ControlState {
  std::vector<std::wstring> items;
  int sel = -1;
  int top = 0;
  int Count() const { return static_cast<int>(items.size()); }
  // Count returns an int, so index checks stay signed and -1 is never valid.
  bool Valid(int i) const { return i >= 0 && i < Count(); }
};

int ItemHeight(HWND h, const ListBoxState& st) { return FontCell(h, st.font); }

// The number of whole rows that fit the client height, at least 1: a height of 100 with a 16-pixel
// cell gives 6.
int Rows(HWND h, const ListBoxState& st) {
  RECT r{};
  GetClientRect(h, &r);
  return std::max(1, static_cast<int>(r.bottom) / ItemHeight(h, st));
}

// The bar shows only with WS_VSCROLL and more items than fit, so a list that fits uses the full
// width.
bool HasBar(HWND h, const ListBoxState& st) {
  return (GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL) && st.Count() > Rows(h, st);
}

RECT BarRect(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  // A strip kScrollWidth wide at the right edge that never starts left of 0.
  return RECT{std::max<LONG>(0, r.right - kScrollWidth), 0, r.right, r.bottom};
}

void Refresh(HWND h, ListBoxState& st) {
  // Every change of items, size or font passes through here, so top is clamped to the current row
  // count before the repaint.
  st.top = ClampTop(st.top, Rows(h, st), st.Count());
  InvalidateRect(h, nullptr, FALSE);
}

void SelectVisible(HWND h, ListBoxState& st, int i) {
  if (!st.Valid(i)) return;
  st.sel = i;
  const int rows = Rows(h, st);
  // Scrolls only as far as needed: with 6 rows and top 0, selecting 8 sets top to 3, which shows
  // items 3 to 8.
  if (i < st.top) st.top = i;
  if (i >= st.top + rows) st.top = i - rows + 1;
  Refresh(h, st);
}

void Paint(HWND h, const ListBoxState& st, HDC dc) {
  RECT client{};
  GetClientRect(h, &client);
  Fill(dc, client, Sys(COLOR_WINDOW));
  const bool enabled = IsWindowEnabled(h) != FALSE;
  const int item = ItemHeight(h, st);
  RECT rows = client;
  if (HasBar(h, st)) {
    // Rows stop at the bar, so highlights and text are not drawn under it.
    rows.right = BarRect(h).left;
    DrawScrollBar(dc, BarRect(h), st.top, Rows(h, st), st.Count());
  }
  FontScope font(dc, st.font);
  for (int i = st.top; i < st.Count(); ++i) {
    const int y = (i - st.top) * item;
    // A partly visible last row is still drawn; rows below the client are skipped.
    if (y >= rows.bottom) break;
    const RECT r{rows.left, y, rows.right, y + item};
    const bool marked = i == st.sel;
    if (marked) Fill(dc, r, enabled ? Sys(COLOR_HIGHLIGHT) : Sys(COLOR_BTNFACE));
    const COLORREF ink = !enabled ? Sys(COLOR_GRAYTEXT) : marked ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT);
    const RECT t{r.left + 2, r.top, r.right, r.bottom};
    Text(dc, st.items[static_cast<size_t>(i)], t, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, ink);
    if (marked && st.focused) DrawFocusRect(dc, &r);
  }
}

LRESULT Insert(HWND h, ListBoxState& st, int at, LPARAM lp) {
  // A null string pointer is rejected before the capacity check; at must already lie in
  // 0..Count().
  if (!lp) return LB_ERR;
  if (st.items.size() >= kMaxItems) return LB_ERRSPACE;
  st.items.insert(st.items.begin() + at, ParamText(st.wide, lp));
  // Items at or after the insertion point move down one, so the selected item stays selected.
  if (st.sel >= at) ++st.sel;
  Refresh(h, st);
  return at;
}

LRESULT OnRefresh(HWND h, ListBoxState& st, UINT, WPARAM, LPARAM) {
  Refresh(h, st);
  return 0;
}

LRESULT OnSetFont(HWND h, ListBoxState& st, UINT, WPARAM wp, LPARAM lp) {
  st.font = reinterpret_cast<HFONT>(wp);
  // A new cell height changes Rows, so top is clamped right away; the repaint happens only when lp
  // asks for it.
  st.top = ClampTop(st.top, Rows(h, st), st.Count());
  if (lp) InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnGetDlgCode(HWND, ListBoxState&, UINT, WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

LRESULT OnFocus(HWND h, ListBoxState& st, UINT msg, WPARAM, LPARAM) {
  st.focused = msg == WM_SETFOCUS;
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT OnLButtonDown(HWND h, ListBoxState& st, UINT, WPARAM, LPARAM lp) {
  if (GetFocus() != h) {
    SetFocus(h);
    if (!IsWindow(h)) return 0;
  }
  // The SHORT casts keep the coordinates signed before they are tested against the bar.
  const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  if (HasBar(h, st) && p.x >= BarRect(h).left) {
    st.top = ScrollClick(BarRect(h), p, st.top, Rows(h, st), st.Count());
    Refresh(h, st);
    return 0;
  }
  // Picks the row under the click; a click below the last item gives an index that SelectVisible
  // rejects, so the selection stays as it was.
  SelectVisible(h, st, st.top + p.y / ItemHeight(h, st));
  return 0;
}

LRESULT OnKeyDown(HWND h, ListBoxState& st, UINT, WPARAM wp, LPARAM) {
  const int last = st.Count() - 1;
  // A page moves one row fewer than the visible rows, so one row stays in view: 6 rows give a step
  // of 5.
  const int page = std::max(1, Rows(h, st) - 1);
  const int from = st.sel;
  int to = from;
  switch (wp) {
    // With nothing selected, any movement key selects item 0.
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from < 0 ? 0 : from + 1; break;
    case VK_PRIOR: to = from < 0 ? 0 : from - page; break;
    case VK_NEXT: to = from < 0 ? 0 : from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = last; break;
    default: return 0;
  }
  // Targets past either end clamp to the first or last item; an empty list ignores these keys.
  if (last >= 0) SelectVisible(h, st, std::clamp(to, 0, last));
  return 0;
}

LRESULT OnAddString(HWND h, ListBoxState& st, UINT, WPARAM, LPARAM lp) { return Insert(h, st, st.Count(), lp); }

LRESULT OnInsertString(HWND h, ListBoxState& st, UINT, WPARAM wp, LPARAM lp) {
  const int i = ItemIndex(wp);
  // -1 appends; any other index outside 0..Count() is rejected, and Count() itself inserts at the
  // end.
  if (i != -1 && (i < 0 || i > st.Count())) return LB_ERR;
  return Insert(h, st, i == -1 ? st.Count() : i, lp);
}

LRESULT OnDeleteString(HWND h, ListBoxState& st, UINT, WPARAM wp, LPARAM) {
  const int i = ItemIndex(wp);
  if (!st.Valid(i)) return LB_ERR;
  st.items.erase(st.items.begin() + i);
  // Deleting the selected item leaves no selection; a selection below the deleted item moves up
  // with its item.
  if (st.sel == i) st.sel = -1;
  if (st.sel > i) --st.sel;
  if (i < st.top) --st.top;  // the lines in view stay where they are
  Refresh(h, st);
  // Returns the number of items left.
  return st.Count();
}

LRESULT OnResetContent(HWND h, ListBoxState& st, UINT, WPARAM, LPARAM) {
  st.items.clear();
  st.sel = -1;
  st.top = 0;
  Refresh(h, st);
  return LB_OKAY;
}

LRESULT OnGetCount(HWND, ListBoxState& st, UINT, WPARAM, LPARAM) { return st.Count(); }

LRESULT OnGetText(HWND, ListBoxState& st, UINT, WPARAM wp, LPARAM lp) {
  return ItemTextOut(st.wide, st.items, wp, lp, LB_ERR);
}

LRESULT OnGetTextLen(HWND, ListBoxState& st, UINT, WPARAM wp, LPARAM) { return ItemTextLength(st.items, wp, LB_ERR); }

// Beyond the list it goes as far as the range allows: the last page stays full.
LRESULT OnSetTopIndex(HWND h, ListBoxState& st, UINT, WPARAM wp, LPARAM) {
  const int i = ItemIndex(wp);
  if (i < 0) return LB_ERR;
  // There is no upper bound check here; Refresh clamps an index that is too large.
  st.top = i;
  Refresh(h, st);
  return LB_OKAY;
}

LRESULT OnGetTopIndex(HWND, ListBoxState& st, UINT, WPARAM, LPARAM) { return st.top; }

// Out of range, or -1: no selection and LB_ERR.
LRESULT OnSetCurSel(HWND h, ListBoxState& st, UINT, WPARAM wp, LPARAM) {
  const int i = ItemIndex(wp);
  if (!st.Valid(i)) {
    // The selection is cleared even though the call reports an error.
    st.sel = -1;
    Refresh(h, st);
    return LB_ERR;
  }
  SelectVisible(h, st, i);
  return i;
}

LRESULT OnGetCurSel(HWND, ListBoxState& st, UINT, WPARAM, LPARAM) { return st.Valid(st.sel) ? st.sel : LB_ERR; }

constexpr ControlHandler<ListBoxState> kListBoxHandlers[] = {
    {WM_SIZE, OnRefresh},
    {WM_ENABLE, OnRefresh},
    {WM_SETFONT, OnSetFont},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, OnFocus},
    {WM_KILLFOCUS, OnFocus},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_KEYDOWN, OnKeyDown},
    {LB_ADDSTRING, OnAddString},
    {LB_INSERTSTRING, OnInsertString},
    {LB_DELETESTRING, OnDeleteString},
    {LB_RESETCONTENT, OnResetContent},
    {LB_GETCOUNT, OnGetCount},
    {LB_GETTEXT, OnGetText},
    {LB_GETTEXTLEN, OnGetTextLen},
    {LB_SETTOPINDEX, OnSetTopIndex},
    {LB_GETTOPINDEX, OnGetTopIndex},
    {LB_SETCURSEL, OnSetCurSel},
    {LB_GETCURSEL, OnGetCurSel},
};

}  // namespace

// Every message, painting included, goes to ControlProcedure with this file's table and Paint.
LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return ControlProcedure(kListBoxHandlers, Paint, h, msg, wp, lp);
}

}  // namespace plat::detail::ctl
