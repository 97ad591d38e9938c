/*
 * Turns raw instrument frames into physical values, dipole and marker letters, ranges and eight
 * flagged display channels. DecodeMeter picks a branch from a table indexed by the inputs' format.
 * When the branch has a status byte, it decodes byte 1 first, then the branch function reads the
 * fixed-width decimal fields and fills the result. DecodeRz27Mk2 reads two-byte binary counts
 * instead. Values pass through FitsFloat or ToFloat, so a number beyond float range becomes 0
 * rather than an infinity. The Put*Outputs and CopyChannels functions only copy a finished
 * decoding into the callers' variables.
 */
#include "common/decoders.h"

#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

namespace survey {

namespace {

// This is true for ±FLT_MAX itself. NaN and infinities compare false, so they do not fit.
bool FitsFloat(double v) { return std::fabs(v) <= FLT_MAX; }

}  // namespace

// Example: 1e39 is above FLT_MAX (about 3.4e38) and gives 0.0f.
float ToFloat(double v) { return FitsFloat(v) ? static_cast<float>(v) : 0.0f; }

// Either pointer may be null to skip that array. All eight flags and values are copied, including
// channels the decoding left at 0.
void CopyChannels(const TraceChannels& c, int32_t* valid, float* values) {
  for (int i = 0; i < kTraceChannels; ++i) {
    if (valid) valid[i] = c.valid[i];
    if (values) values[i] = c.value[i];
  }
}

void PutMeterOutputs(const MeterDecoded& d, float& value1, float& value2, char& dipole, int16_t& range, char& marker,
                     int32_t& frameKind) {
  value1 = d.value1;
  value2 = d.value2;
  // The values are written in every case, but an undecoded result leaves dipole, marker, range and
  // frameKind as the caller had them.
  if (!d.decoded) return;
  dipole = d.dipole;
  marker = d.marker;
  range = d.range;
  if (d.hasFrameKind) frameKind = d.frameKind;
}

void PutRz27Mk2Outputs(const Rz27Mk2Decoded& r, float& cond1m, float& inph1m, float& cond05m, float& inph05m,
                       int32_t& rawCond1m, int32_t& rawInph1m, int32_t& rawCond05m, int32_t& rawInph05m,
                       int32_t& rawTemp1, int32_t& rawTemp2, char& dipole, char& marker) {
  cond1m = r.cond1m;
  inph1m = r.inph1m;
  cond05m = r.cond05m;
  inph05m = r.inph05m;
  rawCond1m = r.rawCond1m;
  rawInph1m = r.rawInph1m;
  rawCond05m = r.rawCond05m;
  rawInph05m = r.rawInph05m;
  rawTemp1 = r.rawTemp1;
  rawTemp2 = r.rawTemp2;
  dipole = r.dipole;
  marker = r.marker;
}

namespace {

void Put(TraceChannels& c, int channel, float v) {
  // A channel number outside 0 to 7 writes nothing, so a computed index cannot reach past the
  // arrays.
  if (channel < 0 || channel >= kTraceChannels) return;
  c.valid[channel] = 1;
  c.value[channel] = v;
}

// ---- Meter frames -----------------------------------------------------------------------------

constexpr char kMarkerOn = 'M';
constexpr char kMarkerOff = 'N';
constexpr int32_t kSurveyModeManual = 2;

// A field: `width` characters copied out, ended by a NUL and read as a decimal number only; a
// number that does not fit a float reads 0.
double FieldNumber(const unsigned char* frame, int offset, int width) {
  // Eight bytes hold up to seven characters plus the NUL; the callers here pass widths 3 and 5.
  char text[8];
  std::memcpy(text, frame + offset, static_cast<size_t>(width));
  text[width] = 0;
  const double v = plat::ParseDecimal(text);
  return FitsFloat(v) ? v : 0.0;
}

// A field stored as a float.
float Field(const unsigned char* frame, int offset, int width) {
  // FieldNumber has already bounded the value to float range, so this cast cannot overflow.
  return static_cast<float>(FieldNumber(frame, offset, width));
}

// The status byte, tested and subtracted in the fixed order.
struct MeterStatus {
  int32_t battery = 0;
  char marker = kMarkerOff;
  char dipole = 'H';
  int gain = 1;
  int rangeCode = 0;  // 0 to 7
  int channel = 0;    // RZ45: dipole base plus the separation's offset
  float separation = 0.0f;
};

// Peels the byte from the top down. Bit 0 is read as the battery flag before anything is
// subtracted, bit 7 is dropped, bit 6 sets the marker, and what remains below 8 becomes the range
// code. Example: 211 gives battery 1 and r=83, then marker 'M' and r=19; with dipole bits, gain 8
// and r=3.
MeterStatus DecodeStatus(unsigned char byte, bool dipoleBits, int32_t surveyMode) {
  MeterStatus s;
  int r = byte;
  s.battery = r & 1;
  if (r >= 128) r -= 128;
  if (r >= 64) {
    s.marker = kMarkerOn;
    r -= 64;
  }
  // In Manual mode the marker stays 'N' whatever bit 6 says.
  if (surveyMode == kSurveyModeManual) s.marker = kMarkerOff;
  if (dipoleBits) {
    if (r >= 32) {
      s.dipole = 'V';
      r -= 32;
    }
    if (r >= 16) {
      s.gain = 8;
      r -= 16;
    }
    // Bit 3 is discarded so the range code stays within 0 to 7.
    if (r >= 8) r -= 8;
  } else {
    // The RZ45 reads bit 5 the other way round and has a coil separation in place of the gain.
    int base = 0;
    s.dipole = 'V';
    if (r >= 32) {
      s.dipole = 'H';
      base = 3;
      r -= 32;
    }
    // Bits 4 and 3 together mean separation 40, bit 4 alone 10, and otherwise 20. The channel is
    // base plus 2, 0 or 1, with base 3 for 'H'. Example: r=56 gives 'H', then r=24, separation 40
    // and channel 5.
    if (r >= 24) {
      s.separation = 40.0f;
      s.channel = base + 2;
      r -= 24;
    } else if (r >= 16) {
      s.separation = 10.0f;
      s.channel = base;
      r -= 16;
    } else {
      if (r >= 8) r -= 8;
      s.separation = 20.0f;
      s.channel = base + 1;
    }
  }
  s.rangeCode = r;
  return s;
}

// Channels of a quantity pair by dipole: conductivity 0 / 1, inphase 2 / 3.
int CondChannel(char dipole) { return dipole == 'V' ? 0 : 1; }
// 'V' takes the lower channel of each pair, and any other letter takes the upper one.
int InphChannel(char dipole) { return dipole == 'V' ? 2 : 3; }

constexpr double kRz12InphaseFactor = -0.0025;
constexpr double kRz12ShortDivisor = 3.35;
// Used when a caller gives no RZ12 table: every code a reading of range 10.
constexpr Rz12RangeRow kRz12Fallback = {10, -0.0025};

// An RZ12 value: field x factor x scale, divided by 3.35 for the Short type. In double it is
// rounded to a float once, at the end; in float the product of the float field and the float
// factor is stored as a float, and the scale and the division work on that float.
float Rz12Value(double field, double factor, double scale, bool shortType, bool inDouble) {
  // Example in double: field 1000, factor -0.0025, scale 1 and the Short type give -2.5 / 3.35 ≈
  // -0.746, rounded to float once.
  const double divisor = shortType ? kRz12ShortDivisor : 1.0;
  if (inDouble) return ToFloat(field * factor * scale / divisor);
  // The float path rounds after field × factor and again after the scale, so its last bits can
  // differ from the double path.
  const float stored = ToFloat(ToFloat(static_cast<float>(field) * static_cast<float>(factor)) * scale);
  return ToFloat(stored / divisor);
}

void DecodeRz12(const unsigned char* f, const MeterStatus& s, const MeterDecodeInputs& in, MeterDecoded& out) {
  // Only the low three bits index the table, so every range code picks one of its eight rows.
  const Rz12RangeRow& row = in.rz12Ranges ? in.rz12Ranges[s.rangeCode & 7] : kRz12Fallback;
  const double field1 = FieldNumber(f, 2, 5);
  const double field2 = FieldNumber(f, 7, 5);
  // A battery frame needs both the caller's switch and bit 0 of the status. It scales both fields
  // by the row factor, with no Short division.
  const bool batteryFrame = in.rz12BatteryFrames && s.battery;
  const bool shortType = in.rz12Type == 1;
  if (batteryFrame) {
    out.value1 = Rz12Value(field1, row.factor, 1.0, false, in.rz12InDouble);
    out.value2 = Rz12Value(field2, row.factor, 1.0, false, in.rz12InDouble);
  } else if (in.component == 0) {
    out.value1 = Rz12Value(field1, row.factor, 1.0, false, in.rz12InDouble);
    out.value2 = Rz12Value(field2, kRz12InphaseFactor, 1.0, shortType, in.rz12InDouble);
  } else {
    out.value1 = static_cast<float>(field1);
    out.value2 = Rz12Value(field1, row.factor, 0.25, shortType, in.rz12InDouble);
  }
  // The conductivity channel is set only for component 0, battery frames included; the inphase
  // channel is set in every case.
  if (in.component == 0) Put(out.channels, CondChannel(s.dipole), out.value1);
  Put(out.channels, InphChannel(s.dipole), out.value2);
  out.range = row.range;
}

void DecodeRz27B(const unsigned char* f, const MeterStatus& s, const MeterDecodeInputs&, MeterDecoded& out) {
  struct Row {
    int16_t condRange;
    uint16_t inphRange;
    float condFactor;
    float inphFactor;
  };
  static constexpr Row kRows[4] = {{100, 100, -0.1f, -0.00288f},
                                   {1000, 100, -1.0f, -0.00288f},
                                   {100, 1000, -0.1f, -0.0288f},
                                   {1000, 1000, -1.0f, -0.0288f}};
  // Codes 4 to 7 reuse rows 0 to 3. Example: code 6 gives row 2, conductivity range 100 and
  // inphase range 1000.
  int r = s.rangeCode >= 4 ? s.rangeCode - 4 : s.rangeCode;
  const Row& row = kRows[r & 3];
  float gain = static_cast<float>(s.gain);
  // Conductivity comes from the second field and inphase from the first, each factor divided by
  // the gain (1 or 8) before the product.
  out.value1 = ToFloat(Field(f, 7, 5) * (row.condFactor / gain));
  out.value2 = ToFloat(Field(f, 2, 5) * (row.inphFactor / gain));
  out.range = row.condRange;
  out.hasRange2 = true;
  out.range2 = row.inphRange;
  Put(out.channels, CondChannel(s.dipole), out.value1);
  Put(out.channels, InphChannel(s.dipole), out.value2);
}

constexpr int32_t kInphaseFrame = 1;
constexpr int32_t kConductivityFrame = 2;

// One frame carries one quantity for both dipoles. Codes below 4 are inphase on channels 2 and 3,
// codes 4 to 7 are conductivity on channels 0 and 1, and the top code of each half selects range
// 1000.
void DecodeRz27Dd(const unsigned char* f, const MeterStatus& s, const MeterDecodeInputs&, MeterDecoded& out) {
  float gain = static_cast<float>(s.gain);
  float a = Field(f, 2, 5) / gain;
  float b = Field(f, 7, 5) / gain;
  int r = s.rangeCode;
  float factor;
  int firstChannel;
  out.hasFrameKind = true;
  if (r < 4) {
    out.frameKind = kInphaseFrame;
    factor = r == 3 ? -0.0288f : -0.00288f;
    firstChannel = 2;
  } else {
    out.frameKind = kConductivityFrame;
    r -= 4;
    factor = r == 3 ? -1.0f : -0.1f;
    firstChannel = 0;
  }
  out.range = r == 3 ? 1000 : 100;
  // The float quotient is widened to double for the product and rounded once at the end.
  out.value1 = ToFloat(static_cast<double>(a) * factor);  // vertical
  out.value2 = ToFloat(static_cast<double>(b) * factor);  // horizontal
  Put(out.channels, firstChannel, out.value1);
  Put(out.channels, firstChannel + 1, out.value2);
}

// The code's half picks inphase or conductivity for the single field. The other value stays 0 and
// its channel unset.
void DecodeRz27(const unsigned char* f, const MeterStatus& s, const MeterDecodeInputs& in, MeterDecoded& out) {
  int r = s.rangeCode;
  bool inphase = r < 4;
  if (!inphase) r -= 4;
  out.hasFrameKind = true;
  out.frameKind = inphase ? kInphaseFrame : kConductivityFrame;
  float factor;
  if (r == 3) {
    factor = inphase ? -0.0288f : -1.0f;
    out.range = 1000;
  } else {
    factor = inphase ? -0.00288f : -0.1f;
    out.range = 100;
  }
  factor /= static_cast<float>(s.gain);
  // The switch multiplies factor and range by ten, e.g. range 1000 becomes 10000, which still fits
  // int16_t.
  if (in.rz27Scale10 == 1) {
    factor *= 10.0f;
    out.range = static_cast<int16_t>(out.range * 10);
  }
  float v = ToFloat(Field(f, 2, 5) * factor);
  if (inphase) {
    out.value2 = v;
    Put(out.channels, InphChannel(s.dipole), v);
  } else {
    out.value1 = v;
    Put(out.channels, CondChannel(s.dipole), v);
  }
}

void DecodeRz45(const unsigned char* f, const MeterStatus& s, const MeterDecodeInputs&, MeterDecoded& out) {
  static constexpr RangeRow kRows[8] = {{3, -0.00075f},  {1000, -0.25f}, {10, -0.0025f},
                                        {30, -0.0075f},  {100, -0.025f}, {300, -0.075f},
                                        {1000, -0.25f}, {1000, -0.25f}};
  const RangeRow& row = kRows[s.rangeCode & 7];
  out.value1 = ToFloat(Field(f, 2, 5) * row.factor);
  // No second field is read: value2 carries the coil separation from the status byte, and only the
  // channel chosen there is set.
  out.value2 = s.separation;
  out.range = row.range;
  Put(out.channels, s.channel, out.value1);
}

void DecodeRz89(const unsigned char* f, const MeterStatus& s, const MeterDecodeInputs&, MeterDecoded& out) {
  RangeRow row{10, -0.25f};
  // Codes 0 and 6 select range 1000, code 4 selects range 100, and every other code keeps the 10
  // row.
  if (s.rangeCode == 0 || s.rangeCode == 6) {
    row = {1000, -25.0f};
  } else if (s.rangeCode == 4) {
    row = {100, -2.5f};
  }
  out.value1 = ToFloat(Field(f, 2, 5) * row.factor);
  out.value2 = ToFloat(Field(f, 7, 5) * -0.25f);
  out.range = row.range;
  Put(out.channels, 0, out.value1);
  Put(out.channels, 2, out.value2);
}

// No status byte is decoded for this format, so dipole, range and marker are fixed here rather
// than taken from s.
void DecodeZol12(const unsigned char* f, const MeterStatus&, const MeterDecodeInputs&, MeterDecoded& out) {
  out.value1 = ToFloat(Field(f, 1, 3) / 100.0);  // ice thickness, cm to m
  out.value2 = Field(f, 5, 3);
  out.dipole = 'V';
  out.range = 100;
  out.marker = kMarkerOff;
  Put(out.channels, 0, out.value1);
  Put(out.channels, 2, out.value2);
}

// Ties a format to its decode function and says whether byte 1 is decoded as status first.
struct MeterBranch {
  MeterFormat rule;
  void (*decode)(const unsigned char*, const MeterStatus&, const MeterDecodeInputs&, MeterDecoded&);
  bool statusByte;  // byte 1 is the status byte (the ZOL12 frame has none)
};

// One branch per format, indexed by the format.
constexpr MeterBranch kMeterBranches[] = {
    {MeterFormat::kNone, nullptr, false},       {MeterFormat::kRz12, DecodeRz12, true},
    {MeterFormat::kRz27B, DecodeRz27B, true},   {MeterFormat::kRz27Dd, DecodeRz27Dd, true},
    {MeterFormat::kRz27, DecodeRz27, true},     {MeterFormat::kRz45, DecodeRz45, true},
    {MeterFormat::kRz89, DecodeRz89, true},     {MeterFormat::kZol12, DecodeZol12, false}};
// Adding a MeterFormat enumerator without a row here fails to compile.
static_assert(std::size(kMeterBranches) == static_cast<size_t>(MeterFormat::kCount), "one branch per format");
static_assert(InRuleOrder(kMeterBranches), "the meter branches are indexed by the format");

// A format outside the list decodes nothing, as kNone does.
const MeterBranch& BranchOf(MeterFormat format) {
  const auto i = static_cast<size_t>(format);
  // An index at or past the end falls back to the kNone row, whose null decode makes DecodeMeter
  // return the empty result.
  return i < std::size(kMeterBranches) ? kMeterBranches[i] : kMeterBranches[0];
}

// ---- RZ27-MK2 frames -------------------------------------------------------------------------

constexpr double kMk2Inphase1mFactor = 0.028819;
constexpr double kMk2Inphase05mFactor = 0.00720475;

// A count: two bytes, most significant first, unsigned.
int32_t Count(const unsigned char* frame, int offset) {
  // Example: bytes 0x12 0x34 give 4660; the range is 0 to 65535.
  return (static_cast<int32_t>(frame[offset]) << 8) | frame[offset + 1];
}

// Base conversion; n x 5 is taken as an integer first.
double BaseValue(int32_t n) { return (static_cast<double>(n * 5) / 1024.0 - 160.0) * 8.0; }

}  // namespace

MeterDecoded DecodeMeter(const unsigned char* frame, const MeterDecodeInputs& in) {
  MeterDecoded out;
  const MeterBranch& branch = BranchOf(in.format);
  // For kNone or an unlisted format, the frame is not read: the values are 0, decoded is false and
  // no channel is set.
  if (branch.decode == nullptr) return out;
  // Branches without a status byte keep this default status: battery 0, marker 'N', dipole 'H',
  // gain 1.
  MeterStatus s;
  if (branch.statusByte) {
    s = DecodeStatus(frame[1], in.statusDipoleBits, in.surveyMode);
    out.dipole = s.dipole;
    out.marker = s.marker;
    out.hasStatus = true;
    out.battery = s.battery;
  }
  out.decoded = true;
  branch.decode(frame, s, in, out);
  return out;
}

Rz27Mk2Decoded DecodeRz27Mk2(const unsigned char* frame, const float offsets[6], bool inphaseFactors) {
  Rz27Mk2Decoded r;
  int status = frame[1];
  // Status 2 or 6 means no marker; any other status sets 'M'.
  r.marker = status == 2 || status == 6 ? kMarkerOff : kMarkerOn;
  // Bits 3 and 4 are masked off first. Example: status 20 leaves 4 and reads 'V', while status 24
  // leaves 0 and reads 'H'.
  r.dipole = (status & ~(8 | 16)) >= 4 ? 'V' : 'H';
  bool vertical = r.dipole == 'V';
  r.rawCond05m = Count(frame, 2);
  r.rawInph05m = Count(frame, 4);
  r.rawCond1m = Count(frame, 6);
  r.rawInph1m = Count(frame, 8);
  r.rawTemp1 = Count(frame, 10);
  r.rawTemp2 = Count(frame, 12);
  double factor1m = inphaseFactors ? kMk2Inphase1mFactor : 1.0;
  double factor05m = inphaseFactors ? kMk2Inphase05mFactor : 1.0;
  // Conductivity adds offsets 0 and 1. Inphase is scaled first and then has offsets 2/3 ('V') or
  // 4/5 ('H') subtracted. Example: count 32768 gives (163840/1024 − 160) × 8 = 0.
  r.cond1m = ToFloat(BaseValue(r.rawCond1m) + offsets[0]);
  r.inph1m = ToFloat(BaseValue(r.rawInph1m) * factor1m - (vertical ? offsets[2] : offsets[4]));
  r.cond05m = ToFloat(BaseValue(r.rawCond05m) + offsets[1]);
  r.inph05m = ToFloat(BaseValue(r.rawInph05m) * factor05m - (vertical ? offsets[3] : offsets[5]));
  // Vertical readings fill channels 0, 2, 4 and 6, and horizontal ones fill 1, 3, 5 and 7; all
  // four are set in both cases.
  int base = vertical ? 0 : 1;
  Put(r.channels, base, r.cond1m);
  Put(r.channels, base + 2, r.inph1m);
  Put(r.channels, base + 4, r.cond05m);
  Put(r.channels, base + 6, r.inph05m);
  return r;
}

}  // namespace survey
