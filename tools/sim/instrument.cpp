/*
 * Generates an instrument's serial output as timed chunks for three frame families: the meters'
 * 'T', status, fields and CR; the ZOL12's eight-character text; and the RZ27-MK2's binary frames
 * closed by two 0xFF bytes. InstrumentStream sends frame i at start_ + i x period_. PlanGap then
 * queues at most one partial frame and one garbage burst halfway to the next frame, held in
 * pending_ until Next drains them. Field values come from fixed options, a ramp, or the synthetic
 * survey line through LineAt. Mk2ScriptStream instead plays parsed script segments, and sends a
 * kLines chunk whenever a segment changes the marker.
 */
#include "sim/instrument.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "sim/survey_line.h"

namespace sim {
namespace {

// Looked up by number and by name; the range 0 to 7 that FindModelByName accepts for numbers
// matches these eight rows.
const ModelInfo kModels[] = {
    {0, "RZ12", Family::kMeter, 91.0, 9600},     {1, "RZ27B", Family::kMeter, 91.0, 9600},
    {2, "RZ27DD", Family::kMeter, 91.0, 9600},   {3, "RZ27", Family::kMeter, 91.0, 9600},
    {4, "RZ45", Family::kMeter, 91.0, 9600},     {5, "RZ89", Family::kMeter, 91.0, 9600},
    {6, "ZOL12", Family::kZol12, 1000.0, 9600},  {7, "RZ27MK2", Family::kRz27Mk2, 47.0, 19200},
};

constexpr double kShortFramePeriodMs = 72.0;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kMarkerBit = 0x40;
constexpr int kExtrasBelow = 160;  // garbage and partial frame of one gap stay under this

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Five characters as the meters print them: " -200", "00500".
void AppendField(std::string& s, int v) {
  char buf[8];
  if (v < 0) {
    // A negative keeps its sign within five characters, so it stops at -9999, while positives are
    // zero-padded up to 99999: -200 prints " -200", 500 prints "00500" and 123456 prints "99999".
    snprintf(buf, sizeof buf, "%5d", Clamp(v, -9999, -1));
  } else {
    snprintf(buf, sizeof buf, "%05d", Clamp(v, 0, 99999));
  }
  s.append(buf, 5);
}

// Mk2Frame closes every frame with two 0xFF bytes, so a count holding 0xFF in either byte is moved
// on.
bool HasFfByte(unsigned v) { return (v & 0xFF) == 0xFF || (v >> 8) == 0xFF; }

// Whether garbage may hold the byte.
bool GarbageMayHold(Family f, unsigned char b) {
  if (f == Family::kRz27Mk2) return b != 0xFF;
  // Meter and ZOL12 frames start with 'T' and meter frames end with CR, so garbage without those
  // bytes cannot pass as a frame edge. MK2 garbage only avoids 0xFF, the byte of its end mark.
  return b != kCr && b != 'T';
}

// Whether a byte fails the ZOL12 test at every position after the first.
bool FailsZol12(unsigned char b) { return !(b >= '0' && b <= '9') && b != 'I' && b != 'T'; }

// ---- The survey line ---------------------------------------------------------------------------

// The line's quantities at frame i, in the units the programs show.
struct LineValues {
  double conductivity, inphase;
};
LineValues LineAt(long i) {
  const double a = LineAnomaly(static_cast<double>(i));
  const double d = LineDrift(static_cast<double>(i));
  // At a frame where LineAnomaly and LineDrift both give 0, conductivity is 150 and inphase is -4.
  return {150 + 40 * d + 220 * a, -4 + 3 * d + 14 * a};
}

// What a meter's field carries on the line, and the factor the programs multiply the field by.
enum class LineQuantity : uint8_t {
  kNone,
  kConductivity,
  kInphase,
  kHorizontal,       // the conductivity on the horizontal dipole: 0.7 of the vertical's
  kInphaseOnScale1,  // 100 + 10 x the inphase: 60 to 230, for a model that plots it on scale 1
};
struct LineField {
  LineQuantity quantity;
  double factor;
};
struct LineMeter {
  unsigned status;
  // The two fields in frame order; each field holds its quantity divided by factor.
  LineField field[2];
};
constexpr LineQuantity kCond = LineQuantity::kConductivity;
constexpr LineQuantity kInph = LineQuantity::kInphase;
constexpr LineQuantity kNone = LineQuantity::kNone;
// Models 0 to 5: the status byte of the default setup (vertical, gain 1, no marker) with a range
// whose fields hold the line.
constexpr LineMeter kLineMeters[6] = {
    {0x20, {{kCond, -0.25}, {kInph, -0.0025}}},                // RZ12: range 1000
    {0x22, {{kInph, -0.0288}, {kCond, -0.1}}},                 // RZ27B: conductivity 100, inphase 1000
    {0x04, {{kCond, -0.1}, {LineQuantity::kHorizontal, -0.1}}},  // RZ27-DD: conductivity, both dipoles
    {0x24, {{kCond, -0.1}, {kNone, 1}}},                       // RZ27: conductivity, range 100
    {0x16, {{kCond, -0.25}, {kNone, 1}}},                      // RZ45: vertical 10 m, range 1000
    {0x24, {{kCond, -2.5}, {LineQuantity::kInphaseOnScale1, -0.25}}},  // RZ89: range 100
};

int LineFieldValue(const LineField& f, const LineValues& v) {
  switch (f.quantity) {
    case LineQuantity::kConductivity:
      // For the RZ12, a conductivity of 150 with factor -0.25 puts -600 in the field.
      return static_cast<int>(std::lround(v.conductivity / f.factor));
    case LineQuantity::kInphase:
      return static_cast<int>(std::lround(v.inphase / f.factor));
    case LineQuantity::kHorizontal:
      return static_cast<int>(std::lround(0.7 * v.conductivity / f.factor));
    case LineQuantity::kInphaseOnScale1:
      // An inphase of -4 gives 60, and dividing by -0.25 gives -240.
      return static_cast<int>(std::lround((100 + 10 * v.inphase) / f.factor));
    case LineQuantity::kNone:
      break;
  }
  return 0;
}

// An RZ27-MK2 count whose base conversion gives `value` ((n x 5 / 1024 - 160) x 8), scaled back
// by the inphase factor where there is one, with no 0xFF byte.
uint16_t Mk2Count(double value, double factor = 1) {
  // Inverts the base conversion: a value of 150 gives (18.75 + 160) x 1024 / 5 = 36608, which is
  // 0x8F00, and a value of 0 gives 0x8000.
  unsigned n = static_cast<unsigned>(std::lround((value / factor / 8 + 160) * 1024 / 5)) & 0xFFFF;
  while ((n & 0xFF) == 0xFF || (n >> 8) == 0xFF) n = (n + 1) & 0xFFFF;
  return static_cast<uint16_t>(n);
}
constexpr double kMk2Inphase1m = 0.028819;
constexpr double kMk2Inphase05m = 0.00720475;

}  // namespace

const ModelInfo* FindModel(int model) {
  for (const ModelInfo& m : kModels) {
    // Gives nullptr for a number with no row; the callers below then fall back to model 0.
    if (m.model == model) return &m;
  }
  return nullptr;
}

const ModelInfo* FindModelByName(const char* name) {
  if (!name || !*name) return nullptr;
  char* end = nullptr;
  const long n = strtol(name, &end, 10);
  // A string that strtol reads wholly in base 10 is a model number, and one outside 0 to 7 names
  // no model.
  if (*end == 0) return n >= 0 && n <= 7 ? FindModel(static_cast<int>(n)) : nullptr;
  char folded[16];
  size_t k = 0;
  for (const char* p = name; *p; ++p) {
    // Folding drops '-' and '_' and uppercases, so "rz27-dd" and "Rz27_DD" both find "RZ27DD".
    if (*p == '-' || *p == '_') continue;
    // At most 15 folded characters plus the terminator fit, so a longer name matches nothing.
    if (k + 1 >= sizeof folded) return nullptr;
    folded[k++] = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  }
  folded[k] = 0;
  for (const ModelInfo& m : kModels) {
    if (strcmp(m.name, folded) == 0) return &m;
  }
  return nullptr;
}

std::string ModelNames() {
  std::string names;
  for (const ModelInfo& m : kModels) names += (names.empty() ? "" : ", ") + std::string(m.name);
  return names;
}

double PeriodMs(const InstrumentOptions& o) {
  // An explicit period wins over the model's, and an unknown model falls back to model 0, as the
  // constructor does.
  if (o.periodMs > 0) return o.periodMs;
  const ModelInfo* m = FindModel(o.model);
  if (!m) m = FindModel(0);
  // Short frames change only model 3's period, which becomes 72 ms.
  if (o.shortFrames && m->model == 3) return kShortFramePeriodMs;
  return m->periodMs;
}

int KeptLength(const InstrumentOptions& o) {
  const ModelInfo* m = FindModel(o.model);
  if (!m) m = FindModel(0);
  switch (m->family) {
    case Family::kZol12:
      return 8;
    case Family::kRz27Mk2:
      return 14;
    case Family::kMeter:
      break;
  }
  // A meter frame is 'T', status and two five-character fields, 12 bytes before the CR; model 3's
  // short frame drops the second field, giving 7. Frame checks this value to decide whether field2
  // is written.
  return o.shortFrames && m->model == 3 ? 7 : 12;
}

InstrumentStream::InstrumentStream(const InstrumentOptions& options)
    : o_(options), info_(FindModel(options.model)), period_(PeriodMs(options)),
      start_(options.startMs < 0 ? period_ : options.startMs),
      rng_(options.seed) {
  // Keeps info_ non-null, since Frame and PlanGap dereference it.
  if (!info_) info_ = FindModel(0);
}

std::string InstrumentStream::Frame(long i) const {
  std::string s;
  // The ramp repeats every 100 frames, adding 0 to 99 to the configured value.
  const unsigned step = static_cast<unsigned>(i % 100);
  switch (info_->family) {
    case Family::kMeter: {
      unsigned status = o_.status & 0xFF;
      int field1 = o_.field1;
      int field2 = o_.ramp ? o_.field2 + static_cast<int>(step) : o_.field2;
      if (o_.line) {
        // Indexed by model number: only models 0 to 5 are meters, and kLineMeters has their six
        // rows.
        const LineMeter& m = kLineMeters[info_->model];
        const LineValues v = LineAt(i);
        status = m.status;
        field1 = LineFieldValue(m.field[0], v);
        field2 = LineFieldValue(m.field[1], v);
      }
      // With triggerEvery 50 and triggerFrames 3, frames 0 to 2, 50 to 52 and so on carry the
      // marker bit, in line mode too.
      if (o_.triggerEvery > 0 && i % o_.triggerEvery < o_.triggerFrames) status |= kMarkerBit;
      s.push_back('T');
      s.push_back(static_cast<char>(status));
      AppendField(s, field1);
      if (KeptLength(o_) == 12) AppendField(s, field2);
      s.push_back(static_cast<char>(kCr));
      break;
    }
    case Family::kZol12: {
      char buf[16];
      int thickness = o_.thickness;
      int inphase = o_.ramp ? o_.inphase + static_cast<int>(step) : o_.inphase;
      if (o_.line) {
        const double a = LineAnomaly(static_cast<double>(i));
        const double d = LineDrift(static_cast<double>(i));
        thickness = static_cast<int>(std::lround(250 + 40 * d + 300 * a));
        inphase = static_cast<int>(std::lround(4 + 2 * d + 9 * a));
      }
      // Clamped so that each number stays at three digits and the frame at eight characters.
      snprintf(buf, sizeof buf, "T%03dI%03d", Clamp(thickness, 0, 999), Clamp(inphase, 0, 999));
      s = buf;
      break;
    }
    case Family::kRz27Mk2: {
      uint16_t counts[kMk2Counts];
      for (int c = 0; c < kMk2Counts; ++c) counts[c] = o_.counts[c];
      if (o_.line) Mk2LineCounts(i, counts);
      if (o_.ramp) {
        // The ramp advances the last count by i mod 200 and steps past 0xFF bytes the same way
        // Mk2Count does.
        unsigned v = (counts[kMk2Counts - 1] + static_cast<unsigned>(i % 200)) & 0xFFFF;
        while (HasFfByte(v)) v = (v + 1) & 0xFFFF;
        counts[kMk2Counts - 1] = static_cast<uint16_t>(v);
      }
      s = Mk2Frame(o_.lead, o_.mk2Status, counts);
      break;
    }
  }
  return s;
}

// The gap after frame i: at most one partial frame, then at most one garbage burst, both in the
// middle of the gap.
void InstrumentStream::PlanGap(long i) {
  pendingCount_ = 0;
  pendingNext_ = 0;
  const double at = start_ + static_cast<double>(i) * period_ + period_ / 2;
  const Family family = info_->family;
  int used = 0;
  if (rng_.Chance(o_.partialRate)) {
    // The partial is the start of the next frame, so it begins exactly like the frame that follows
    // it. Frame is const and draws nothing from rng_.
    const std::string frame = Frame(i + 1);
    // Up to the byte before the end mark: no partial frame ends a frame by itself.
    const int longest = family == Family::kMeter ? static_cast<int>(frame.size()) - 1
                        : family == Family::kZol12 ? 7
                                                   : 15;
    Chunk& c = pending_[pendingCount_++];
    c.atMs = at;
    c.kind = ChunkKind::kPartial;
    c.index = i;
    c.bytes = frame.substr(0, 1 + rng_.Below(static_cast<uint32_t>(longest)));
    if (family == Family::kZol12) {
      unsigned char b;
      // Drawn until it fails the ZOL12 test, so the cut-off frame cannot be read on as a whole
      // one.
      do b = static_cast<unsigned char>(rng_.Next()); while (!FailsZol12(b));
      c.bytes.push_back(static_cast<char>(b));
    }
    // Bounds the garbage below, which gets only what is left under kExtrasBelow after the partial.
    used = static_cast<int>(c.bytes.size());
  }
  if (rng_.Chance(o_.garbageRate)) {
    Chunk& c = pending_[pendingCount_++];
    c.atMs = at;
    c.kind = ChunkKind::kGarbage;
    c.index = i;
    c.bytes.clear();
    const int n = 1 + static_cast<int>(rng_.Below(static_cast<uint32_t>(kExtrasBelow - 1 - used)));
    while (static_cast<int>(c.bytes.size()) < n) {
      const unsigned char b = static_cast<unsigned char>(rng_.Next());
      if (o_.anyGarbage || GarbageMayHold(family, b)) c.bytes.push_back(static_cast<char>(b));
    }
  }
}

bool InstrumentStream::Next(Chunk* out) {
  if (pendingNext_ < pendingCount_) {
    *out = pending_[pendingNext_++];
    return true;
  }
  if (o_.count > 0 && next_ >= o_.count) return false;
  const long i = next_++;
  out->atMs = start_ + static_cast<double>(i) * period_;
  out->kind = ChunkKind::kFrame;
  out->index = i;
  out->bytes = Frame(i);
  // No gap follows the last frame of a counted run, so the stream ends on a frame.
  if (o_.count == 0 || next_ < o_.count) PlanGap(i);
  return true;
}

void Mk2LineCounts(long i, uint16_t counts[kMk2Counts]) {
  // Counts in frame order: conductivity 0.5 m, inphase 0.5 m, conductivity 1 m, inphase 1 m; the
  // temperatures as they are by default.
  const LineValues v = LineAt(i);
  // The 0.5 m conductivity is 0.8 of the 1 m value, and the 0.5 m inphase is half of it before its
  // own factor.
  counts[0] = Mk2Count(0.8 * v.conductivity);
  counts[1] = Mk2Count(0.5 * v.inphase, kMk2Inphase05m);
  counts[2] = Mk2Count(v.conductivity);
  counts[3] = Mk2Count(v.inphase, kMk2Inphase1m);
  counts[4] = 0x00FA;
  counts[5] = 0x0100;
}

std::string Mk2Frame(char lead, unsigned status, const uint16_t counts[kMk2Counts]) {
  std::string s;
  s.push_back(lead);
  s.push_back(static_cast<char>(status & 0xFF));
  for (int c = 0; c < kMk2Counts; ++c) {
    // Each count goes high byte first.
    s.push_back(static_cast<char>(counts[c] >> 8));
    s.push_back(static_cast<char>(counts[c] & 0xFF));
  }
  s.push_back(static_cast<char>(0xFF));
  s.push_back(static_cast<char>(0xFF));
  return s;
}

// ---- RZ27-MK2 scripts ------------------------------------------------------------------------

namespace {

// A whole number, decimal or 0x hex, within [0, max].
bool ScriptNumber(const std::string& word, unsigned long max, unsigned long* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  // "0x" alone is not hex: it takes the decimal path and fails at 'x'.
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  // Requiring a leading digit stops strtoul from accepting a sign or leading space, so "-1" fails
  // instead of wrapping.
  if (!hex && !isdigit(static_cast<unsigned char>(word[0]))) return false;
  const unsigned long v = strtoul(word.c_str(), &end, hex ? 16 : 10);
  // On overflow strtoul gives ULONG_MAX, which every max used here refuses.
  if (*end != 0 || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseMk2Script(const std::string& text, std::vector<Mk2Segment>* out, std::string* error) {
  out->clear();
  size_t at = 0;
  int number = 0;
  // Using <= lets a final segment without a trailing separator be read, after which at passes the
  // end. An empty text yields one empty segment and then the "no segment" error.
  while (at <= text.size()) {
    size_t end = text.find_first_of(";\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string segment = text.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> words;
    for (size_t p = 0; p < segment.size();) {
      while (p < segment.size() && isspace(static_cast<unsigned char>(segment[p]))) ++p;
      size_t q = p;
      while (q < segment.size() && !isspace(static_cast<unsigned char>(segment[q]))) ++q;
      if (q > p) words.push_back(segment.substr(p, q - p));
      p = q;
    }
    // A segment whose first word starts with '#' is a comment and gets no number; a ';' ends it as
    // it ends any segment.
    if (words.empty() || words[0][0] == '#') continue;
    ++number;
    std::string given;  // the segment as given, its words one space apart
    for (const std::string& w : words) given += (given.empty() ? "" : " ") + w;
    const std::string where = "segment " + std::to_string(number) + " \"" + given + "\": ";
    const bool line = words.size() >= 3 && words[2] == "line";
    const size_t counted = line ? 3 : 8;
    if (words.size() != counted && words.size() != counted + 1) {
      *error = where + "DURATION STATUS and six counts or the word line, then an optional marker 0 or 1";
      return false;
    }
    Mk2Segment s;
    unsigned long v = 0;
    if (!ScriptNumber(words[0], 86400000UL, &v) || v == 0) {
      *error = where + "the duration is 1 to 86400000 ms";
      return false;
    }
    s.durationMs = static_cast<double>(v);
    if (!ScriptNumber(words[1], 0xFF, &v)) {
      *error = where + "the status is a byte";
      return false;
    }
    s.status = static_cast<unsigned>(v);
    s.line = line;
    // Skipped for line segments, whose counts come from Mk2LineCounts frame by frame.
    for (int c = 0; c < kMk2Counts && !line; ++c) {
      if (!ScriptNumber(words[2 + c], 0xFFFF, &v)) {
        *error = where + "counts are 0 to 0xFFFF";
        return false;
      }
      s.counts[c] = static_cast<uint16_t>(v);
    }
    if (words.size() == counted + 1) {
      if (!ScriptNumber(words[counted], 1, &v)) {
        *error = where + "the marker is 0 or 1";
        return false;
      }
      s.marker = v == 1;
    }
    out->push_back(s);
  }
  if (out->empty()) {
    *error = "the script has no segment";
    return false;
  }
  return true;
}

bool ScriptUsesMarker(const std::vector<Mk2Segment>& segments) {
  for (const Mk2Segment& s : segments) {
    if (s.marker) return true;
  }
  return false;
}

Mk2ScriptStream::Mk2ScriptStream(std::vector<Mk2Segment> segments, double periodMs, double startMs, char lead)
    : segments_(std::move(segments)), period_(periodMs > 0 ? periodMs : 47), start_(startMs < 0 ? 0 : startMs),
      lead_(lead) {
  for (const Mk2Segment& s : segments_) total_ += s.durationMs;
}

bool Mk2ScriptStream::Next(Chunk* out) {
  const double frameAt = start_ + static_cast<double>(nextFrame_) * period_;
  // Frame times include start_ and are compared with the scripts' total, so a later start sends
  // fewer frames.
  if (frameAt >= total_) return false;
  // The segment the frame falls in, and any marker change at a segment start up to it.
  double segmentStart = 0;
  size_t k = 0;
  // The last segment catches any remaining time, and a segment shorter than a period may hold no
  // frame at all.
  for (; k + 1 < segments_.size() && frameAt >= segmentStart + segments_[k].durationMs; ++k) {
    segmentStart += segments_[k].durationMs;
  }
  double changeAt = 0;
  // changeAt becomes the start time of segment nextSegment_, the first segment not yet entered.
  for (size_t j = 0; j < nextSegment_ && j < segments_.size(); ++j) changeAt += segments_[j].durationMs;
  // Checks every segment entered since the last frame, even one with no frame, so no marker change
  // is lost. With 100 ms segments, marker off then on, and a 47 ms period, frame 141 falls in
  // segment 1: a kLines chunk at 100 ms goes out first, and the next call sends the frame.
  while (nextSegment_ <= k) {
    const Mk2Segment& s = segments_[nextSegment_++];
    if (s.marker != marker_) {
      marker_ = s.marker;
      out->atMs = changeAt;
      out->kind = ChunkKind::kLines;
      out->index = static_cast<long>(nextSegment_ - 1);
      out->bytes.clear();
      out->lines = marker_ ? kMarkerLine : 0;
      // Returns before the frame: nextFrame_ is unchanged, so the next call sends that same frame.
      return true;
    }
    changeAt += s.durationMs;
  }
  const Mk2Segment& s = segments_[k];
  out->atMs = frameAt;
  out->kind = ChunkKind::kFrame;
  out->index = nextFrame_++;
  uint16_t line[kMk2Counts];
  // The frame index drives the line, so the line runs on across segments.
  if (s.line) Mk2LineCounts(out->index, line);
  out->bytes = Mk2Frame(lead_, s.status, s.line ? line : s.counts);
  out->lines = 0;
  return true;
}

}  // namespace sim
