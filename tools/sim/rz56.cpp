/*
 * Simulates the RZ56-MK2 as a responder that a sink feeds with received bytes and the time.
 * Receive follows the 'H' prefix to switch between request and wheel mode and answers 'A' in
 * request mode, while WheelDue and Trigger give the wheel frames. Every frame goes through
 * SendFrame, which may put seeded garbage first, starts the survey line's anomaly once, builds the
 * frame with Frame and may cut it short; Plan then lays each byte on one line after whatever was
 * planned before, so answers never overlap. PressCoil and ReleaseCoil set the window of send times
 * in which the counts rise.
 */
#include "sim/rz56.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "sim/survey_line.h"

namespace sim {
namespace {

constexpr unsigned char kEnd = 0x7F;
// Tag, gain, four 16-bit counts, 16-bit current, battery and two end marks: 15 bytes.
constexpr int kWireLength = 15;
constexpr int kGarbageMost = 32;

const char* const kPlain = "TDEF";
const char* const kMarked = "MNPQ";

// Maps a plain tag to the marked one at the same place ('T' to 'M', 'F' to 'Q'); any other tag
// comes back unchanged.
unsigned char Marked(unsigned char tag) {
  for (int i = 0; i < 4; ++i) {
    if (tag == static_cast<unsigned char>(kPlain[i])) return static_cast<unsigned char>(kMarked[i]);
  }
  return tag;
}

// The nearest value at or above v (wrapping) with no 0x7F byte.
int16_t WithoutEndMark(int v) {
  // A 0x7F low byte moves up by 1 and a 0x7F high byte by 0x100: 0x127F becomes 0x1280, and 0x7F05
  // becomes 0x8005, a negative int16_t.
  auto u = static_cast<uint16_t>(v);
  while ((u & 0xFF) == kEnd || (u >> 8) == kEnd) u = static_cast<uint16_t>(u + ((u >> 8) == kEnd ? 0x100 : 1));
  return static_cast<int16_t>(u);
}

// Most significant byte first.
void Append16(std::string& s, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  s.push_back(static_cast<char>(u >> 8));
  s.push_back(static_cast<char>(u & 0xFF));
}

// Counts from 1: with every 3, frames 2, 5, 8 and so on match; every of 0 or less never matches.
bool Every(long n, int every) { return every > 0 && (n + 1) % every == 0; }

}  // namespace

Rz56Responder::Rz56Responder(const Rz56Options& options)
    : o_(options), byteMs_(10000.0 / (options.baud > 0 ? options.baud : 9600)), rng_(options.seed) {
  // An empty tag list would make Frame's modulo divide by zero.
  if (o_.tags.empty()) o_.tags = "TDEF";
  if (o_.ramp) {
    // Each count gets its own seeded starting offset, so the same seed gives the same ramps.
    for (int16_t& s : rampStart_) s = static_cast<int16_t>(rng_.Below(2000));
  }
}

std::string Rz56Responder::Frame(long i, bool coil, long lineFrom) const {
  std::string f;
  auto tag = static_cast<unsigned char>(o_.tags[static_cast<size_t>(i) % o_.tags.size()]);
  if (Every(i, o_.markerEvery)) tag = Marked(tag);
  // The bad tag is applied last, so it replaces a marked tag as well.
  if (Every(i, o_.badTagEvery)) tag = kRz56BadTag;
  f.push_back(static_cast<char>(tag));
  f.push_back(static_cast<char>(o_.gain));
  for (int k = 0; k < 4; ++k) {
    int rise = coil ? o_.coilRise : 0;
    // Before the line begins (lineFrom negative) only the drift applies; the anomaly uses the
    // frame's place counted from lineFrom.
    if (o_.line) {
      // The line's ground and anomaly.
      const double along =
          lineFrom >= 0 ? o_.lineGround[k] + o_.lineRise[k] * LineAnomaly(static_cast<double>(i - lineFrom)) : 0;
      rise += static_cast<int>(std::lround(o_.lineDrift * LineDrift(static_cast<double>(i)) + along));
    }
    // Ramped, count k grows by k + 1 per frame, restarting every 4096 frames, and WithoutEndMark
    // keeps 0x7F out; unramped, the sum is cast to 16 bits as it stands.
    Append16(f, o_.ramp ? WithoutEndMark(o_.counts[k] + rise + rampStart_[k] + static_cast<int>(i % 4096) * (k + 1))
                        : static_cast<int16_t>(o_.counts[k] + rise));
  }
  Append16(f, o_.current);
  f.push_back(static_cast<char>(o_.battery));
  f.push_back(static_cast<char>(kEnd));
  f.push_back(static_cast<char>(kEnd));
  return f;
}

void Rz56Responder::Plan(const std::string& bytes, double atMs, std::vector<Rz56Out>* out) {
  // Bytes start at atMs or when the line frees, whichever is later, one byte time apart; an answer
  // planned while another is still going follows its last byte.
  double t = atMs > lineFree_ ? atMs : lineFree_;
  for (char c : bytes) {
    out->push_back({t, static_cast<unsigned char>(c)});
    t += byteMs_;
  }
  lineFree_ = t;
}

void Rz56Responder::SendFrame(double atMs, std::vector<Rz56Out>* out) {
  const long i = frames_++;
  if (o_.garbageRate > 0 && rng_.Chance(o_.garbageRate)) {
    std::string junk;
    // The burst holds 1 + Below(32) bytes, drawn until enough pass the 0x7F test.
    const uint32_t n = 1 + rng_.Below(kGarbageMost);
    while (junk.size() < n) {
      const auto b = static_cast<unsigned char>(rng_.Below(256));
      if (b != kEnd || o_.anyGarbage) junk.push_back(static_cast<char>(b));
    }
    Plan(junk, atMs, out);
  }
  // Fixes lineFrom once: at the first frame sent after the first coil press has ended, or at
  // lineStartMs when no press came first.
  if (o_.line && lineFrom_ < 0 && ((coilPressed_ && atMs >= coilUntil_) || (!coilPressed_ && atMs >= o_.lineStartMs))) {
    lineFrom_ = i;
  }
  // Counts rise when the frame's own send time lies in the coil window, from the press up to but
  // not including its end.
  std::string f = Frame(i, atMs >= coilFrom_ && atMs < coilUntil_, lineFrom_);
  // A partial answer stops before the end mark.
  if (Every(i, o_.partialEvery)) f.resize(1 + rng_.Below(kWireLength - 3));
  Plan(f, atMs, out);
}

void Rz56Responder::Receive(unsigned char b, double atMs, std::vector<Rz56Out>* out) {
  received_.push_back({atMs, b});
  if (o_.off) return;
  // Only an 'X' or 'W' completes the prefix; any other byte falls through and is taken on its own,
  // so 'H' then 'A' still answers in request mode and 'H' 'H' waits for a second byte again.
  if (afterH_) {
    afterH_ = false;
    if (b == 'X' || b == 'W') {
      mode_ = b == 'X' ? Rz56Mode::kRequest : Rz56Mode::kWheel;
      // The first periodic frame after a switch comes one wheel period after it.
      nextWheel_ = atMs + o_.wheelPeriodMs;
      Plan("OK", atMs + kRz56ReplyDelayMs, out);
      return;
    }
  }
  if (b == 'H') {
    afterH_ = true;
  } else if (b == 'A' && mode_ == Rz56Mode::kRequest) {
    SendFrame(atMs + o_.latencyMs, out);
  }
}

double Rz56Responder::NextWheelMs() const {
  // Infinity ends WheelDue's loop when no periodic frame can come.
  if (o_.off || mode_ != Rz56Mode::kWheel || o_.wheelPeriodMs <= 0) return std::numeric_limits<double>::infinity();
  return nextWheel_;
}

int Rz56Responder::WheelDue(double nowMs, std::vector<Rz56Out>* out) {
  int n = 0;
  // Catches up: every frame missed up to nowMs is planned at its own due time, and Plan queues
  // them one after another.
  while (NextWheelMs() <= nowMs) {
    SendFrame(nextWheel_, out);
    nextWheel_ += o_.wheelPeriodMs;
    ++n;
  }
  return n;
}

void Rz56Responder::PressCoil(double atMs) {
  coilFrom_ = atMs;
  coilUntil_ = atMs + o_.coilMs;
  coilPressed_ = true;
}

void Rz56Responder::ReleaseCoil(double atMs) {
  // Ends the window at the release but never before the press; a release after the window has run
  // out changes nothing.
  if (atMs < coilUntil_) coilUntil_ = atMs > coilFrom_ ? atMs : coilFrom_;
}

bool Rz56Responder::Trigger(double atMs, std::vector<Rz56Out>* out) {
  if (o_.off || mode_ != Rz56Mode::kWheel) return false;
  SendFrame(atMs, out);
  return true;
}

std::string Rz56CaptureLine(const Rz56Received& r) {
  char buf[48];
  // The time is right-aligned in 10 characters; an unprintable byte shows as '.'.
  snprintf(buf, sizeof buf, "%10.3f %02X %c", r.atMs, r.byte, isprint(r.byte) ? r.byte : '.');
  return buf;
}

bool IsRz56ModelName(const char* name) {
  if (!name) return false;
  std::string folded;
  // Folds to upper case and drops '-' and '_' before comparing, so "rz56_mk2" matches.
  for (const char* p = name; *p; ++p) {
    if (*p != '-' && *p != '_') folded.push_back(static_cast<char>(toupper(static_cast<unsigned char>(*p))));
  }
  return folded == "RZ56MK2";
}

}  // namespace sim
