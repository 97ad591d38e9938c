// Text through the built-in font: TextOut, ExtTextOut, DrawText, extents and metrics.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "core.h"
#include "gdi_internal.h"

using namespace plat::detail;
using plat::test::DrawOp;

namespace {

using CodePoints = std::vector<uint32_t>;

// Each UTF-16 unit becomes its own code point, so a surrogate pair stays two entries.
CodePoints FromWide(LPCWSTR s, size_t n) {
  CodePoints cps(n);
  for (size_t i = 0; i < n; ++i) cps[i] = static_cast<uint32_t>(s[i]);
  return cps;
}

// Each byte maps to exactly one code point through Cp1252ToWide, so the count equals the byte
// count.
CodePoints FromAnsi(LPCSTR s, size_t n) {
  CodePoints cps(n);
  for (size_t i = 0; i < n; ++i) cps[i] = static_cast<uint32_t>(plat::Cp1252ToWide(static_cast<unsigned char>(s[i])));
  return cps;
}

// Each entry is narrowed to wchar_t over [from, to); to is capped at the size, and from ≥ to
// yields an empty string.
std::wstring ToWide(const CodePoints& cps, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, cps.size());
  std::wstring w;
  for (size_t i = from; i < to; ++i) w.push_back(static_cast<wchar_t>(cps[i]));
  return w;
}

// Saturates log and RECT fields, so a run ending beyond INT32_MAX logs INT32_MAX.
LONG ToLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Sum of the advances (or of dx, when given).
int64_t RunWidth(const FontFace& face, const uint32_t* cps, size_t n, const INT* dx) {
  int64_t w = 0;
  // dx, when given, supplies every character's advance; otherwise the font's advances are summed,
  // in 64 bits.
  for (size_t i = 0; i < n; ++i) w += dx ? dx[i] : face.Advance(cps[i]);
  return w;
}

// Pixel values for glyphs and background; bg is used only when opaque is set.
struct RunStyle {
  uint32_t fg;
  bool opaque;
  uint32_t bg;
};

// Draws a run with its cell's top-left at device (x, y). In opaque mode the cell box is filled
// first. `underline` (optional) marks characters underlined as mnemonics.
void DrawRun(const Canvas& c, const FontFace& face, int64_t x, int64_t y, const uint32_t* cps, size_t n,
             const INT* dx, const RunStyle& style, const std::vector<bool>* underline = nullptr) {
  // The width is found first so the opaque box covers the whole run and is one cell high.
  const int64_t width = RunWidth(face, cps, n, dx);
  if (style.opaque) c.Fill({x, y, x + width, y + face.cell}, style.bg);
  // Glyph boxes wholly outside the clip's bounding box are skipped without reading their bits.
  const IRect bounds = c.clip->Bounds();
  int64_t pen = x;
  for (size_t i = 0; i < n; ++i) {
    const GlyphData& g = face.Glyph(cps[i]);
    const int64_t advance = dx ? dx[i] : g.advance;
    const int64_t gx = pen + g.left, gy = y + g.top;
    if (g.width && gx < bounds.r && gx + g.width > bounds.l && gy < bounds.b && gy + g.height > bounds.t) {
      // Bits are packed most significant first, and bit is not reset per row, so rows run on
      // without padding. With width 5, row 1 starts at bit 5 of byte 0.
      const uint8_t* bits = face.data->bits + g.offset;
      size_t bit = 0;
      for (int row = 0; row < g.height; ++row) {
        int col = 0;
        while (col < g.width) {
          // Runs of set bits become one span.
          while (col < g.width && !((bits[bit >> 3] >> (7 - (bit & 7))) & 1)) ++col, ++bit;
          const int start = col;
          while (col < g.width && ((bits[bit >> 3] >> (7 - (bit & 7))) & 1)) ++col, ++bit;
          // Each run of set bits becomes one 1-pixel-high fill: bits 0110 give a span from column
          // 1 to 3.
          if (col > start) c.Fill({gx + start, gy + row, gx + col, gy + row + 1}, style.fg);
        }
      }
    }
    // underline may be shorter than the run. The mark sits one pixel below the ascent and spans
    // the character's advance.
    if (underline && i < underline->size() && (*underline)[i]) {
      const int64_t uy = y + face.ascent + 1;
      c.Fill({pen, uy, pen + advance, uy + 1}, style.fg);
    }
    // With dx, glyphs follow the caller's spacing rather than the font's advances.
    pen += advance;
  }
}

RunStyle StyleOf(const DcObject& dc) {
  // Callers read this under the DC lock that their DrawScope holds.
  return RunStyle{PixelFromColor(dc.textColour), dc.bkMode == OPAQUE, PixelFromColor(dc.bkColour)};
}

// The values a run in this style may write.
void NameWrites(DrawScope& scope, const RunStyle& style) {
  scope.Writes(style.fg);
  // Transparent text names only the foreground, so it stays a single value.
  if (style.opaque) scope.Writes(style.bg);
}

BOOL ExtTextOutImpl(HDC hdc, int x, int y, UINT options, const RECT* rc, const CodePoints& cps, const INT* dx) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  // ETO_CLIPPED without a rectangle is ignored, leaving the DC's clip.
  const bool clipped = (options & ETO_CLIPPED) && rc;
  DrawScope scope(*dc, clipped ? rc : nullptr);
  const FontFace& face = dc->font->Face();
  const RunStyle style = StyleOf(*dc);
  NameWrites(scope, style);
  // The ETO_OPAQUE box uses the DC's background colour even in transparent mode, and is filled
  // before the text.
  if ((options & ETO_OPAQUE) && rc) {
    // Named again: in opaque mode it equals style.bg, but in transparent mode it adds a second
    // value unless it matches the text colour.
    scope.Writes(PixelFromColor(dc->bkColour));
    scope.canvas().Fill(DevBox(*dc, *rc), PixelFromColor(dc->bkColour));
  }
  const int64_t width = RunWidth(face, cps.data(), cps.size(), dx);
  int64_t left = x;
  // TA_CENTER contains the TA_RIGHT bit, so it is tested as a whole first. Example: width 41
  // centred at x 100 gives left 80.
  if ((dc->textAlign & TA_CENTER) == TA_CENTER) {
    left -= width / 2;
  } else if (dc->textAlign & TA_RIGHT) {
    left -= width;
  }
  // left is already a 64-bit logical value, so the origin is added and clamped here as DevX would.
  DrawRun(scope.canvas(), face, ClampCoord(left + dc->origin.x), DevY(*dc, y), cps.data(), cps.size(), dx, style);
  scope.Changed();
  if (scope.Logging()) {
    auto e = scope.Entry(DrawOp::Text);
    e.x = ToLong(left);
    e.y = y;
    // Logged in logical coordinates: the aligned left, the run's width and one cell of height.
    e.rect = RECT{ToLong(left), y, ToLong(left + width), ToLong(int64_t{y} + face.cell)};
    e.text = ToWide(cps);
    scope.Log(std::move(e));
  }
  return TRUE;
}

bool CheckText(const void* s, int64_t n) {
  // Counts are tested as 64-bit, so a UINT count is never negative and a negative int count fails;
  // a null string with zero length is accepted.
  if (n < 0 || (n > 0 && !s)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// ---- DrawText --------------------------------------------------------------------------------
struct Line {
  size_t from, to;  // [from, to) of the processed text
  // The run's width in pixels from the font's advances.
  int64_t width;
};

// Lines of the processed text: hard breaks at "\r\n", "\n" and "\r"; with DT_WORDBREAK also
// between words, so that a line fits maxWidth where its words allow (a word longer than the width
// stays whole and runs past it).
std::vector<Line> BreakLines(const FontFace& face, const CodePoints& t, UINT format, int64_t maxWidth) {
  std::vector<Line> lines;
  auto width = [&](size_t a, size_t b) { return RunWidth(face, t.data() + a, b - a, nullptr); };
  if (format & DT_SINGLELINE) {
    // DT_SINGLELINE keeps CR and LF as ordinary characters drawn on the one line.
    lines.push_back({0, t.size(), width(0, t.size())});
    return lines;
  }
  size_t i = 0;
  while (true) {
    size_t end = i;
    while (end < t.size() && t[end] != '\n' && t[end] != '\r') ++end;
    if (!(format & DT_WORDBREAK)) {
      lines.push_back({i, end, width(i, end)});
    } else {
      // A hard line with no characters still pushes one empty line, because the loop body runs
      // once.
      size_t start = i;
      while (true) {
        // Grow the line word by word while it fits.
        size_t lineEnd = start;
        size_t pos = start;
        while (pos < end) {
          size_t wordEnd = pos;
          while (wordEnd < end && t[wordEnd] == ' ') ++wordEnd;
          while (wordEnd < end && t[wordEnd] != ' ') ++wordEnd;
          // The first word always stays on the line. Example: 10 px per character and maxWidth 50
          // let "aa bb" fit at exactly 50.
          if (lineEnd > start && width(start, wordEnd) > maxWidth) break;
          lineEnd = wordEnd;
          pos = wordEnd;
        }
        lines.push_back({start, lineEnd, width(start, lineEnd)});
        start = lineEnd;
        while (start < end && t[start] == ' ') ++start;  // spaces at a break are dropped
        if (start >= end) break;
      }
    }
    if (end >= t.size()) break;
    // CRLF counts as one break. Text ending in a break adds a trailing empty line: "a\n" gives two
    // lines.
    i = end + ((t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// The text with its mnemonic marks taken out, and which characters they underline.
struct MarkedText {
  CodePoints text;
  std::vector<bool> underline;
};

// '&' marks the next character as a mnemonic (underlined); "&&" is one '&'.
MarkedText TakeMnemonics(const CodePoints& raw, UINT format) {
  MarkedText m;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (!(format & DT_NOPREFIX) && raw[i] == '&') {
      // A lone trailing '&' is dropped.
      if (i + 1 >= raw.size()) break;
      ++i;
      m.text.push_back(raw[i]);
      // "&&" keeps one '&', not underlined. underline always matches text in length.
      m.underline.push_back(raw[i] != '&');
      continue;
    }
    m.text.push_back(raw[i]);
    m.underline.push_back(false);
  }
  return m;
}

int HeightResult(size_t lines, const FontFace& face) {
  // lines × cell, capped at INT32_MAX.
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(lines) * face.cell, INT32_MAX));
}

// DT_CALCRECT: the box's right and bottom move to hold the lines; nothing is drawn.
int MeasureText(DcObject& dc, const CodePoints& text, LPRECT rc, UINT format) {
  const FontFace* face;
  {
    // Only the face is fetched under the DC lock; breaking and measuring happen after it is
    // released.
    std::lock_guard<std::mutex> lock(dc.mutex);
    face = &dc.font->Face();
  }
  // With DT_WORDBREAK, the box's current width decides where lines break.
  const std::vector<Line> lines = BreakLines(*face, text, format, int64_t{rc->right} - rc->left);
  int64_t widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  // right becomes left + widest even when narrower than before: left 10 with widest 42 gives 52.
  rc->right = ToLong(rc->left + widest);
  rc->bottom = ToLong(rc->top + static_cast<int64_t>(lines.size()) * face->cell);
  return HeightResult(lines.size(), *face);
}

// The top of the first line: a single line may sit at the bottom or in the middle of the box.
int64_t FirstLineTop(const RECT& rc, UINT format, int cell) {
  // Multi-line text always starts at the top. DT_BOTTOM is tested before DT_VCENTER. Example: top
  // 0, bottom 30, cell 14 centres at 8.
  if (!(format & DT_SINGLELINE)) return rc.top;
  if (format & DT_BOTTOM) return rc.bottom - int64_t{cell};
  if (format & DT_VCENTER) return rc.top + (int64_t{rc.bottom} - rc.top - cell) / 2;
  return rc.top;
}

int64_t LineLeft(const RECT& rc, UINT format, int64_t width) {
  // DT_CENTER is tested before DT_RIGHT. left 0, right 100, width 40 centres at 30; a line wider
  // than the box spills out on both sides.
  if (format & DT_CENTER) return rc.left + (int64_t{rc.right} - rc.left - width) / 2;
  if (format & DT_RIGHT) return rc.right - width;
  return rc.left;
}

// Draws one line with its cell's top-left at (left, y) in logical coordinates, and logs it.
void DrawLine(DrawScope& scope, const FontFace& face, const MarkedText& m, const Line& l, int64_t left, int64_t y,
              const RunStyle& style) {
  const DcObject& dc = scope.dc();
  // The line's slice of the underline flags, so DrawRun's index i matches its character.
  const std::vector<bool> marks(m.underline.begin() + static_cast<long>(l.from),
                                m.underline.begin() + static_cast<long>(l.to));
  DrawRun(scope.canvas(), face, DevX(dc, left), DevY(dc, y), m.text.data() + l.from, l.to - l.from, nullptr, style,
          &marks);
  if (scope.Logging()) {
    auto e = scope.Entry(DrawOp::Text);
    e.x = ToLong(left);
    e.y = ToLong(y);
    // Each line is logged as its own Text entry.
    e.rect = RECT{ToLong(left), ToLong(y), ToLong(left + l.width), ToLong(y + face.cell)};
    e.text = ToWide(m.text, l.from, l.to);
    scope.Log(std::move(e));
  }
}

int DrawLines(DcObject& dc, const MarkedText& m, LPRECT rc, UINT format) {
  // Unless DT_NOCLIP is set, the box narrows the DC's clip.
  DrawScope scope(dc, (format & DT_NOCLIP) ? nullptr : rc);
  const FontFace& face = dc.font->Face();
  const std::vector<Line> lines = BreakLines(face, m.text, format, int64_t{rc->right} - rc->left);
  const int64_t top = FirstLineTop(*rc, format, face.cell);
  const RunStyle style = StyleOf(dc);
  NameWrites(scope, style);
  for (size_t k = 0; k < lines.size(); ++k) {
    // Lines stack one cell apart from the first line's top.
    const int64_t y = top + static_cast<int64_t>(k) * face.cell;
    DrawLine(scope, face, m, lines[k], LineLeft(*rc, format, lines[k].width), y, style);
  }
  scope.Changed();
  return HeightResult(lines.size(), face);
}

int DrawTextImpl(HDC hdc, const CodePoints& raw, LPRECT rc, UINT format) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (!rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const MarkedText marked = TakeMnemonics(raw, format);
  // Text that is empty after mnemonic removal, such as "&", draws nothing; DT_CALCRECT collapses
  // the box to its top-left.
  if (marked.text.empty()) {
    if (format & DT_CALCRECT) {
      rc->right = rc->left;
      rc->bottom = rc->top;
    }
    return 0;
  }
  if (format & DT_CALCRECT) return MeasureText(*dc, marked.text, rc, format);
  return DrawLines(*dc, marked, rc, format);
}

BOOL ExtentImpl(HDC hdc, const CodePoints& cps, LPSIZE size) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(dc->mutex);
  const FontFace& face = dc->font->Face();
  // cx ignores mnemonics and line breaks; cy is always one cell.
  size->cx = ToLong(RunWidth(face, cps.data(), cps.size(), nullptr));
  size->cy = face.cell;
  return TRUE;
}

template <class Metrics>
BOOL MetricsImpl(HDC hdc, Metrics* tm) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!tm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(dc->mutex);
  const FontFace& f = dc->font->Face();
  *tm = Metrics{};
  tm->tmHeight = f.cell;
  tm->tmAscent = f.ascent;
  tm->tmDescent = f.descent;
  tm->tmAveCharWidth = f.aveCharWidth;
  tm->tmMaxCharWidth = f.maxCharWidth;
  tm->tmWeight = f.bold ? FW_BOLD : FW_NORMAL;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmPitchAndFamily = 0x21;  // variable pitch, sans serif
  tm->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

}  // namespace

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR s, int n) {
  if (!CheckText(s, n)) return FALSE;
  // n has been checked to be non-negative before the cast to size_t.
  return ExtTextOutImpl(hdc, x, y, 0, nullptr, FromWide(s, static_cast<size_t>(n)), nullptr);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR s, int n) {
  if (!CheckText(s, n)) return FALSE;
  return ExtTextOutImpl(hdc, x, y, 0, nullptr, FromAnsi(s, static_cast<size_t>(n)), nullptr);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCWSTR s, UINT n, const INT* dx) {
  if (!CheckText(s, n)) return FALSE;
  return ExtTextOutImpl(hdc, x, y, options, rc, FromWide(s, n), dx);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT n, const INT* dx) {
  if (!CheckText(s, n)) return FALSE;
  return ExtTextOutImpl(hdc, x, y, options, rc, FromAnsi(s, n), dx);
}

int DrawTextW(HDC hdc, LPCWSTR s, int n, LPRECT rc, UINT format) {
  // A negative count with a string means it ends at its null; a negative count with a null string
  // fails in CheckText.
  if (n < 0 && s) n = static_cast<int>(std::wcslen(s));
  if (!CheckText(s, n)) return 0;
  return DrawTextImpl(hdc, FromWide(s, static_cast<size_t>(n)), rc, format);
}

int DrawTextA(HDC hdc, LPCSTR s, int n, LPRECT rc, UINT format) {
  if (n < 0 && s) n = static_cast<int>(std::strlen(s));
  if (!CheckText(s, n)) return 0;
  return DrawTextImpl(hdc, FromAnsi(s, static_cast<size_t>(n)), rc, format);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR s, int n, LPSIZE size) {
  if (!CheckText(s, n)) return FALSE;
  return ExtentImpl(hdc, FromWide(s, static_cast<size_t>(n)), size);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR s, int n, LPSIZE size) {
  if (!CheckText(s, n)) return FALSE;
  return ExtentImpl(hdc, FromAnsi(s, static_cast<size_t>(n)), size);
}

// The non-32 forms share the same measurement.
BOOL GetTextExtentPointW(HDC hdc, LPCWSTR s, int n, LPSIZE size) { return GetTextExtentPoint32W(hdc, s, n, size); }
BOOL GetTextExtentPointA(HDC hdc, LPCSTR s, int n, LPSIZE size) { return GetTextExtentPoint32A(hdc, s, n, size); }

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) { return MetricsImpl(hdc, tm); }
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) { return MetricsImpl(hdc, tm); }
