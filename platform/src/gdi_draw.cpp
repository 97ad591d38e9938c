// DC state and the drawing calls: fills, shapes, lines, pixels, focus rectangles and BitBlt.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core.h"
#include "gdi_internal.h"

namespace plat::detail {
namespace {

// Each edge is narrowed with a plain cast to LONG; the boxes passed here have already been cut to
// the surface, so their edges fit.
RECT ToRect(const IRect& r) {
  return RECT{static_cast<LONG>(r.l), static_cast<LONG>(r.t), static_cast<LONG>(r.r), static_cast<LONG>(r.b)};
}

}  // namespace

// The clip starts from the whole surface or from the DC's own rectangles cut to the surface's
// current size. The caller's logical rectangle, mapped through the origin, then narrows it. The
// caller must hold the surface lock, since the size is read with the Locked accessors. Example: a
// 100x50 surface, origin (5,0) and extraClip {10,10,200,20} give DevBox {15,10,205,20}, so the
// clip becomes {15,10,100,20}.
ClipList DeviceClip(const DcObject& dc, const RECT* extraClip) {
  const Surface& s = dc.Target();
  const IRect bounds{0, 0, s.WidthLocked(), s.HeightLocked()};
  ClipList clip;
  if (dc.wholeSurface) {
    clip.Add(bounds);
  } else {
    clip = dc.clip;
    clip.Intersect(bounds);
  }
  if (extraClip) clip.Intersect(DevBox(dc, *extraClip));
  return clip;
}

// The DC's window and selected objects are copied at call time; a PS_NULL pen logs width 0. The
// clip's bounding box is moved back to logical coordinates by subtracting the origin. Example:
// device bounds {15,10,100,20} with origin (5,0) log as {10,10,95,20}.
test::DrawEntry LogEntry(const DcObject& dc, test::DrawOp op, const ClipList& clip) {
  test::DrawEntry e;
  e.op = op;
  e.window = dc.owner;
  e.dc = static_cast<HDC>(dc.handle);
  const FontFace& face = dc.font->Face();
  e.fontCell = face.cell;
  e.fontWeight = face.bold ? FW_BOLD : FW_NORMAL;
  e.textColor = dc.textColour;
  e.bkColor = dc.bkColour;
  e.bkMode = dc.bkMode;
  e.penColor = dc.pen->colour;
  e.penWidth = dc.pen->style == PS_NULL ? 0 : dc.pen->width;
  e.brushColor = dc.brush->colour;
  e.nullBrush = dc.brush->null;
  const IRect b = clip.Bounds();
  e.clip = RECT{static_cast<LONG>(b.l - dc.origin.x), static_cast<LONG>(b.t - dc.origin.y),
                static_cast<LONG>(b.r - dc.origin.x), static_cast<LONG>(b.b - dc.origin.y)};
  return e;
}

// Members initialise in declaration order, so the DC mutex is taken before the surface mutex, and
// the clip is worked out with both held. The canvas keeps pointers to clip_ and touched_, which is
// why a DrawScope cannot be copied. Whether logging is on is read once here, so a call logs all or
// nothing.
DrawScope::DrawScope(DcObject& dc, const RECT* extraClip)
    : dc_(dc),
      dcLock_(dc.mutex),
      surfaceLock_(dc.Target().Mutex()),
      clip_(DeviceClip(dc, extraClip)),
      canvas_{dc.Target().PixelsLocked(), dc.Target().WidthLocked(), &clip_, &touched_},
      logging_(DrawLogEnabled()) {}

// Touches the surface with the box written so far, then drops the surface lock before the DC lock.
// The owner is read while the DC is still locked. The hook and RecordDraw run only after both
// locks are released.
DrawScope::~DrawScope() {
  if (changed_) {
    const RECT touched = ToRect(touched_);
    // A single named value lets the surface keep its row knowledge; kNone and kSeveral both take
    // the plain touch.
    if (written_.state == WrittenValues::kOne) {
      dc_.Target().TouchLocked(touched, written_.value);
    } else {
      dc_.Target().TouchLocked(touched);
    }
  }
  surfaceLock_.unlock();
  const HWND owner = dc_.owner;
  dcLock_.unlock();
  if (changed_ && owner) NotifySurfaceChanged(owner);
  for (auto& e : entries_) RecordDraw(std::move(e));
}

}  // namespace plat::detail

using namespace plat::detail;
using plat::test::DrawOp;

namespace {

// Saturates rather than wrapping: x = INT32_MAX gives a logged right edge of INT32_MAX for x + 1.
LONG ToLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Returns nullptr for a PS_NULL pen; otherwise fills the caller's storage and returns a pointer to
// it, so callers test a single pointer.
const RasterPen* PenOf(const DcObject& dc, RasterPen* out) {
  if (dc.pen->style == PS_NULL) return nullptr;
  *out = RasterPen{dc.pen->width, PixelFromColor(dc.pen->colour)};
  return out;
}

// Same pattern as PenOf: nullptr for a null brush, else the brush colour as a pixel in *px.
const uint32_t* BrushOf(const DcObject& dc, uint32_t* px) {
  if (dc.brush->null) return nullptr;
  *px = PixelFromColor(dc.brush->colour);
  return px;
}

// Shared by Rectangle, Ellipse and RoundRect. The pen draws the outline and the brush the inside,
// and either may be absent. cw and ch are the corner sizes, logged only for RoundRect.
BOOL Shape(HDC hdc, ShapeKind kind, DrawOp op, int l, int t, int r, int b, int cw, int ch) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  DrawScope scope(*dc);
  RasterPen pen;
  uint32_t brush;
  const RasterPen* outline = PenOf(*dc, &pen);
  const uint32_t* inside = BrushOf(*dc, &brush);
  // Both values are named before drawing, so an outline and fill of different colours count as
  // several values.
  if (outline) scope.Writes(outline->pixel);
  if (inside) scope.Writes(*inside);
  // Each corner is mapped and clamped on its own by DevX/DevY.
  RasterShape(scope.canvas(), kind, IRect{DevX(*dc, l), DevY(*dc, t), DevX(*dc, r), DevY(*dc, b)}, cw, ch, outline,
              inside);
  // Set unconditionally, so the hook runs for every shape on a window DC, even one with a null pen
  // and a null brush.
  scope.Changed();
  if (scope.Logging()) {
    auto e = scope.Entry(op);
    e.x = l;
    e.y = t;
    e.rect = RECT{l, t, r, b};
    if (kind == ShapeKind::RoundRect) e.points = {POINT{cw, ch}};
    scope.Log(std::move(e));
  }
  return TRUE;
}

}  // namespace

// ---- DC state --------------------------------------------------------------------------------
int SetBkMode(HDC hdc, int mode) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  // Only TRANSPARENT and OPAQUE are accepted; any other mode leaves the DC unchanged and returns
  // 0, as an unknown DC does.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(dc->mutex);
  // exchange stores the new mode and yields the old one as the result.
  return std::exchange(dc->bkMode, mode);
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  std::lock_guard<std::mutex> lock(dc->mutex);
  // The top byte is cleared before storing: 0x01FF0000 is kept as 0x00FF0000.
  return std::exchange(dc->bkColour, colour & 0x00FFFFFFu);
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  std::lock_guard<std::mutex> lock(dc->mutex);
  return std::exchange(dc->textColour, colour & 0x00FFFFFFu);
}

UINT SetTextAlign(HDC hdc, UINT align) {
  auto dc = FindDc(hdc);
  if (!dc) return GDI_ERROR;
  std::lock_guard<std::mutex> lock(dc->mutex);
  // Stored unchecked; only the TA_CENTER and TA_RIGHT bits are read when text is placed.
  return std::exchange(dc->textAlign, align);
}

// ---- Fills and shapes ------------------------------------------------------------------------
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (!rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  COLORREF colour = 0;
  // A handle without a fill colour still succeeds, drawing nothing, if the table knows it as a
  // brush; anything else fails as an invalid handle.
  if (!BrushColor(brush, &colour)) {
    auto obj = FindGdiObject(brush);
    if (obj && obj->kind == GdiKind::Brush) return 1;  // NULL_BRUSH: nothing to fill
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  DrawScope scope(*dc);
  // A single named value, so rows already of this colour keep what the surface knows of them.
  scope.Writes(PixelFromColor(colour));
  scope.canvas().Fill(DevBox(*dc, *rc), PixelFromColor(colour));
  scope.Changed();
  if (scope.Logging()) {
    auto e = scope.Entry(DrawOp::FillRect);
    e.x = rc->left;
    e.y = rc->top;
    e.rect = *rc;
    // The given brush's colour is logged, overriding the DC's selected brush that Entry filled in.
    e.brushColor = colour;
    e.nullBrush = false;
    scope.Log(std::move(e));
  }
  return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return Shape(hdc, ShapeKind::Rectangle, DrawOp::Rectangle, left, top, right, bottom, 0, 0);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return Shape(hdc, ShapeKind::Ellipse, DrawOp::Ellipse, left, top, right, bottom, 0, 0);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return Shape(hdc, ShapeKind::RoundRect, DrawOp::RoundRect, left, top, right, bottom, width, height);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DrawScope scope(*dc);
  // Nothing is named through Writes here, so the surface is touched without a value.
  RasterFocusRect(scope.canvas(), DevBox(*dc, *rc));
  scope.Changed();
  if (scope.Logging()) {
    auto e = scope.Entry(DrawOp::FocusRect);
    e.x = rc->left;
    e.y = rc->top;
    e.rect = *rc;
    scope.Log(std::move(e));
  }
  return TRUE;
}

// ---- Lines -----------------------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  std::lock_guard<std::mutex> lock(dc->mutex);
  // The previous position is handed back before it is overwritten; both are logical, not moved by
  // the origin.
  if (old) *old = dc->pos;
  dc->pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  DrawScope scope(*dc);
  // Read under the DC lock that the scope already holds.
  const POINT from = dc->pos;
  RasterPen pen;
  // With a null pen nothing is drawn and nothing changes, but the position still moves and the
  // line is still logged.
  if (PenOf(*dc, &pen)) {
    scope.Writes(pen.pixel);
    // Endpoints are widened before the origin is added, so x = INT32_MAX with origin 10 gives
    // 2147483657 rather than wrapping; they are not clamped here.
    RasterLine(scope.canvas(), int64_t{from.x} + dc->origin.x, int64_t{from.y} + dc->origin.y,
               int64_t{x} + dc->origin.x, int64_t{y} + dc->origin.y, pen);
    scope.Changed();
  }
  dc->pos = POINT{x, y};
  if (scope.Logging()) {
    auto e = scope.Entry(DrawOp::Line);
    e.x = from.x;
    e.y = from.y;
    e.points = {from, POINT{x, y}};
    scope.Log(std::move(e));
  }
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  // A zero count with null points is accepted; a negative count, or a null array with points,
  // fails.
  if (count < 0 || (count > 0 && !pts)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DrawScope scope(*dc);
  RasterPen pen;
  // Fewer than two points draw nothing and log nothing, yet the call succeeds.
  if (count >= 2 && PenOf(*dc, &pen)) {
    scope.Writes(pen.pixel);
    const int64_t ox = dc->origin.x, oy = dc->origin.y;
    for (int i = 0; i + 1 < count; ++i) {
      // Each point i joins point i + 1, so n points give n − 1 segments. Adding the 64-bit origin
      // widens the sums first.
      RasterLine(scope.canvas(), pts[i].x + ox, pts[i].y + oy, pts[i + 1].x + ox, pts[i + 1].y + oy, pen);
    }
    scope.Changed();
  }
  if (scope.Logging() && count >= 2) {
    auto e = scope.Entry(DrawOp::Polyline);
    e.x = pts[0].x;
    e.y = pts[0].y;
    e.points.assign(pts, pts + count);
    scope.Log(std::move(e));
  }
  return TRUE;
}

// ---- Pixels ----------------------------------------------------------------------------------
COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  DrawScope scope(*dc);
  // A full DrawScope holds both locks while reading. changed_ stays false, so there is no touch
  // and no hook.
  const int64_t dx = DevX(*dc, x), dy = DevY(*dc, y);
  // Points outside the clip, including those off the surface or outside the DC's rectangles,
  // return CLR_INVALID.
  if (!scope.clip().Contains(dx, dy)) return CLR_INVALID;
  // The clip is cut to the surface, so this row-major index (dy * width + dx) stays inside the
  // pixel buffer.
  return ColorFromPixel(scope.canvas().pixels[dy * scope.canvas().width + dx]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  DrawScope scope(*dc);
  const int64_t dx = DevX(*dc, x), dy = DevY(*dc, y);
  if (!scope.clip().Contains(dx, dy)) return CLR_INVALID;
  scope.Writes(PixelFromColor(colour));
  scope.canvas().Set(dx, dy, PixelFromColor(colour));
  scope.Changed();
  if (scope.Logging()) {
    auto e = scope.Entry(DrawOp::Pixel);
    e.x = x;
    e.y = y;
    e.rect = RECT{x, y, ToLong(int64_t{x} + 1), ToLong(int64_t{y} + 1)};
    e.penColor = colour & 0x00FFFFFFu;
    scope.Log(std::move(e));
  }
  // Returns the requested colour with the top byte cleared, not a value read back from the
  // surface.
  return colour & 0x00FFFFFFu;
}

// ---- BitBlt ----------------------------------------------------------------------------------
namespace {

// The locks of a BitBlt's two DCs, taken in handle order (one lock when they are the same DC) and
// given back in the reverse order.
struct DcPairLocks {
  std::unique_lock<std::mutex> first;
  std::unique_lock<std::mutex> second;

  DcPairLocks(DcObject& d, DcObject& s) {
    if (&d == &s) {
      first = std::unique_lock<std::mutex>(d.mutex);
      return;
    }
    // Ordering by handle value gives every pair of DCs one fixed lock order. Two BitBlts between
    // the same DCs in opposite directions therefore cannot each hold one lock while waiting on the
    // other.
    const bool dFirst = reinterpret_cast<uintptr_t>(d.handle) < reinterpret_cast<uintptr_t>(s.handle);
    first = std::unique_lock<std::mutex>((dFirst ? d : s).mutex);
    second = std::unique_lock<std::mutex>((dFirst ? s : d).mutex);
  }
  // Assigning an empty unique_lock unlocks its mutex, so second is released before first.
  void Release() {
    second = {};
    first = {};
  }
};

// A BitBlt's arguments: the destination block and the source's top-left, logical coordinates.
struct BlitArgs {
  int x, y, cx, cy, sx, sy;
};

// The destination block a BitBlt writes (device coordinates: inside the clip's bounds and where
// the source exists), and the offset from a destination pixel to its source pixel.
struct BlitBlock {
  IRect block;
  int64_t offX;
  int64_t offY;
};

BlitBlock PlaceBlit(const DcObject& d, const DcObject& s, const Surface& ss, const ClipList& clip, const BlitArgs& a) {
  BlitBlock b;
  // x + cx is summed in 64 bits before DevX clamps it.
  b.block = IRect{DevX(d, a.x), DevY(d, a.y), DevX(d, int64_t{a.x} + a.cx), DevY(d, int64_t{a.y} + a.cy)};
  // A destination device pixel x reads source device pixel x + offX. Example: a.x 10, sx 30,
  // source origin 5 and destination origin 0 give offX 25, so destination pixel 10 reads source
  // pixel 35.
  b.offX = (int64_t{a.sx} + s.origin.x) - (int64_t{a.x} + d.origin.x);
  b.offY = (int64_t{a.sy} + s.origin.y) - (int64_t{a.y} + d.origin.y);
  const int64_t sw = ss.WidthLocked(), sh = ss.HeightLocked();
  // The source's bounds are moved into destination space. With offX 25 and a source width of 100,
  // only destination x in [-25, 75) has a source pixel.
  b.block = Intersect(b.block, IRect{-b.offX, -b.offY, sw - b.offX, sh - b.offY});  // source must exist
  // Only the clip's bounding box is used here; single rectangles are applied by the copy.
  b.block = Intersect(b.block, clip.Bounds());
  return b;
}

// Within one surface through one clip rectangle (a scroll): rows moved in place, in the order that
// reads every source row before it is overwritten, and only where they differ (the plot's blank and
// grid rows stay as they are); a sideways move does not even look at the rows the surface knows to
// be one value there.
void ScrollLocked(Surface& ds, const BlitBlock& b, const IRect& clipRect) {
  // The block is already inside the clip's bounds; the scroll path is chosen only for a
  // one-rectangle clip.
  const IRect moved = Intersect(b.block, clipRect);
  const RECT rect = ToRect(moved);
  if (b.offY == 0) {
    ds.ShiftRowsLocked(rect, static_cast<int>(b.offX));
  } else {
    const int64_t sw = ds.WidthLocked();
    // The pointer addresses the source of the moved box's top-left pixel. offY < 0 puts each
    // source row above its destination, the case where copying from the top down would overwrite
    // rows not yet read.
    CopyChangedLocked(ds, rect, ds.PixelsLocked() + (moved.t + b.offY) * sw + moved.l + b.offX, sw, b.offY < 0);
  }
}

// The source pixels of the block, rows of the block's width.
std::vector<uint32_t> ReadSourceLocked(const Surface& ss, const BlitBlock& b) {
  const int64_t sw = ss.WidthLocked();
  const uint32_t* sp = ss.PixelsLocked();
  const int64_t stride = b.block.r - b.block.l;
  // Callers reach this only with a non-empty block, so the buffer holds width × height pixels.
  std::vector<uint32_t> tmp(static_cast<size_t>(stride * (b.block.b - b.block.t)));
  for (int64_t yy = b.block.t; yy < b.block.b; ++yy) {
    // Block row yy reads source row yy + offY from column block.l + offX; PlaceBlit kept both
    // inside the source.
    std::memcpy(&tmp[static_cast<size_t>((yy - b.block.t) * stride)], sp + (yy + b.offY) * sw + b.block.l + b.offX,
                static_cast<size_t>(stride) * sizeof(uint32_t));
  }
  return tmp;
}

// Copies the block through each clip rectangle. Within one surface the source is read through a
// copy first, so one rectangle's writes cannot smear into another's source.
void CopyThroughClipLocked(Surface& ds, const Surface& ss, const ClipList& clip, const BlitBlock& b) {
  const IRect& block = b.block;
  const int64_t sw = ss.WidthLocked(), dw = ds.WidthLocked();
  const uint32_t* sp = ss.PixelsLocked();
  uint32_t* dp = ds.PixelsLocked();
  // A snapshot is taken only when both DCs draw into one surface; an empty tmp then means read the
  // source directly.
  const std::vector<uint32_t> tmp = &ds == &ss ? ReadSourceLocked(ss, b) : std::vector<uint32_t>();
  const int64_t tmpStride = block.r - block.l;
  for (const IRect& c : clip.Rects()) {
    const IRect part = Intersect(block, c);
    if (part.Empty()) continue;
    const size_t n = static_cast<size_t>(part.r - part.l);
    for (int64_t yy = part.t; yy < part.b; ++yy) {
      const uint32_t* from = tmp.empty()
                                 ? sp + (yy + b.offY) * sw + part.l + b.offX
                                 : &tmp[static_cast<size_t>((yy - block.t) * tmpStride + (part.l - block.l))];
      std::memcpy(dp + yy * dw + part.l, from, n * sizeof(uint32_t));
    }
  }
  // The whole block is touched, not only the clipped parts, and no value is named since the copied
  // pixels vary.
  ds.TouchLocked(ToRect(block));
}

// Copies the source's pixels into the destination through its clip, with both surfaces locked;
// false when no pixel of the block lies inside the clip and the source.
bool CopyBlockLocked(const DcObject& d, const DcObject& s, Surface& ds, const Surface& ss, const ClipList& clip,
                     const BlitArgs& a) {
  const BlitBlock b = PlaceBlit(d, s, ss, clip, a);
  if (b.block.Empty()) return false;
  // The scroll path applies only with one surface and exactly one clip rectangle; several
  // rectangles or two surfaces take the buffered copy.
  if (&ds == &ss && clip.Rects().size() == 1) {
    ScrollLocked(ds, b, clip.Rects()[0]);
  } else {
    CopyThroughClipLocked(ds, ss, clip, b);
  }
  return true;
}

plat::test::DrawEntry BlitEntry(const DcObject& d, const ClipList& clip, const BlitArgs& a) {
  auto e = LogEntry(d, DrawOp::BitBlt, clip);
  e.x = a.x;
  e.y = a.y;
  // The requested block is logged in logical coordinates before any cut, with the source's
  // top-left as its only point.
  e.rect = RECT{a.x, a.y, ToLong(int64_t{a.x} + a.cx), ToLong(int64_t{a.y} + a.cy)};
  e.points = {POINT{a.sx, a.sy}};
  return e;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
  auto d = FindDc(dst);
  if (!d) return FALSE;
  auto s = FindDc(src);
  if (!s) return FALSE;
  // Only SRCCOPY is supported; any other raster op fails before any lock is taken.
  if (rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A zero or negative size succeeds without locking or touching anything.
  if (cx <= 0 || cy <= 0) return TRUE;
  const BlitArgs args{x, y, cx, cy, sx, sy};
  // DCs, then surfaces, each pair in a fixed order.
  DcPairLocks dcLocks(*d, *s);
  Surface& ds = d->Target();
  Surface& ss = s->Target();
  bool changed = false;
  std::optional<plat::test::DrawEntry> entry;
  {
    SurfaceLocks locks(ds, ss);
    // Worked out inside the surface locks because it reads the surface size.
    const ClipList clip = DeviceClip(*d, nullptr);
    changed = CopyBlockLocked(*d, *s, ds, ss, clip, args);
    // The entry is built while the locks are held, since LogEntry reads the DC's state and clip.
    if (DrawLogEnabled()) entry = BlitEntry(*d, clip, args);
  }
  const HWND owner = d->owner;
  dcLocks.Release();
  // The hook and the log run after every lock is released, matching DrawScope's teardown order.
  if (changed && owner) NotifySurfaceChanged(owner);
  if (entry) RecordDraw(std::move(*entry));
  return TRUE;
}
