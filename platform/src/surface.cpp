// Pixel surfaces and the composition helpers.
#include "surface.h"

#include <algorithm>
#include <cstring>

namespace plat::detail {
namespace {

std::atomic<uint64_t> g_nextSurfaceId{1};

// rc clipped to [0, w) x [0, h); false when nothing is left.
bool ClipToSize(RECT* rc, int w, int h) {
  rc->left = std::max<LONG>(rc->left, 0);
  rc->top = std::max<LONG>(rc->top, 0);
  rc->right = std::min<LONG>(rc->right, w);
  rc->bottom = std::min<LONG>(rc->bottom, h);
  return rc->left < rc->right && rc->top < rc->bottom;
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Whether the eight pixels at a equal the eight at b, compared as 64-bit words.
bool SameEight(const uint32_t* a, const uint32_t* b) {
  uint64_t differ = 0;
  for (int i = 0; i < 8; i += 2) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    differ |= x ^ y;
  }
  return differ == 0;
}

// Whether the eight pixels at a all have the value whose two copies make the word `pair`.
bool AllEight(const uint32_t* a, uint64_t pair) {
  uint64_t differ = 0;
  for (int i = 0; i < 8; i += 2) {
    uint64_t x;
    std::memcpy(&x, a + i, sizeof x);
    differ |= x ^ pair;
  }
  return differ == 0;
}

// Copies the n pixels at `from` over the n at `to` (the two may overlap) where they differ, from
// the first to the last differing one: false when all were equal, else [*first, *last) written.
// The equal ends are passed over eight pixels at a time.
bool CopyRowChanges(const uint32_t* from, uint32_t* to, size_t n, size_t* first, size_t* last) {
  if (std::memcmp(from, to, n * sizeof(uint32_t)) == 0) return false;
  size_t left = 0;
  while (left + 8 <= n && SameEight(from + left, to + left)) left += 8;
  while (from[left] == to[left]) ++left;
  size_t right = n;
  while (right >= left + 8 && SameEight(from + right - 8, to + right - 8)) right -= 8;
  while (from[right - 1] == to[right - 1]) --right;
  std::memmove(to + left, from + left, (right - left) * sizeof(uint32_t));
  *first = left;
  *last = right;
  return true;
}

// The changed pieces of the rows of one copy, in the order it went through them (a piece may be a
// band of whole rows): pieces closer than kBandGap rows make one band; more than kBands bands are
// kept as their bounds.
class ChangedRows {
 public:
  explicit ChangedRows(bool bottomFirst) : bottomFirst_(bottomFirst) {}

  void Add(const RECT& row) {
    if (count_ > 0 && count_ <= kBands) {
      RECT& last = bands_[count_ - 1];
      if ((bottomFirst_ ? last.top - row.bottom : row.top - last.bottom) < kBandGap) {
        last = Union(last, row);
        return;
      }
    }
    if (count_ < kBands) {
      bands_[count_++] = row;
      return;
    }
    if (count_ == kBands) {  // one band too many: from here on only the bounds of them all
      all_ = bands_[0];
      for (const RECT& band : bands_) all_ = Union(all_, band);
      ++count_;
    }
    all_ = Union(all_, row);
  }

  template <class Record>
  void Each(Record&& record) const {
    if (count_ > kBands) {
      record(all_);
      return;
    }
    for (size_t i = 0; i < count_; ++i) record(bands_[i]);
  }

 private:
  static constexpr int kBandGap = 8;
  static constexpr size_t kBands = 8;
  const bool bottomFirst_;
  RECT bands_[kBands];
  size_t count_ = 0;
  RECT all_{0, 0, 0, 0};
};

}  // namespace

Surface::Surface(int width, int height, uint32_t fill)
    : id_(g_nextSurfaceId.fetch_add(1)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

void Surface::RecallRowsLocked() {
  if (!rowsForgotten_) return;
  const size_t rows = static_cast<size_t>(height_);
  spanLeft_.assign(rows, 0);
  spanRight_.assign(rows, width_);
  spanPixel_.assign(rows, 0);
  rowsForgotten_ = false;
}

void Surface::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::lock_guard<std::mutex> lock(mutex_);
  if (width == width_ && height == height_) return;
  std::vector<uint32_t> next(static_cast<size_t>(width) * static_cast<size_t>(height), kWhitePixel);
  const int keepW = std::min(width, width_);
  const int keepH = std::min(height, height_);
  for (int y = 0; keepW > 0 && y < keepH; ++y) {
    std::memcpy(next.data() + static_cast<size_t>(y) * width, pixels_.data() + static_cast<size_t>(y) * width_,
                sizeof(uint32_t) * static_cast<size_t>(keepW));
  }
  pixels_.swap(next);
  width_ = width;
  height_ = height;
  rowsForgotten_ = true;
  TouchLocked();
}

void Surface::TouchLocked() { TouchLocked(RECT{0, 0, width_, height_}); }

void Surface::TouchLocked(const RECT& changed) { TouchRowsLocked(changed, nullptr); }

void Surface::TouchLocked(const RECT& changed, uint32_t value) { TouchRowsLocked(changed, &value); }

void Surface::TouchRowsLocked(const RECT& changed, const uint32_t* value) {
  const uint64_t version = version_.fetch_add(1, std::memory_order_acq_rel) + 1;
  RECT r{std::max<LONG>(changed.left, 0), std::max<LONG>(changed.top, 0), std::min<LONG>(changed.right, width_),
         std::min<LONG>(changed.bottom, height_)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (r.left == 0 && r.top == 0 && r.right == width_ && r.bottom == height_) rowsForgotten_ = true;
  if (rowsForgotten_) {
    RecordDamageLocked(r, version);
    return;
  }
  // Locals, so that the loops keep them in registers and can take several rows at a time.
  int32_t* const spanLeft = spanLeft_.data();
  int32_t* const spanRight = spanRight_.data();
  const uint32_t* const spanPixel = spanPixel_.data();
  const int32_t width = width_;
  const int32_t left = r.left;
  const int32_t right = r.right;
  const int32_t top = r.top;
  const int32_t bottom = r.bottom;
  const uint32_t v = value ? *value : 0;
  // Whether a row is known to hold the one value written: where one is, what is known of it stays
  // true, and only inside its span can a pixel have changed.
  const auto holds = [spanLeft, spanRight, spanPixel, width, v](int32_t y) {
    return static_cast<int>(spanPixel[y] == v) &
           (static_cast<int>(spanLeft[y] > 0) | static_cast<int>(spanRight[y] < width));
  };
  int anyHolds = 0;
  if (value) {
    for (int32_t y = top; y < bottom; ++y) anyHolds |= holds(y);
  }
  if (anyHolds == 0) {
    // The common case: every row's span takes in r's columns, and r is recorded whole.
    for (int32_t y = top; y < bottom; ++y) {
      spanLeft[y] = std::min(spanLeft[y], left);
      spanRight[y] = std::max(spanRight[y], right);
    }
    RecordDamageLocked(r, version);
    return;
  }
  // Rows that hold the value changed only inside their spans, and some not at all. The pieces
  // that can have changed are taken a run of neighbouring rows at a time.
  ChangedRows pieces(false);
  RECT run{0, 0, 0, 0};
  for (int32_t y = top; y < bottom; ++y) {
    int32_t l = left;
    int32_t rr = right;
    if (holds(y) != 0) {
      l = std::max(left, spanLeft[y]);
      rr = std::min(right, spanRight[y]);
      if (l >= rr) continue;
    } else {
      spanLeft[y] = std::min(spanLeft[y], left);
      spanRight[y] = std::max(spanRight[y], right);
    }
    if (run.bottom == y && run.bottom > run.top) {
      run.left = std::min<LONG>(run.left, l);
      run.right = std::max<LONG>(run.right, rr);
      run.bottom = y + 1;
    } else {
      if (run.bottom > run.top) pieces.Add(run);
      run = RECT{l, y, rr, y + 1};
    }
  }
  if (run.bottom > run.top) pieces.Add(run);
  pieces.Each([this, version](const RECT& band) { RecordDamageLocked(band, version); });
}

void Surface::RecordDamageLocked(const RECT& r, uint64_t version) {
  auto inside = [](const RECT& a, const RECT& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
  };
  auto newest = [this]() -> Damage& { return damage_[(damageEnd_ + kDamageSlots - 1) % kDamageSlots]; };
  // The newest changes inside this one give way to it.
  while (damageCount_ > 0 && inside(newest().rect, r)) {
    damageEnd_ = (damageEnd_ + kDamageSlots - 1) % kDamageSlots;
    --damageCount_;
  }
  if (damageCount_ == kDamageSlots) {
    damageFloor_ = damage_[damageEnd_].version;  // the oldest, overwritten below
    --damageCount_;
  }
  damage_[damageEnd_] = Damage{version, r};
  damageEnd_ = (damageEnd_ + 1) % kDamageSlots;
  ++damageCount_;
}

void Surface::NarrowLocked(int y) {
  const uint32_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  int32_t left = spanLeft_[static_cast<size_t>(y)];
  int32_t right = spanRight_[static_cast<size_t>(y)];
  uint32_t pixel = spanPixel_[static_cast<size_t>(y)];
  if (left <= 0 && right >= width_) pixel = row[0];  // nothing known: any value serves
  // Most often the span's first pixel differs already; a long run of the value from the left (a
  // row learnt after a repaint) is passed over eight pixels at a time.
  if (left < right && row[left] == pixel) {
    const uint64_t pair = uint64_t{pixel} << 32 | pixel;
    ++left;
    while (left + 8 <= right && AllEight(row + left, pair)) left += 8;
    while (left < right && row[left] == pixel) ++left;
  }
  while (right > left && row[right - 1] == pixel) --right;
  if (left >= right) {
    left = width_;  // one value
    right = 0;
  }
  spanLeft_[static_cast<size_t>(y)] = left;
  spanRight_[static_cast<size_t>(y)] = right;
  spanPixel_[static_cast<size_t>(y)] = pixel;
}

void Surface::ShiftRowsLocked(const RECT& rect, int dx) {
  if (dx == 0) return;
  RecallRowsLocked();
  ChangedRows changed(false);
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    int32_t& spanLeft = spanLeft_[static_cast<size_t>(y)];
    int32_t& spanRight = spanRight_[static_cast<size_t>(y)];
    uint32_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    int32_t from = rect.left;
    int32_t to = rect.right;
    if (spanLeft > 0 || spanRight < width_) {
      if (spanLeft >= spanRight) continue;  // one value: the move changes nothing
      // Outside the span and its image under the move, a pixel and its source are both that value.
      from = std::max(from, std::min(spanLeft, spanLeft - dx));
      to = std::min(to, std::max(spanRight, spanRight - dx));
      if (from >= to) continue;
    }
    size_t first = 0;
    size_t last = 0;
    if (CopyRowChanges(row + from + dx, row + from, static_cast<size_t>(to - from), &first, &last)) {
      const RECT piece{from + static_cast<LONG>(first), y, from + static_cast<LONG>(last), y + 1};
      changed.Add(piece);
      spanLeft = std::min<int32_t>(spanLeft, piece.left);
      spanRight = std::max<int32_t>(spanRight, piece.right);
    }
    NarrowLocked(y);
  }
  changed.Each([this](const RECT& band) {
    RecordDamageLocked(band, version_.fetch_add(1, std::memory_order_acq_rel) + 1);
  });
}

void Surface::DamageSinceLocked(uint64_t since, std::vector<RECT>* out) const {
  out->clear();
  if (since < damageFloor_) {
    if (width_ > 0 && height_ > 0) out->push_back(RECT{0, 0, width_, height_});
    return;
  }
  for (int i = 1; i <= damageCount_; ++i) {
    const Damage& d = damage_[(damageEnd_ + kDamageSlots - i) % kDamageSlots];
    if (d.version <= since) break;
    out->push_back(d.rect);
  }
}

SIZE Surface::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return SIZE{width_, height_};
}

uint32_t Surface::Pixel(int x, int y) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

std::vector<uint32_t> Surface::Snapshot(int* width, int* height) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (width) *width = width_;
  if (height) *height = height_;
  return pixels_;
}

size_t Surface::CountPixels(RECT rc, uint32_t pixel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ClipToSize(&rc, width_, height_)) return 0;
  size_t n = 0;
  for (LONG y = rc.top; y < rc.bottom; ++y) {
    const uint32_t* row = &pixels_[static_cast<size_t>(y) * width_];
    n += static_cast<size_t>(std::count(row + rc.left, row + rc.right, pixel));
  }
  return n;
}

SurfaceLocks::SurfaceLocks(const Surface& a, const Surface& b) {
  const Surface* lo = a.Id() <= b.Id() ? &a : &b;
  const Surface* hi = lo == &a ? &b : &a;
  first_ = std::unique_lock<std::mutex>(lo->Mutex());
  if (hi != lo) second_ = std::unique_lock<std::mutex>(hi->Mutex());
}

void FillSurface(Surface& dst, RECT rc, uint32_t pixel) {
  std::lock_guard<std::mutex> lock(dst.Mutex());
  const int w = dst.WidthLocked();
  if (!ClipToSize(&rc, w, dst.HeightLocked())) return;
  uint32_t* px = dst.PixelsLocked();
  for (LONG y = rc.top; y < rc.bottom; ++y) {
    std::fill(px + static_cast<size_t>(y) * w + rc.left, px + static_cast<size_t>(y) * w + rc.right, pixel);
  }
  dst.TouchLocked(rc);
}

void CopyChangedLocked(Surface& dst, const RECT& rect, const uint32_t* from, int64_t fromPitch, bool bottomFirst) {
  const int64_t dw = dst.WidthLocked();
  uint32_t* dp = dst.PixelsLocked();
  const size_t n = static_cast<size_t>(rect.right - rect.left);
  ChangedRows changed(bottomFirst);
  const int64_t rows = rect.bottom - rect.top;
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t k = bottomFirst ? rows - 1 - i : i;
    const LONG y = static_cast<LONG>(rect.top + k);
    size_t first = 0;
    size_t last = 0;
    if (CopyRowChanges(from + k * fromPitch, dp + y * dw + rect.left, n, &first, &last)) {
      changed.Add(RECT{rect.left + static_cast<LONG>(first), y, rect.left + static_cast<LONG>(last), y + 1});
    }
  }
  changed.Each([&dst](const RECT& band) { dst.TouchLocked(band); });
}

void CopySurface(Surface& dst, POINT at, const Surface& src, RECT srcRect, RECT dstClip, bool onlyChanges) {
  SurfaceLocks locks(dst, src);
  const int sw = src.WidthLocked();
  const int dw = dst.WidthLocked();
  // Work in 64 bits: at + offsets may lie far outside.
  int64_t sl = srcRect.left, st = srcRect.top, sr = srcRect.right, sb = srcRect.bottom;
  sl = std::max<int64_t>(sl, 0);
  st = std::max<int64_t>(st, 0);
  sr = std::min<int64_t>(sr, sw);
  sb = std::min<int64_t>(sb, src.HeightLocked());
  const int64_t dx = static_cast<int64_t>(at.x) - srcRect.left;
  const int64_t dy = static_cast<int64_t>(at.y) - srcRect.top;
  int64_t l = std::max<int64_t>({sl + dx, dstClip.left, 0});
  int64_t t = std::max<int64_t>({st + dy, dstClip.top, 0});
  int64_t r = std::min<int64_t>({sr + dx, dstClip.right, dw});
  int64_t b = std::min<int64_t>({sb + dy, dstClip.bottom, dst.HeightLocked()});
  if (l >= r || t >= b) return;
  const uint32_t* sp = src.PixelsLocked();
  // Same surface: order the rows so that no source row is overwritten before it is read.
  const bool bottomFirst = &dst == &src && dy > 0;
  if (onlyChanges) {
    CopyChangedLocked(dst, RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)},
                      sp + (t - dy) * sw + (l - dx), sw, bottomFirst);
    return;
  }
  uint32_t* dp = dst.PixelsLocked();
  const size_t n = static_cast<size_t>(r - l);
  auto copyRow = [&](int64_t y) {
    std::memmove(dp + y * dw + l, sp + (y - dy) * sw + (l - dx), n * sizeof(uint32_t));
  };
  if (bottomFirst) {
    for (int64_t y = b - 1; y >= t; --y) copyRow(y);
  } else {
    for (int64_t y = t; y < b; ++y) copyRow(y);
  }
  dst.TouchLocked(RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)});
}

}  // namespace plat::detail
