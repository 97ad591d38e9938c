// Pixel surfaces and the drawing internals the window module builds on: window DCs, the
// surface-changed hook, composition helpers, bitmaps from pixel data and PNG output.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::detail {

// Pixels are 32-bit XRGB (0x00RRGGBB); COLORREF is 0x00BBGGRR.
constexpr uint32_t PixelFromColor(COLORREF c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ColorFromPixel(uint32_t p) {
  return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
constexpr uint32_t kWhitePixel = 0x00FFFFFFu;
constexpr uint32_t kBlackPixel = 0x00000000u;

// A persistent 32-bit pixel buffer with its own lock. Every drawing primitive holds the lock for
// its whole run; two surfaces are always locked in Id() order (LockPair).
class Surface {
 public:
  Surface(int width, int height, uint32_t fill = kWhitePixel);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Creation order, unique: the lock order between surfaces.
  uint64_t Id() const { return id_; }
  std::mutex& Mutex() const { return mutex_; }
  // Bumped by every change of the pixels or the size.
  uint64_t Version() const { return version_.load(std::memory_order_acquire); }

  // ---- With Mutex() held ----
  int WidthLocked() const { return width_; }
  int HeightLocked() const { return height_; }
  uint32_t* PixelsLocked() { return pixels_.data(); }
  const uint32_t* PixelsLocked() const { return pixels_.data(); }
  // A change of the pixels inside r (clipped to the surface), or with no rectangle of all of them
  // (and of the size): bumps the version and keeps where it was.
  void TouchLocked();
  void TouchLocked(const RECT& r);
  // The same, for a change that gave every pixel it wrote inside r this one value: where a row
  // is known to hold that value already, nothing is recorded as changed. (A change over the whole
  // surface is recorded whole, and the surface forgets what it knew of its rows.)
  void TouchLocked(const RECT& r, uint32_t value);
  // Moves every row of rect (inside the surface) by dx columns within itself: pixel x takes the
  // pixel that was at x + dx, which must lie inside the surface too (a horizontal scroll). Writes
  // and records as changed only what differs, as CopyChangedLocked; a row that the surface knows
  // to be one value wherever the move reads and writes is not looked at.
  void ShiftRowsLocked(const RECT& rect, int dx);
  // Where the pixels changed after version `since` (this surface's coordinates, in no order, may
  // overlap): every change is inside them; the whole surface when the record no longer goes back
  // that far.
  void DamageSinceLocked(uint64_t since, std::vector<RECT>* out) const;

  // ---- Taking the lock ----
  // New size; negative sizes become 0. The kept part keeps its pixels, new area is white.
  void Resize(int width, int height);
  SIZE Size() const;
  // The pixel at (x, y), or CLR_INVALID outside.
  uint32_t Pixel(int x, int y) const;
  // Copy of every pixel, rows top to bottom.
  std::vector<uint32_t> Snapshot(int* width, int* height) const;
  // How many pixels inside rc (clipped to the surface) have this value.
  size_t CountPixels(RECT rc, uint32_t pixel) const;

 private:
  const uint64_t id_;
  mutable std::mutex mutex_;
  std::atomic<uint64_t> version_{0};
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  // The latest changes, each with the version it made, in a ring (damageEnd_ one past the
  // newest). A change pushed out of the ring raises damageFloor_ to its version: a question about
  // anything older is answered with the whole surface.
  struct Damage {
    uint64_t version;
    RECT rect;
  };
  static constexpr int kDamageSlots = 64;
  std::array<Damage, kDamageSlots> damage_{};
  int damageEnd_ = 0;
  int damageCount_ = 0;
  uint64_t damageFloor_ = 0;
  // What is known of each row y: every pixel outside [spanLeft_[y], spanRight_[y]) has the value
  // spanPixel_[y]. A row of which nothing is known has [0, width_) (so every row after a change
  // across its width); a row of one value has the empty span [width_, 0), which a change over
  // [l, r) widens to [l, r) as it widens any other span: by the least left and the greatest right.
  // A shift learns the span of each row it looks at anew. Kept as three arrays, so that the loops
  // over many rows of a drawing call run on several rows at a time. While rowsForgotten_ is set,
  // nothing is known of any row, whatever the arrays hold: a change over the whole surface (a
  // repaint's erase) forgets every row in one step, and the drawing after it, which cannot tell
  // the surface anything then, costs no step per row until a shift learns the rows again.
  std::vector<int32_t> spanLeft_;
  std::vector<int32_t> spanRight_;
  std::vector<uint32_t> spanPixel_;
  bool rowsForgotten_ = true;

  // Makes the arrays say that nothing is known of any row, when that is what is known.
  void RecallRowsLocked();
  void TouchRowsLocked(const RECT& r, const uint32_t* value);
  void RecordDamageLocked(const RECT& clipped, uint64_t version);
  // Narrows a known row's span to its first and last pixel that differ from the row's value.
  void NarrowLocked(int y);
};

// Locks one or two surfaces in Id() order (once when they are the same).
class SurfaceLocks {
 public:
  SurfaceLocks(const Surface& a, const Surface& b);
  explicit SurfaceLocks(const Surface& a) : SurfaceLocks(a, a) {}

 private:
  std::unique_lock<std::mutex> first_;
  std::unique_lock<std::mutex> second_;
};

// ---- Composition (each call takes the locks it needs) ----------------------------------------
// Fills rc (clipped to the surface) with one pixel value.
void FillSurface(Surface& dst, RECT rc, uint32_t pixel);
// Copies src's rectangle srcRect to dst at `at`, writing only inside dstClip (dst coordinates).
// Source pixels outside src leave dst unchanged. dst and src may be the same surface. With
// onlyChanges, as CopyChangedLocked.
void CopySurface(Surface& dst, POINT at, const Surface& src, RECT srcRect, RECT dstClip, bool onlyChanges = false);
// With dst locked (and the source's surface): copies into dst's rectangle rect (inside dst) the
// rows of pixels at `from` (the source of rect's top-left pixel, rows fromPitch pixels apart; it
// may overlap rect: then bottomFirst must be true when the source lies above), but writes and
// records as changed only the rows that differ, each from its first to its last differing column.
// Cheaper than a copy where little changed, and what it records is what changed.
void CopyChangedLocked(Surface& dst, const RECT& rect, const uint32_t* from, int64_t fromPitch, bool bottomFirst);

// Writes the surface as an 8-bit RGB PNG. False (and no file left behind) on failure.
bool SaveSurfacePng(const Surface& surface, const char* path);

// ---- Window DCs ------------------------------------------------------------------------------
// A DC drawing into `surface` (GetDC, BeginPaint, or the layer's own frame drawing onto a screen
// surface). Logical (0,0) lies at `origin` in the surface. Drawing is clipped to the surface's
// current size and, when `clip` is given, to the union of its rectangles (surface coordinates, may
// overlap): an empty list clips everything away (a paint DC with no update region). NULL `clip`
// follows the whole surface through resizes (GetDC). The DC starts in the default state.
HDC CreateSurfaceDc(std::shared_ptr<Surface> surface, POINT origin, const std::vector<RECT>* clip, HWND owner,
                    bool paintDc);
// ReleaseDC / EndPaint: frees a DC made by CreateSurfaceDc. False for a stale handle or a memory DC.
bool ReleaseSurfaceDc(HDC hdc);
// The window is being destroyed: every DC it owns is freed, so later calls on them fail harmlessly.
void RetireWindowDcs(HWND owner);
// The owner and kind of a window DC; false for memory DCs and stale handles.
bool SurfaceDcInfo(HDC hdc, HWND* owner, bool* paintDc);

// Called after every primitive that changed pixels through a DC with an owner window, with no GDI
// lock held, from the drawing thread (the window module marks the screen dirty and wakes its UI
// thread).
using SurfaceChangedHook = void (*)(HWND owner);
void SetSurfaceChangedHook(SurfaceChangedHook hook);

// ---- Bitmaps ---------------------------------------------------------------------------------
// A bitmap holding a copy of w*h XRGB pixels (rows top to bottom). GetObject reports bitsPixel
// (32, or 24 for an image converted from 24 bits). NULL for negative or oversized dimensions.
HBITMAP CreateBitmapFromPixels(int width, int height, const uint32_t* pixels, int bitsPixel);
// The pixels behind a bitmap handle, or nullptr.
std::shared_ptr<Surface> BitmapSurface(HBITMAP bitmap);

// The colour a brush paints: solid and stock brushes, and (HBRUSH)(COLOR_xxx + 1). False for
// NULL_BRUSH and invalid handles.
bool BrushColor(HBRUSH brush, COLORREF* colour);

}  // namespace plat::detail
