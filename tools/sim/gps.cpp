/*
 * Produces the GPS side of the simulation as a series of chunks, each one a whole NMEA sentence or
 * a garbage burst stamped with the millisecond it is due. NmeaStream derives everything from the
 * cycle number: the time offset, the time of day and the walked position. Its part_ steps through
 * GGA, GSA, RMC and an optional garbage slot before the cycle advances. NmeaReplay instead splits
 * a file into lines and counts cycles by the first line's sentence type. Both drop whatever falls
 * inside the stretch that Silent tests.
 */
#include "sim/gps.h"

#include <cmath>
#include <cstdio>

namespace sim {
namespace {

bool Silent(const GpsOptions& o, double atMs) {
  // The interval is half-open, so a chunk at exactly silenceAtMs + silenceMs is sent; any negative
  // silenceAtMs turns silence off.
  return o.silenceAtMs >= 0 && atMs >= o.silenceAtMs && atMs < o.silenceAtMs + o.silenceMs;
}

void AppendTime(std::string& s, long centiseconds) {
  // 8640000 is the number of centiseconds in a day, and the second modulo brings a negative
  // remainder back into range, so -100 prints "235959.00". The default start of 3693000 gives 10,
  // 15, 30 and 0: "101530.00".
  const long cs = ((centiseconds % 8640000L) + 8640000L) % 8640000L;
  char buf[16];
  snprintf(buf, sizeof buf, "%02ld%02ld%02ld.%02ld", cs / 360000, cs / 6000 % 60, cs / 100 % 60, cs % 100);
  s += buf;
}

// ",DDMM.MMMM,N" (degreeDigits 2) or ",DDDMM.MMMM,W" (3): whole degrees, then minutes to four
// decimals, rounded in whole units of the last decimal so that no minute reads 60.
void AppendCoordinate(std::string& s, double degrees, int degreeDigits, char positive, char negative) {
  constexpr long long kUnitsPerDegree = 600000;  // 0.0001 minute
  // Rounding the whole value before splitting it keeps the minutes below 60. 51.5 gives 30900000
  // units, which prints ",5130.0000,N"; -1/6 gives 100000 units, which prints ",00010.0000,W".
  const long long units = std::llround(std::fabs(degrees) * static_cast<double>(kUnitsPerDegree));
  char buf[48];
  snprintf(buf, sizeof buf, ",%0*lld%02lld.%04lld,%c", degreeDigits, units / kUnitsPerDegree,
           units / 10000 % 60, units % 10000, degrees < 0 ? negative : positive);
  s += buf;
}

void AppendPosition(std::string& s, const GpsPosition& at) {
  AppendCoordinate(s, at.latitude, 2, 'N', 'S');
  AppendCoordinate(s, at.longitude, 3, 'E', 'W');
}

}  // namespace

GpsPosition WalkedPosition(double seconds, double speedMps) {
  constexpr double kMetresPerDegree = 1852.0 * 60;  // a minute of latitude is a nautical mile
  const double metres = seconds * speedMps;
  const double bearing = kWalkBearingDeg * M_PI / 180;
  GpsPosition p = kGpsStart;
  p.latitude += metres * std::cos(bearing) / kMetresPerDegree;
  // A flat-earth step that scales longitude by the cosine of the start latitude, not the current
  // one. On bearing 180, 60 s at 1 m/s lowers the latitude by 60 / 111120, about 0.00054 degrees,
  // and leaves the longitude all but unchanged.
  p.longitude += metres * std::sin(bearing) / (kMetresPerDegree * std::cos(kGpsStart.latitude * M_PI / 180));
  return p;
}

unsigned NmeaChecksum(std::string_view body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return sum;
}

std::string NmeaSentence(std::string_view body, bool spoil, bool lfOnly) {
  unsigned sum = NmeaChecksum(body);
  // Masked to a byte so it still fits in two hex digits; 0xFF spoils to 0x00.
  if (spoil) sum = (sum + 1) & 0xFF;
  char tail[8];
  snprintf(tail, sizeof tail, "*%02X%s", sum, lfOnly ? "\n" : "\r\n");
  std::string s = "$";
  s.append(body);
  s += tail;
  return s;
}

std::string GgaBody(long centiseconds, const GpsPosition& at) {
  std::string s = "GPGGA,";
  AppendTime(s, centiseconds);
  AppendPosition(s, at);
  s += ",1,08,1.0,50.0,M,45.0,M,,";
  return s;
}

std::string GsaBody() { return "GPGSA,A,3,04,05,09,12,24,,,,,,,,2.5,1.3,2.1"; }

std::string RmcBody(long centiseconds, const GpsPosition& at, double speedMps) {
  constexpr double kKnotsPerMps = 3600.0 / 1852;
  std::string s = "GPRMC,";
  AppendTime(s, centiseconds);
  s += ",A";
  AppendPosition(s, at);
  char motion[48];
  // 1 m/s times 3600 / 1852 is about 1.94 knots, printed "1.9". The course reads 0.0 when standing
  // still, and the date field is fixed.
  snprintf(motion, sizeof motion, ",%.1f,%.1f,050313,,", speedMps * kKnotsPerMps, speedMps > 0 ? kWalkBearingDeg : 0.0);
  s += motion;
  return s;
}

NmeaStream::NmeaStream(const GpsOptions& options) : o_(options), rng_(options.seed) {
  // The negated test also catches NaN, which would otherwise make every time stamp below NaN.
  if (!(o_.rateHz > 0)) o_.rateHz = 1.0;
}

bool NmeaStream::Make(Chunk* out) {
  if (part_ > 3) {
    part_ = 0;
    ++cycle_;
  }
  if (o_.count > 0 && cycle_ >= o_.count) return false;
  const double atMs = static_cast<double>(cycle_) * 1000.0 / o_.rateHz;
  // Both stamps come from the cycle alone: at 2 Hz, cycle 3 is due at 1500 ms and its time of day
  // is the start plus 150 cs. The cast truncates, so at 3 Hz cycle 1 is 33 cs on.
  const long cs = o_.startCentiseconds + static_cast<long>(static_cast<double>(cycle_) * 100.0 / o_.rateHz);
  const int part = part_++;
  out->atMs = atMs;
  out->index = cycle_;
  out->bytes.clear();
  if (part == 3) {
    // No burst this cycle: the chunk goes back empty and Next skips it.
    if (!rng_.Chance(o_.garbageRate)) return true;
    out->kind = ChunkKind::kGarbage;
    const int n = 1 + static_cast<int>(rng_.Below(80));
    while (static_cast<int>(out->bytes.size()) < n) {
      const char b = static_cast<char>(rng_.Next());
      // Unless anyGarbage is set, '$' and LF are left out so that the burst cannot look like a
      // sentence start or a line end.
      if (o_.anyGarbage || (b != '$' && b != '\n')) out->bytes.push_back(b);
    }
    return true;
  }
  out->kind = ChunkKind::kSentence;
  const GpsPosition at = WalkedPosition(static_cast<double>(cycle_) / o_.rateHz, o_.walkMps);
  const std::string body = part == 0 ? GgaBody(cs, at) : part == 1 ? GsaBody() : RmcBody(cs, at, o_.walkMps);
  out->bytes = NmeaSentence(body, rng_.Chance(o_.badChecksumRate), o_.lfOnly);
  return true;
}

bool NmeaStream::Next(Chunk* out) {
  for (;;) {
    if (!Make(out)) return false;
    if (Silent(o_, out->atMs)) {
      // Go on with the first cycle after the silent stretch.
      const double end = (o_.silenceAtMs + o_.silenceMs) * o_.rateHz / 1000.0;
      // An end at or beyond 1e15 cycles, or one that is infinite or NaN, counts as silence for
      // good and ends the stream.
      if (!(end < 1e15)) return false;  // silent for good
      const long after = static_cast<long>(std::ceil(end));
      // Moves at least one cycle forward each time so the loop always progresses. part_ restarts
      // at GGA because Make has already advanced it.
      cycle_ = after > cycle_ ? after : cycle_ + 1;
      part_ = 0;
      continue;
    }
    if (!out->bytes.empty()) return true;
  }
}

NmeaReplay::NmeaReplay(std::string fileBytes, const GpsOptions& options) : o_(options) {
  if (!(o_.rateHz > 0)) o_.rateHz = 1.0;
  size_t start = 0;
  while (start < fileBytes.size()) {
    size_t lf = fileBytes.find('\n', start);
    const size_t end = lf == std::string::npos ? fileBytes.size() : lf + 1;
    // Each line keeps its LF, and a last line without one is kept as it stands.
    lines_.push_back(fileBytes.substr(start, end - start));
    start = end;
  }
  // The first line's sentence type, with its comma: "$GPGGA,".
  if (!lines_.empty()) {
    const std::string& first = lines_[0];
    const size_t comma = first.find(',');
    cycleKey_ = comma == std::string::npos ? first : first.substr(0, comma + 1);
  }
}

bool NmeaReplay::Next(Chunk* out) {
  for (;;) {
    if (lines_.empty()) return false;
    if (next_ >= lines_.size()) {
      if (o_.count == 0) return false;
      next_ = 0;
    }
    const std::string& line = lines_[next_];
    // cycle_ starts at -1, so the first line sent opens cycle 0 whatever it is. For a file of GGA
    // and RMC lines at 1 Hz, both lines of cycle 0 go out at 0 ms and the next GGA at 1000 ms.
    if (cycle_ < 0 || line.compare(0, cycleKey_.size(), cycleKey_) == 0) ++cycle_;
    if (o_.count > 0 && cycle_ >= o_.count) return false;
    ++next_;
    out->atMs = static_cast<double>(cycle_) * 1000.0 / o_.rateHz;
    out->kind = ChunkKind::kSentence;
    out->index = cycle_;
    out->bytes = line;
    // Silent lines are dropped one by one, and the cycle count still advances through them.
    if (!Silent(o_, out->atMs)) return true;
  }
}

}  // namespace sim
