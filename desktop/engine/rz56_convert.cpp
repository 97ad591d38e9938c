/*
 * Converts RZ56 frames and stored reading records into four channel values, with the current ring,
 * the frame rewrite, QC checks and display compression that go with them. A live frame passes
 * through ConvertRz56Frame, FromBytes and AddRz56Current, then through ConvertRz56Core (gain
 * decode, tag factors, normalization, null offset). RewriteRz56Frame then puts the running mean
 * where the received current was. Because of that rewrite, ConvertRz56Record later converts the
 * stored record with that mean. Shared state lives in Rz56Calibration: the ring, normFactor, null
 * offsets and QC limits. The conversion's float results pass through StoreFloat.
 */
#include "desktop/engine/rz56_convert.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "desktop/engine/plot_scale.h"
#include "desktop/engine/rz56_frames.h"
#include "desktop/engine/state.h"

namespace desktop {
namespace {

// ch[k] = ch[k] x f[k], each stored as a float.
void Scale(float ch[kRz56Channels], double f1, double f2, double f3, double f4) {
  const double f[kRz56Channels] = {f1, f2, f3, f4};
  // Each product is clamped by StoreFloat, so a huge count cannot make a channel infinite.
  for (int k = 0; k < kRz56Channels; ++k) ch[k] = StoreFloat(ch[k] * f[k]);
}

// The High Power sensor table: its factors, and the reference picked by the current.
double HighPowerFactors(float ch[kRz56Channels], int sensorSize, double current) {
  switch (sensorSize) {
    case 1:
      Scale(ch, 1.72, 2.54, 3.74, 6.07);
      // The current picks one of two references; e.g. sensor size 1 with current 1700 gives 2230,
      // with 1600 gives 1123.
      return current >= 1650 ? 2230 : 1123;
    case 2:
      Scale(ch, 1.33, 1.33 * 1.53, 1.33 * 2.257, 1.33 * 1.885);
      return current >= 2600 ? 3729 : 1920;
    default:  // "1 x 0.5 m", and any size outside the table
      Scale(ch, 1.72, 2.54, 3.74, 6.07);
      return current >= 1350 ? 1840 : 920;
  }
}

// The tag factors; returns the reference current.
double TagFactors(float ch[kRz56Channels], const Rz56Inputs& in) {
  const bool highPower = in.type == 1 || in.type == 3;
  switch (Rz56PlainTag(static_cast<unsigned char>(in.tag))) {
    case 'D':
      if (highPower) {
        // High Power 'D' with sensor size 0 multiplies channel 4 by both factors before the sensor
        // table; the plain 'D' path below divides by the second instead.
        if (in.sensorSize == 0) ch[3] = StoreFloat(ch[3] * 1.114 * 1.112);
        return HighPowerFactors(ch, in.sensorSize, in.current);
      }
      if (in.sensorSize == 0) ch[3] = StoreFloat(ch[3] * 1.114 / 1.112);
      Scale(ch, 2, 2, 2, 4);
      // Variant 1 halves channels 1 to 3 back to ×1 and leaves channel 4 at ×4.
      if (in.variant == 1) Scale(ch, 0.5, 0.5, 0.5, 1);
      return 3000;
    case 'E':
      Scale(ch, 0.9025, 1.363, 2.026795, 3.018856);
      return 1800;
    case 'F':
      Scale(ch, 0.9025, 1.363, 2.043, 12.152);
      return 1800;
    default:  // 'T', 'M' and any other byte
      // For High Power types every tag other than 'D', 'E' and 'F' uses the sensor table.
      if (highPower) return HighPowerFactors(ch, in.sensorSize, in.current);
      Scale(ch, 2, 2, 2, 2);
      return 3000;
  }
}

int16_t Signed16(const unsigned char* p) {
  // Big-endian two's complement: bytes 0xFF 0xFE give -2, 0x01 0x00 give 256.
  return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
}

// The inputs both conversions share: the gain byte, the counts and the tag from the frame or
// record bytes, and the settings in force.
Rz56Inputs FromBytes(const unsigned char* bytes) {
  Rz56Inputs in;
  in.tag = bytes[0];
  in.gain = bytes[1];
  // Bytes 2 to 9 hold the four counts, two bytes each with the high byte first.
  for (int k = 0; k < kRz56Channels; ++k) in.counts[k] = Signed16(bytes + 2 + 2 * k);
  in.ncc = Rz56Calibration.nccFlag == 1;
  in.variant = BuildConfig.rz56Variant;
  in.type = SurveySettings.rz56Type;
  in.sensorSize = SurveySettings.rz56SensorSize;
  return in;
}

}  // namespace

float StoreFloat(double v) {
  // NaN becomes 0 and out-of-range values saturate at ±FLT_MAX instead of becoming infinite.
  if (std::isnan(v)) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

Rz56Gains DecodeRz56Gains(uint8_t g) {
  Rz56Gains out;
  int rest = g;
  // Channels 1 to 3: the code's value for gain 100, then for gain 10, each subtracted once used.
  const int at100[3] = {192, 48, 12};
  const int at10[3] = {64, 16, 4};
  // E.g. g = 213: channel 1 gets 100 (rest 21), channel 2 gets 10 (21 ≥ 16, rest 5), channel 3
  // gets 10 (5 ≥ 4, rest 1), so channel 4 gets 10. A channel that reaches neither threshold keeps
  // Rz56Gains' own default.
  for (int k = 0; k < 3; ++k) {
    if (rest >= at100[k]) {
      out.gain[k] = 100;
      rest -= at100[k];
    } else if (rest >= at10[k]) {
      out.gain[k] = 10;
      rest -= at10[k];
    }
  }
  // Only a remainder of exactly 3 gives 100 and exactly 1 gives 10; any other remainder, e.g. 19
  // from g = 47, gives 1.
  out.gain[3] = rest == 3 ? 100 : rest == 1 ? 10 : 1;
  return out;
}

float Rz56NormFactor(double reference, double mean, bool ncc) {
  // No normalization under N.C.C. or with a zero mean; otherwise e.g. reference 3000 with mean
  // 1500 gives 2.
  if (ncc || mean == 0) return 1.0f;
  const double q = reference / mean;
  // A ratio that is infinite, NaN or beyond float range also falls back to 1.
  if (!std::isfinite(q) || std::fabs(q) > FLT_MAX) return 1.0f;
  return static_cast<float>(q);
}

Rz56Values ConvertRz56Core(const Rz56Inputs& in) {
  Rz56Values out;
  const Rz56Gains gains = DecodeRz56Gains(in.gain);
  // Counts × kRz56MvPerCount ÷ the channel's decoded gain.
  for (int k = 0; k < kRz56Channels; ++k) out.ch[k] = StoreFloat(in.counts[k] * kRz56MvPerCount / gains.gain[k]);
  double reference = TagFactors(out.ch, in);
  // Stored records of variant 2 get an extra per-channel scale and reference 1, so their factor
  // becomes 1 / mean.
  if (in.stored && in.variant == 2) {
    Scale(out.ch, 1, 0.8, 0.64, 0.6072);
    reference = 1.0;
  }
  out.factor = Rz56NormFactor(reference, in.mean, in.ncc);
  for (int k = 0; k < kRz56Channels; ++k) {
    // Normalization comes first and the null offset is subtracted after it, so offsets are in
    // normalized units.
    out.ch[k] = StoreFloat(out.ch[k] * static_cast<double>(out.factor));
    out.ch[k] = StoreFloat(static_cast<double>(out.ch[k]) - in.nullOffset[k]);
  }
  return out;
}

void AddRz56Current(Rz56CurrentRing& ring, float current) {
  // An index outside the ring restarts at slot 0 instead of writing past it.
  if (ring.currentIndex < 0 || ring.currentIndex >= kRz56RingSize) ring.currentIndex = 0;
  float& slot = ring.currentSamples[ring.currentIndex];
  // The slot's old value leaves the sum before the new one replaces it, keeping the sum over the
  // ring's slots.
  ring.currentSum = StoreFloat(static_cast<double>(ring.currentSum) - slot);
  slot = current;
  ring.currentIndex = (ring.currentIndex + 1) % kRz56RingSize;
  ring.currentSum = StoreFloat(static_cast<double>(ring.currentSum) + current);
  // Divides by the full ring size even before every slot has been written.
  ring.currentMean = StoreFloat(static_cast<double>(ring.currentSum) / kRz56RingSize);
}

void RewriteRz56Frame(unsigned char* frame, float mean) {
  // Bytes 10 to 12 are saved because the mean overwrites them; they move to 13 to 15 and byte 16
  // becomes a NUL, so the frame needs at least 17 bytes.
  const unsigned char received[3] = {frame[10], frame[11], frame[12]};
  const double whole = std::isnan(mean) ? 0.0 : std::trunc(static_cast<double>(mean));
  // Whole part truncated toward zero and clamped to int16; e.g. mean 12.5 gives 12, written as
  // 0x00 0x0C.
  const int m = whole > INT16_MAX ? INT16_MAX : whole < INT16_MIN ? INT16_MIN : static_cast<int>(whole);
  // The hundredths as an int (clamped first), kept as its low 8 bits: a negative mean keeps the
  // instrument's odd encoding.
  double hundredths = std::isnan(mean) ? 0.0 : (static_cast<double>(mean) - m) * 100;
  if (hundredths > INT_MAX) hundredths = INT_MAX;
  if (hundredths < INT_MIN) hundredths = INT_MIN;
  const auto m16 = static_cast<uint16_t>(static_cast<int16_t>(m));
  frame[10] = static_cast<unsigned char>(m16 >> 8);
  frame[11] = static_cast<unsigned char>(m16 & 0xFF);
  // Mean 12.5 gives hundredths 50; mean -2.25 gives -25, stored as its low byte 231.
  frame[12] = static_cast<unsigned char>(static_cast<unsigned>(static_cast<int>(hundredths)) & 0xFF);
  frame[13] = received[0];
  frame[14] = received[1];
  frame[15] = received[2];
  frame[16] = 0;
}

void SetRz56QcLimits(Rz56QcState& qc) {
  for (auto& pair : qc.qcLimits) {
    pair[0] = 0.0f;
    // Every pair becomes offset 0 and bound 3000, so |value| ≤ 3000 passes; QC is disarmed and its
    // count reset.
    pair[1] = 3000.0f;
  }
  qc.qcArmed = 0;
  qc.qcReadingCount = 0;
}

namespace {
// pair[0] is added to the value and pair[1] bounds the magnitude; StrictlyInside differs only at
// the boundary.
bool Inside(const float pair[2], float v) { return std::fabs(static_cast<double>(v) + pair[0]) <= pair[1]; }
bool StrictlyInside(const float pair[2], float v) { return std::fabs(static_cast<double>(v) + pair[0]) < pair[1]; }
}  // namespace

Rz56QcVerdict CheckRz56QcReading(Rz56QcState& qc, const float ch[kRz56Channels], bool modeD) {
  if (qc.qcArmed == 0) {
    // The arming reading is not itself judged.
    if (StrictlyInside(qc.qcLimits[0], ch[0])) {
      qc.qcArmed = 1;
      qc.qcReadingCount = 0;
    }
    return Rz56QcVerdict::kGoOn;
  }
  // Readings 1 to 5 after arming are judged; the sixth returns kFailed unjudged, as does every
  // later one until the limits are set again.
  if (qc.qcReadingCount < 6) ++qc.qcReadingCount;
  if (qc.qcReadingCount >= 6) return Rz56QcVerdict::kFailed;
  const bool inside = Inside(qc.qcLimits[0], ch[0]) && Inside(qc.qcLimits[1], ch[1]) &&
                      Inside(qc.qcLimits[2], ch[2]) && Inside(qc.qcLimits[modeD ? 4 : 3], ch[3]);
  return inside ? Rz56QcVerdict::kPassed : Rz56QcVerdict::kGoOn;
}

void CompressRz56Core(const float in[kRz56Channels], bool compressed, float out[kRz56Channels]) {
  for (int k = 0; k < kRz56Channels; ++k) {
    const double v = in[k];
    // A signed square root: 9 gives 3, -9 gives -3; uncompressed values are copied as they are.
    out[k] = !compressed ? in[k] : static_cast<float>(v < 0 ? -std::sqrt(-v) : std::sqrt(v));
  }
}

void ConvertRz56Frame(float& ch1, float& ch2, float& ch3, float& ch4, float& current, int32_t& battery, int16_t& gain,
                      int32_t& tag) {
  ConvertRz56Frame(LinkState.frame, ch1, ch2, ch3, ch4, current, battery, gain, tag);
}

void ConvertRz56Frame(unsigned char* frame, float& ch1, float& ch2, float& ch3, float& ch4, float& current,
                      int32_t& battery, int16_t& gain, int32_t& tag) {
  Rz56Inputs in = FromBytes(frame);
  // Bytes 10 and 11 are the received current; it enters the ring first, so this frame's current is
  // already in the mean that normalizes it.
  const int16_t received = Signed16(frame + 10);
  AddRz56Current(Rz56Calibration, received);
  in.current = received;
  in.mean = Rz56Calibration.currentMean;
  for (int k = 0; k < kRz56Channels; ++k) in.nullOffset[k] = Rz56Calibration.nullOffset[k];
  const Rz56Values v = ConvertRz56Core(in);
  Rz56Calibration.normFactor = v.factor;
  ch1 = v.ch[0];
  ch2 = v.ch[1];
  ch3 = v.ch[2];
  ch4 = v.ch[3];
  current = received;
  // Battery, gain and tag are read before RewriteRz56Frame overwrites byte 12, so the rewrite has
  // to stay last.
  battery = frame[12];
  gain = frame[1];
  tag = frame[0];
  RewriteRz56Frame(frame, Rz56Calibration.currentMean);
}

void ConvertRz56Record(const unsigned char* record, float& ch1, float& ch2, float& ch3, float& ch4, float offset1,
                       float offset2, float offset3, float offset4, int32_t& tag) {
  Rz56Inputs in = FromBytes(record);
  in.stored = true;
  // A stored record carries the rewritten mean, whole part in bytes 10 and 11 and hundredths in
  // byte 12; e.g. 0x00 0x0C 50 gives 12.5. It serves as both mean and current, and the ring and
  // normFactor stay untouched.
  in.mean = Signed16(record + 10) + record[12] / 100.0;
  in.current = in.mean;
  in.nullOffset[0] = offset1;
  in.nullOffset[1] = offset2;
  in.nullOffset[2] = offset3;
  in.nullOffset[3] = offset4;
  const Rz56Values v = ConvertRz56Core(in);
  ch1 = v.ch[0];
  ch2 = v.ch[1];
  ch3 = v.ch[2];
  ch4 = v.ch[3];
  tag = record[0];
}

void SetQcLimits() { SetRz56QcLimits(Rz56Calibration); }

int32_t CheckQcReading(float ch1, float ch2, float ch3, float ch4, int32_t modeD) {
  const float ch[kRz56Channels] = {ch1, ch2, ch3, ch4};
  // Only modeD 1 selects the mode D limit; the verdict's enum value is returned as the int.
  return static_cast<int32_t>(CheckRz56QcReading(Rz56Calibration, ch, modeD == 1));
}

void Rz56ValuesToRows(float value1, float value2, float value3, float value4, int32_t rows[kRz56Channels]) {
  const float values[kRz56Channels] = {value1, value2, value3, value4};
  // All four channels use scale 1's maximum and pixel ratio.
  for (int k = 0; k < kRz56Channels; ++k) rows[k] = ValueToRow(SurveySettings.scale1Max, values[k], PlotState.pxPerUnit0);
}

void CompressRz56Values(float value1, float value2, float value3, float value4, float& out1, float& out2,
                        float& out3, float& out4) {
  const float in[kRz56Channels] = {value1, value2, value3, value4};
  float out[kRz56Channels];
  // Compression applies only when rz56ScaleMode is exactly 1.
  CompressRz56Core(in, SurveySettings.rz56ScaleMode == 1, out);
  out1 = out[0];
  out2 = out[1];
  out3 = out[2];
  out4 = out[3];
}

}  // namespace desktop
