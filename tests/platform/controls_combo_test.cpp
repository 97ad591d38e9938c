// The drop-down list COMBOBOX: geometry, the item messages and their bad input, keys on the closed
// box, and the fixed notification order of opening, accepting and cancelling.
#include "controls_test_util.h"

namespace {

using namespace ctltest;
using plat::test::Click;
using plat::test::ComboList;
using plat::test::KeyPress;

// Every combo in this file gets this id. The WM_COMMAND handlers and Codes(kId) filter on it, so
// notes from the push button (id 60) in the sequence test are never counted.
constexpr int kId = 50;
// MakeCombo adds these in this order. Later expectations use that order: index 1 is "two", 'T'
// cycles over "two" and "three", and CBS_SORT never reorders them.
const std::vector<std::wstring> kItems = {L"one", L"two", L"three", L"four", L"five"};

// The cell height of a control's font.
int Cell(HWND h) {
  // Measures with the control's own font selected into its DC. When WM_GETFONT returns null,
  // nothing is selected and the DC's default font gives the height. This height is what the tests
  // take as one list row, and the closed box is this plus 8.
  HDC dc = GetDC(h);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0));
  // SelectObject returns the previous object, which is put back before the DC is released so the
  // control's DC is left as found.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  // tm is zero-initialised, so if GetTextMetricsW fails the cell is 0 rather than garbage.
  return tm.tmHeight;
}

// Clicks item i of the open list (counted from its top).
void ClickItem(HWND c, int i) {
  HWND list = ComboList(c);
  ASSERT_NE(list, nullptr);
  // Row i spans i*cell to (i+1)*cell in the list's client area. Clicking its middle with a 16-px
  // cell and i = 4 gives y = 64 + 8 = 72. This only hits item i while the list is scrolled to its
  // top.
  Click(list, 10, i * Cell(c) + Cell(c) / 2);
  PumpUntilIdle();
}

// Adds combo building to ControlTest, whose parent window, rec, On, Codes and Notes the tests use.
class ComboTest : public ControlTest {
 protected:
  // The rect is the whole height a program gives the control, box plus list. Items past the five
  // named ones are called "item N", so 12 items give a list longer than its rows.
  HWND MakeCombo(RECT r = {10, 10, 110, 110}, DWORD style = WS_VSCROLL, size_t items = kItems.size()) {
    HWND c = Make(L"ComboBox", L"", CBS_DROPDOWNLIST | WS_TABSTOP | style, kId, r);
    EXPECT_NE(c, nullptr);
    for (size_t i = 0; i < items; ++i) {
      const std::wstring s = i < kItems.size() ? kItems[i] : L"item " + std::to_wstring(i);
      // Each add must return its own index, so adds always append, even under CBS_SORT.
      EXPECT_EQ(SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())), static_cast<LRESULT>(i));
    }
    return c;
  }
  // Screen coordinates, so the box and its separate list window can be compared directly.
  static RECT Rect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  // CB_ERR when no item is selected.
  LRESULT Sel(HWND c) { return SendMessageW(c, CB_GETCURSEL, 0, 0); }
};

TEST_F(ComboTest, TheClosedBoxIsTheCellPlusEightAndTheListTakesTheRest) {
  HWND c = MakeCombo({10, 10, 110, 110}, WS_VSCROLL, 12);
  const int cell = Cell(c);
  EXPECT_EQ(Rect(c).bottom - Rect(c).top, cell + 8);
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = ComboList(c);
  ASSERT_NE(list, nullptr);
  // Below the box, as wide, and as many whole rows as fit in the rest of the 100 px.
  const int rows = (100 - (cell + 8) - 2) / cell;
  EXPECT_EQ(Rect(list).top, Rect(c).bottom);
  EXPECT_EQ(Rect(list).left, Rect(c).left);
  EXPECT_EQ(Rect(list).right, Rect(c).right);
  // Example with a 16-px cell: the box is 24, rows = (100 - 24 - 2) / 16 = 4, and the list is 4 *
  // 16 + 2 = 66 px high. The list only takes whole rows plus the 2.
  EXPECT_EQ(Rect(list).bottom - Rect(list).top, rows * cell + 2);
  PumpUntilIdle();
  // More items than rows with WS_VSCROLL: the scroll bar's face at the right.
  EXPECT_EQ(plat::test::WindowPixel(list, 95, 3 * cell), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(GetActiveWindow(), parent);  // the list never takes the activation
  SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(ComboList(c), nullptr);

  // A smaller font makes a smaller box; a program's height is again box plus list.
  LOGFONTW lf{};
  lf.lfHeight = 13;
  HFONT f = CreateFontIndirectW(&lf);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  // With a 13-px font the box becomes 13 + 8 = 21, whatever height it had before.
  EXPECT_EQ(Rect(c).bottom - Rect(c).top, 13 + 8);
  // A total of 49 = 21 + 2 + 2 * 13. The window rect still reports only the 21-px box, and the
  // list gets the remaining 28, i.e. two rows plus 2.
  MoveWindow(c, 10, 10, 100, 21 + 2 + 2 * 13, TRUE);
  EXPECT_EQ(Rect(c).bottom - Rect(c).top, 21);
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_NE(ComboList(c), nullptr);
  EXPECT_EQ(Rect(ComboList(c)).bottom - Rect(ComboList(c)).top, 2 * 13 + 2);
  DestroyWindow(c);
  DeleteObject(f);
}

TEST_F(ComboTest, TheListOpensAboveWhenThereIsNoRoomBelowAndShrinksToItsItems) {
  // On a 320-px screen the box sits low enough that the list cannot fit below it, so it opens with
  // its bottom at the box's top. With two items it is sized to them, not to the 100-px rect.
  HWND c = MakeCombo({10, 280, 110, 380}, 0, 2);  // 320-px screen
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_NE(ComboList(c), nullptr);
  EXPECT_EQ(Rect(ComboList(c)).bottom, Rect(c).top);
  EXPECT_EQ(Rect(ComboList(c)).bottom - Rect(ComboList(c)).top, 2 * Cell(c) + 2);
}

TEST_F(ComboTest, SetCurSelOutOfRangeClearsTheSelectionAndNeverNotifies) {
  HWND c = MakeCombo();
  struct Case {
    WPARAM index;
    LRESULT result;
    LRESULT after;
  };
  // Valid indexes return themselves. -1 and anything at or past the count of 5 return CB_ERR and
  // also clear the selection, e.g. after 4 is selected, index 5 leaves none.
  const Case cases[] = {{2, 2, 2}, {static_cast<WPARAM>(-1), CB_ERR, CB_ERR}, {4, 4, 4},
                        {5, CB_ERR, CB_ERR}, {0, 0, 0}, {100000, CB_ERR, CB_ERR}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "index " << static_cast<intptr_t>(k.index));
    EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, k.index, 0), k.result);
    EXPECT_EQ(Sel(c), k.after);
  }
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(TextOf(c), L"two");
  SendMessageW(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(Sel(c), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(TextOf(c), L"");
  // Neither CB_SETCURSEL nor CB_RESETCONTENT sends any notification.
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ComboTest, ItemMessagesRejectBadInputAndWriteNothing) {
  HWND c = MakeCombo({10, 10, 110, 110}, CBS_SORT);
  wchar_t buf[16] = L"untouched";
  // Index 5 is one past the last of five items. Both rejects must leave buf as it was.
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(buf)), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buf)), CB_ERR);
  EXPECT_STREQ(buf, L"untouched");
  // A null buffer is rejected even for a valid index.
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_ADDSTRING, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(L"x")), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 9, 0), CB_ERR);
  // A zero-length buffer returns 0 and writes nothing, not even a terminator.
  EXPECT_EQ(SendMessageW(c, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
  EXPECT_STREQ(buf, L"untouched");
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 5);

  // Never sorted, CBS_SORT or not: positions are what was added and inserted.
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"zero")), 0);
  // After "zero" went to 0 the count is 6, so -1 appends "last" at 6.
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"last")), 6);
  // The length returned leaves out the terminator.
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, L"zero");
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 6, 0), 4);
  // The selection follows its item through inserts and deletes.
  SendMessageW(c, CB_SETCURSEL, 3, 0);  // "three"
  // The items are now zero, one, two, three, four, five, last. Deleting index 0 returns the 6
  // remaining, and the selected "three" moves from 3 to 2.
  EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 0, 0), 6);
  EXPECT_EQ(Sel(c), 2);
  // Deleting the selected item itself leaves no selection.
  EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 2, 0), 5);
  EXPECT_EQ(Sel(c), CB_ERR);

  // Narrow callers get their own character type, both ways.
  EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Caf\xE9")), 5);
  wchar_t wide[8];
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(wide)), 4);
  EXPECT_STREQ(wide, L"Caf\u00E9");
  char narrow[8];
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(narrow)), 4);
  EXPECT_STREQ(narrow, "Caf\xE9");
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(narrow)), CB_ERR);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ComboTest, ANarrowBoxTakesWideCallersToo) {
  // Created with the narrow call and class name; wide and narrow adds still append in call order.
  HWND c = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 100, 100, parent,
                           reinterpret_cast<HMENU>(kId), nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  // Two wide characters, so the wide read below returns 2.
  EXPECT_EQ(SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"\u00B0C")), 0);
  EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("m")), 1);
  wchar_t wide[8];
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(wide)), 2);
  EXPECT_STREQ(wide, L"\u00B0C");
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(TextOf(c), L"m");
}

TEST_F(ComboTest, TheOpenListScrollsByItsBar) {
  // Lets FindText report which window drew a string and where.
  plat::test::EnableDrawLog(true);
  HWND c = MakeCombo({10, 10, 110, 110}, WS_VSCROLL, 12);
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = ComboList(c);
  ASSERT_NE(list, nullptr);
  RECT r;
  GetClientRect(list, &r);
  // The bottom-right corner of the client area is the scroll bar's down arrow. One click moves the
  // list down one row, so "two" is drawn at y 0.
  Click(list, r.right - 4, r.bottom - 3);  // the down arrow
  PumpUntilIdle();
  auto first = plat::test::FindText(L"two");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->window, list);
  EXPECT_EQ(first->y, 0);  // item 1 is at the top now
  EXPECT_NE(ComboList(c), nullptr);  // still open, nothing chosen
  // Scrolling the open list sends no selection or close notification; only the opening's
  // CBN_DROPDOWN is there.
  EXPECT_TRUE(Codes(kId) == std::vector<WORD>{CBN_DROPDOWN});
}

TEST_F(ComboTest, KeysOnAClosedBoxChangeTheSelectionAtOnce) {
  HWND c = MakeCombo();
  SetFocus(c);
  rec.Clear();
  struct Step {
    int vk;
    LRESULT sel;
    bool notified;
  };
  // The box starts with no selection, so the first Down selects 0. Up at 0 and Down at 4 do not
  // move and send nothing. Page Down goes to the last item. 'T' cycles through the items starting
  // with t: "two" (1), "three" (2), then "two" again.
  const Step steps[] = {{VK_DOWN, 0, true},  {VK_DOWN, 1, true}, {VK_UP, 0, true}, {VK_UP, 0, false},
                        {VK_END, 4, true},   {VK_DOWN, 4, false}, {VK_HOME, 0, true}, {VK_NEXT, 4, true},
                        {'T', 1, true},      {'T', 2, true},     {'T', 1, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.vk);
    rec.Clear();
    KeyPress(s.vk);
    PumpUntilIdle();
    EXPECT_EQ(Sel(c), s.sel);
    EXPECT_EQ(Codes(kId), s.notified ? std::vector<WORD>{CBN_SELCHANGE} : std::vector<WORD>{});
    // Keys on the closed box never open the list.
    EXPECT_EQ(ComboList(c), nullptr);
  }
}

struct Sequence {
  const char* name;
  std::function<void(HWND combo, HWND other)> act;
  std::vector<WORD> codes;
  LRESULT sel;  // afterwards, from 1 before
};
// Test names and failures show the case's name, not its bytes.
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

// Runs the same checks once per Sequence value below.
class ComboSequenceTest : public ComboTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(ComboSequenceTest, NotificationsComeInTheFixedOrder) {
  HWND c = MakeCombo();
  HWND other = Make(L"Button", L"b", BS_PUSHBUTTON, 60, {150, 10, 200, 30});
  // The selection starts at 1, and focus is set and pumped before the handler is installed, so
  // CBN_SETFOCUS does not appear in seen.
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  SetFocus(c);
  PumpUntilIdle();
  // What each step sees of the state.
  struct Seen {
    WORD code;
    LRESULT sel;
    LRESULT dropped;
  };
  std::vector<Seen> seen;
  // The handler queries the combo during each notification, so seen holds the selection and
  // dropped state as each code arrives, not as they are afterwards.
  On(WM_COMMAND, [&](HWND, WPARAM wp, LPARAM lp, LRESULT*) {
    if (LOWORD(wp) == kId) {
      HWND h = reinterpret_cast<HWND>(lp);
      seen.push_back(Seen{HIWORD(wp), SendMessageW(h, CB_GETCURSEL, 0, 0), SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0)});
    }
    return false;
  });
  rec.Clear();
  GetParam().act(c, other);
  PumpUntilIdle();
  std::vector<WORD> codes;
  for (const Seen& s : seen) codes.push_back(s.code);
  EXPECT_EQ(codes, GetParam().codes);
  EXPECT_EQ(Sel(c), GetParam().sel);
  EXPECT_EQ(ComboList(c), nullptr);
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  for (const Seen& s : seen) {
    SCOPED_TRACE(testing::Message() << "code " << s.code);
    // At CBN_DROPDOWN nothing has moved yet, so the selection is still the starting 1.
    if (s.code == CBN_DROPDOWN) {
      EXPECT_EQ(s.sel, 1);
    }
    if (s.code == CBN_SELCHANGE || s.code == CBN_SELENDOK) {
      EXPECT_EQ(s.sel, GetParam().sel);
    }
    // The list is still open at SELCHANGE, SELENDOK and SELENDCANCEL, and closed by CLOSEUP.
    if (s.code == CBN_SELCHANGE || s.code == CBN_SELENDOK || s.code == CBN_SELENDCANCEL) {
      EXPECT_TRUE(s.dropped);
    }
    if (s.code == CBN_CLOSEUP) {
      EXPECT_FALSE(s.dropped);
    }
  }
}

// Presses each key in turn without pumping between them.
void Keys(std::initializer_list<int> keys) {
  for (int k : keys) KeyPress(k);
}

// The full order when a different item is accepted. Accepting the same item leaves out
// CBN_SELCHANGE.
const WORD kAcceptChanged[] = {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};

INSTANTIATE_TEST_SUITE_P(
    AcceptAndCancel, ComboSequenceTest,
    ::testing::Values(
        Sequence{"F4DownEnter", [](HWND, HWND) { Keys({VK_F4, VK_DOWN, VK_DOWN, VK_RETURN}); },
                 {std::begin(kAcceptChanged), std::end(kAcceptChanged)}, 3},
        Sequence{"AltDownThenAltUp",
                 [](HWND, HWND) {
                   // Alt is held only around each arrow. Alt+Down opens, a plain Down moves from 1
                   // to 2, and Alt+Up closes and accepts 2.
                   plat::test::KeyDown(VK_MENU);
                   Keys({VK_DOWN});
                   plat::test::KeyUp(VK_MENU);
                   Keys({VK_DOWN});
                   plat::test::KeyDown(VK_MENU);
                   Keys({VK_UP});
                   plat::test::KeyUp(VK_MENU);
                 },
                 {std::begin(kAcceptChanged), std::end(kAcceptChanged)}, 2},
        Sequence{"ClickBoxThenItem",
                 [](HWND c, HWND) {
                   // The first click opens the list. Pumping first makes it exist before ClickItem
                   // looks it up and asserts on it.
                   Click(c);
                   PumpUntilIdle();
                   ClickItem(c, 4);
                 },
                 {std::begin(kAcceptChanged), std::end(kAcceptChanged)}, 4},
        Sequence{"AcceptTheSameItem", [](HWND, HWND) { Keys({VK_F4, VK_RETURN}); },
                 {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}, 1},
        Sequence{"Escape", [](HWND, HWND) { Keys({VK_F4, VK_DOWN, VK_ESCAPE}); },
                 {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
        Sequence{"ClickOutside",
                 [](HWND c, HWND) {
                   Click(c);
                   PumpUntilIdle();
                   // (200, 200) in the parent's client area lies outside both the box and its
                   // list, which spans x 10 to 110.
                   Click(GetParent(c), 200, 200);
                 },
                 {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
        Sequence{"ClickTheBoxAgain",
                 [](HWND c, HWND) {
                   Click(c);
                   PumpUntilIdle();
                   // A second click on the box closes the list and cancels, keeping selection 1.
                   Click(c);
                 },
                 {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
        Sequence{"FocusLost",
                 [](HWND, HWND other) {
                   Keys({VK_F4, VK_DOWN});
                   PumpUntilIdle();
                   // Moving the focus cancels first, and CBN_KILLFOCUS comes after the close.
                   SetFocus(other);
                 },
                 {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}, 1},
        Sequence{"ClickAnotherControl",
                 [](HWND c, HWND other) {
                   Click(c);
                   PumpUntilIdle();
                   Click(other);
                 },
                 {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}, 1},
        Sequence{"ShowDropDownMessages",
                 [](HWND c, HWND) {
                   // Opening and closing by message sends the same codes as the user doing it,
                   // with the close counted as a cancel.
                   SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
                   SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
                 },
                 {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1}),
    [](const testing::TestParamInfo<Sequence>& i) { return std::string(i.param.name); });

TEST_F(ComboTest, AnOpenListWantsEveryKeyButTabFromTheDialogManager) {
  HWND c = MakeCombo();
  // WM_GETDLGCODE gets the key's MSG in lParam, so the answer can depend on the key.
  MSG enter{c, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  MSG tab{c, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_EQ(SendMessageW(c, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)), DLGC_WANTARROWS | DLGC_WANTCHARS);
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  // Open, the box asks for every key so Enter and Escape reach the list.
  EXPECT_EQ(SendMessageW(c, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)),
            DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS);
  // Tab is left out even while the list is open, so the dialog's Tab handling still gets it.
  EXPECT_EQ(SendMessageW(c, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&tab)), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ComboTest, AHandlerMayDestroyTheBoxInTheMiddleOfASequence) {
  HWND c = MakeCombo();
  On(WM_COMMAND, [&](HWND, WPARAM wp, LPARAM lp, LRESULT*) {
    // Destroys the box at CBN_SELCHANGE, in the middle of the accept sequence.
    if (HIWORD(wp) == CBN_SELCHANGE) DestroyWindow(reinterpret_cast<HWND>(lp));
    return false;
  });
  SetFocus(c);
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  // Taken before the destruction, so the list window's own end can be checked too.
  HWND list = ComboList(c);
  KeyPress(VK_DOWN);
  KeyPress(VK_RETURN);
  PumpUntilIdle();
  EXPECT_FALSE(IsWindow(c));
  EXPECT_FALSE(IsWindow(list));
  // Going, it loses the focus: that is all it still says.
  EXPECT_EQ(Codes(kId), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_KILLFOCUS}));
}

TEST_F(ComboTest, ADisabledBoxIsGreyAndDoesNotOpen) {
  plat::test::EnableDrawLog(true);
  HWND c = MakeCombo();
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  EnableWindow(c, FALSE);
  PumpUntilIdle();
  Click(c);
  PumpUntilIdle();
  EXPECT_EQ(ComboList(c), nullptr);
  EXPECT_TRUE(Notes().empty());
  auto text = plat::test::FindText(L"one");
  ASSERT_TRUE(text.has_value());
  // FindText reads the colour from the draw log switched on at the start.
  EXPECT_EQ(text->textColor, GetSysColor(COLOR_GRAYTEXT));
}

TEST_F(ComboTest, DisablingOrHidingAnOpenBoxCancelsIt) {
  const struct {
    const char* name;
    void (*act)(HWND);
  } cases[] = {
      {"disabled", [](HWND c) { EnableWindow(c, FALSE); }},
      {"hidden", [](HWND c) { ShowWindow(c, SW_HIDE); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HWND c = MakeCombo();
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    // Sent straight to the box, Down moves the open list's mark without changing the selection,
    // which must stay 1 after the cancel.
    SendMessageW(c, WM_KEYDOWN, VK_DOWN, 0);  // the open list marks item 2
    rec.Clear();
    k.act(c);
    EXPECT_EQ(ComboList(c), nullptr);
    EXPECT_EQ(Sel(c), 1);
    // Only the cancel and close codes are sent, with no CBN_SELCHANGE for the marked item.
    EXPECT_EQ(Codes(kId), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    // Each case makes a fresh box with the same id kId, so the previous one is destroyed first.
    DestroyWindow(c);
  }
}

}  // namespace
