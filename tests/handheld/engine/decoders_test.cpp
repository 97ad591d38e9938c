// Frame decoders: the worked cases per model as tables, live against record decoding, and hostile
// bytes and settings.
#include "handheld/engine/decoders.h"

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine_test_support.h"

namespace handheld {
namespace {

// Taken from TraceSetData so the arrays below have the same size as TraceSet.traceValid and
// TraceSet.traceValue; the memcpy calls copy by sizeof and rely on that match.
constexpr int kChannels = TraceSetData::kChannels;
// NaN in an expected table means the channel must come out invalid. ExpectChannels tests for it
// with isnan, because NaN never compares equal to a decoded value.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();  // channel not valid

// Sentinels that show an output the decoder must leave untouched.
constexpr char kUntouchedChar = '?';
// MeterDecoded starts each of these outputs at its sentinel. A case that expects the sentinel back
// is asserting that the decoder did not write that output for that model.
constexpr int16_t kUntouchedRange = -1;
constexpr int32_t kUntouchedKind = -7;
constexpr uint16_t kUntouchedRange2 = 7777;
constexpr int32_t kUntouchedBattery = -5;

// The tolerance is relative (1e-5) plus an absolute 1e-7, so an expected 0 still has some margin.
// For example, expected 28.8 allows 2.881e-4 either way.
void ExpectClose(float actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-5 * std::fabs(expected) + 1e-7) << what;
}

// TearDown clears the engine globals and the plat test layer. The build, settings, LinkState and
// TraceSet that one test sets up therefore do not carry into the next.
class DecodersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetEngineState();
    plat::test::Reset();
  }
};

// The eight channels as a decoder left them, first filled with stale values.
struct DecodedChannels {
  int32_t valid[kChannels];
  float values[kChannels];

  // Every channel starts valid with 99. A decoder that forgets to clear or rewrite a channel then
  // fails ExpectChannels instead of passing on zeros left behind.
  DecodedChannels() {
    for (int i = 0; i < kChannels; ++i) {
      valid[i] = 1;
      values[i] = 99.0f;
    }
  }
  // Live decoders write into TraceSet, so their results are copied out here. Record decoders write
  // straight into valid and values, and this copy is not used for them.
  void FromTraceSet() {
    std::memcpy(valid, TraceSet.traceValid, sizeof valid);
    std::memcpy(values, TraceSet.traceValue, sizeof values);
  }
};

// Puts the bytes into LinkState.frame (NUL-padded), with TraceSet full of stale values.
void SetLiveFrame(const std::string& bytes) {
  // The whole buffer is zeroed first, so bytes past a short frame read as NUL and not as the
  // previous case's frame.
  std::memset(LinkState.frame, 0, sizeof LinkState.frame);
  // The copy is capped at the buffer size.
  std::memcpy(LinkState.frame, bytes.data(), std::min(bytes.size(), sizeof LinkState.frame));
  LinkState.frameLength = static_cast<int32_t>(bytes.size());
  // TraceSet gets the same stale 1/99 fill as DecodedChannels, so live and record paths are
  // checked against the same starting state.
  DecodedChannels stale;
  std::memcpy(TraceSet.traceValid, stale.valid, sizeof stale.valid);
  std::memcpy(TraceSet.traceValue, stale.values, sizeof stale.values);
}

// A stored reading record: the frame padded to its bytes, a blank, a tick, a line feed.
std::string StoredRecord(const std::string& bytes, int frameBytes, char pad) {
  // substr followed by resize cuts a longer frame to frameBytes, or pads a shorter one with pad.
  // The tail appended afterwards is 12 characters: seven blanks, four digits and a line feed.
  std::string record = bytes.substr(0, static_cast<size_t>(frameBytes));
  record.resize(static_cast<size_t>(frameBytes), pad);
  return record + "       1234\n";
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// ---- Meter frames ----------------------------------------------------------------------------

struct MeterDecoded : DecodedChannels {
  // Nonzero starting values, so a decoder result of exactly 0 can be told apart from an untouched
  // output.
  float value1 = 123.0f, value2 = 456.0f;
  char dipole = kUntouchedChar, marker = kUntouchedChar;
  int16_t range = kUntouchedRange;
  int32_t frameKind = kUntouchedKind;
  uint16_t range2 = kUntouchedRange2;
  int32_t battery = kUntouchedBattery;
};

// The frame is 'T', the status byte, then two fields of exactly five bytes. std::string(field, 5)
// keeps embedded NULs, which the all-NUL field case needs, and it always gives a 12-byte frame.
std::string MeterBytes(unsigned char status, const char* field1, const char* field2) {
  std::string f = "T";
  f += static_cast<char>(status);
  f += std::string(field1, 5);
  f += std::string(field2, 5);
  return f;
}

// Order matters here: the frame and the stale TraceSet are set first, the decoder fills the
// out-parameters, and the channels are read back from TraceSet.
MeterDecoded LiveMeter(const std::string& bytes) {
  SetLiveFrame(bytes);
  MeterDecoded d;
  DecodeMeterFrame(d.value1, d.value2, d.dipole, d.range, d.marker, d.frameKind, d.range2,
                   d.battery);
  d.FromTraceSet();
  return d;
}

// A short frame (ZOL12) is blank-padded in its record, as the reading handler stores it.
MeterDecoded RecordMeter(const std::string& bytes) {
  // The pad is a blank, and the record decoder has no range2 or battery output. Those two fields
  // keep their sentinels on this path.
  std::string record = StoredRecord(bytes, kMeterRecordBytes, ' ');
  MeterDecoded d;
  DecodeMeterRecord(Bytes(record), d.valid, d.values, d.value1, d.value2, d.dipole, d.range,
                    d.marker, d.frameKind);
  return d;
}

// One row per decode: the frame inputs, then the settings and switches that SetMeterSettings
// applies, then every output the live decoder is expected to produce.
struct MeterCase {
  const char* name;
  int32_t model;
  unsigned char status;
  const char* field1;
  const char* field2;
  // Settings and switches.
  int32_t surveyMode, component, rz12Type, rz27Scale10;
  // Expected outputs.
  char dipole, marker;
  int16_t range;
  uint16_t range2;
  int32_t frameKind, battery;
  double value1, value2;
  float channels[kChannels];
};

// Short name so the channel columns of the tables stay readable.
constexpr float N = kNone;
// Neighbouring rows mostly change one input, so each row isolates an effect. "rz12 manual" sets
// only surveyMode to 2, and only the marker turns from M to N. "rz12 short" sets only rz12Type,
// and value2 goes from -1.25 to -1.25/3.35. "rz27 conductivity scale 10" sets only rz27Scale10,
// and the range and value go from 1000 to 10000.
const MeterCase kMeterCases[] = {
    // RZ12: status 0x74 is marker, vertical, gain bit, range code 4.
    {"rz12 standard", kModelRz12, 0x74, " -200", "00500", 0, 0, 0, 0,
     'V', 'M', 100, kUntouchedRange2, kUntouchedKind, 0, 5.0, -1.25, {5.0f, N, -1.25f, N, N, N, N, N}},
    {"rz12 manual", kModelRz12, 0x74, " -200", "00500", 2, 0, 0, 0,
     'V', 'N', 100, kUntouchedRange2, kUntouchedKind, 0, 5.0, -1.25, {5.0f, N, -1.25f, N, N, N, N, N}},
    {"rz12 short", kModelRz12, 0x74, " -200", "00500", 0, 0, 1, 0, 'V', 'M', 100, kUntouchedRange2,
     kUntouchedKind, 0, 5.0, -1.25 / 3.35, {5.0f, N, float(-1.25 / 3.35), N, N, N, N, N}},
    {"rz12 bit 7 only", kModelRz12, 0x80, " -200", "00500", 0, 0, 0, 0,
     'H', 'N', 1000, kUntouchedRange2, kUntouchedKind, 0, 50.0, -1.25, {N, 50.0f, N, -1.25f, N, N, N, N}},
    {"rz12 bit 7 and marker", kModelRz12, 0xC0, " -200", "00500", 0, 0, 0, 0,
     'H', 'M', 1000, kUntouchedRange2, kUntouchedKind, 0, 50.0, -1.25, {N, 50.0f, N, -1.25f, N, N, N, N}},
    {"rz12 battery", kModelRz12, 0x75, " -200", "00500", 0, 0, 1, 0,
     'V', 'M', 1000, kUntouchedRange2, kUntouchedKind, 1, 0.5, -1.25, {0.5f, N, -1.25f, N, N, N, N, N}},
    {"rz12 inphase only", kModelRz12, 0x74, " -200", "00500", 0, 1, 0, 0,
     'V', 'M', 100, kUntouchedRange2, kUntouchedKind, 0, -200.0, 1.25, {N, N, 1.25f, N, N, N, N, N}},
    {"rz12 inphase only short", kModelRz12, 0x54, " -200", "00500", 0, 1, 1, 0, 'H', 'M', 100,
     kUntouchedRange2, kUntouchedKind, 0, -200.0, 1.25 / 3.35, {N, N, N, float(1.25 / 3.35), N, N, N, N}},
    // RZ27B: field 1 is the inphase, field 2 the conductivity; both factors divided by the gain.
    {"rz27b gain 8", kModelRz27B, 0x5C, "-1000", "00800", 0, 0, 0, 0,
     'H', 'M', 100, 100, kUntouchedKind, 0, -10.0, 0.36, {N, -10.0f, N, 0.36f, N, N, N, N}},
    {"rz27b range 3", kModelRz27B, 0x23, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 1000, 1000, kUntouchedKind, 1, -800.0, 28.8, {-800.0f, N, 28.8f, N, N, N, N, N}},
    {"rz27b range 5", kModelRz27B, 0x05, "-1000", "00800", 0, 0, 0, 0,
     'H', 'N', 1000, 100, kUntouchedKind, 1, -800.0, 2.88, {N, -800.0f, N, 2.88f, N, N, N, N}},
    // RZ27-DD: both dipoles per frame, inphase and conductivity frames alternating.
    {"rz27dd inphase", kModelRz27Dd, 0x23, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 1000, kUntouchedRange2, 1, 1, 28.8, -23.04, {N, N, 28.8f, -23.04f, N, N, N, N}},
    {"rz27dd conductivity gain 8", kModelRz27Dd, 0x34, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 100, kUntouchedRange2, 2, 0, 12.5, -10.0, {12.5f, -10.0f, N, N, N, N, N, N}},
    // RZ27: one quantity in field 1.
    {"rz27 conductivity", kModelRz27, 0x07, "-1000", "00800", 0, 0, 0, 0,
     'H', 'N', 1000, kUntouchedRange2, 2, 1, 1000.0, 0.0, {N, 1000.0f, N, N, N, N, N, N}},
    {"rz27 inphase", kModelRz27, 0x20, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 100, kUntouchedRange2, 1, 0, 0.0, 2.88, {N, N, 2.88f, N, N, N, N, N}},
    {"rz27 inphase gain 8", kModelRz27, 0x30, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 100, kUntouchedRange2, 1, 0, 0.0, 0.36, {N, N, 0.36f, N, N, N, N, N}},
    {"rz27 conductivity scale 10", kModelRz27, 0x07, "-1000", "00800", 0, 0, 0, 1,
     'H', 'N', 10000, kUntouchedRange2, 2, 1, 10000.0, 0.0, {N, 10000.0f, N, N, N, N, N, N}},
    {"rz27 inphase scale 10", kModelRz27, 0x20, "-1000", "00800", 0, 0, 0, 1,
     'V', 'N', 1000, kUntouchedRange2, 1, 0, 0.0, 28.8, {N, N, 28.8f, N, N, N, N, N}},
    {"rz27 gain 8 scale 10", kModelRz27, 0x14, "-1000", "00800", 0, 0, 0, 1,
     'H', 'N', 1000, kUntouchedRange2, 2, 0, 125.0, 0.0, {N, 125.0f, N, N, N, N, N, N}},
    // RZ45: dipole and coil separation pick the channel; value2 is the separation.
    {"rz45 H-40m", kModelRz45, 0x38, "-1000", "00800", 0, 0, 0, 0,
     'H', 'N', 3, kUntouchedRange2, kUntouchedKind, 0, 0.75, 40.0, {N, N, N, N, N, 0.75f, N, N}},
    {"rz45 H-10m", kModelRz45, 0x30, "-1000", "00800", 0, 0, 0, 0,
     'H', 'N', 3, kUntouchedRange2, kUntouchedKind, 0, 0.75, 10.0, {N, N, N, 0.75f, N, N, N, N}},
    {"rz45 H-20m", kModelRz45, 0x28, "-1000", "00800", 0, 0, 0, 0,
     'H', 'N', 3, kUntouchedRange2, kUntouchedKind, 0, 0.75, 20.0, {N, N, N, N, 0.75f, N, N, N}},
    {"rz45 V-10m", kModelRz45, 0x10, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 3, kUntouchedRange2, kUntouchedKind, 0, 0.75, 10.0, {0.75f, N, N, N, N, N, N, N}},
    {"rz45 V-20m", kModelRz45, 0x00, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 3, kUntouchedRange2, kUntouchedKind, 0, 0.75, 20.0, {N, 0.75f, N, N, N, N, N, N}},
    {"rz45 V-40m range 5", kModelRz45, 0xDD, "-1000", "00800", 0, 0, 0, 0,
     'V', 'M', 300, kUntouchedRange2, kUntouchedKind, 1, 75.0, 40.0, {N, N, 75.0f, N, N, N, N, N}},
    {"rz45 range 6 after bit 3", kModelRz45, 0x0E, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 1000, kUntouchedRange2, kUntouchedKind, 0, 250.0, 20.0, {N, 250.0f, N, N, N, N, N, N}},
    // RZ89: channels 0 and 2 whatever the dipole.
    {"rz89 range 6", kModelRz89, 0x26, "-1000", "00800", 0, 0, 0, 0,
     'V', 'N', 1000, kUntouchedRange2, kUntouchedKind, 0, 25000.0, -200.0, {25000.0f, N, -200.0f, N, N, N, N, N}},
    {"rz89 range 4", kModelRz89, 0x44, "-1000", "00800", 0, 0, 0, 0,
     'H', 'M', 100, kUntouchedRange2, kUntouchedKind, 0, 2500.0, -200.0, {2500.0f, N, -200.0f, N, N, N, N, N}},
    {"rz89 any other range", kModelRz89, 0x03, "-1000", "00800", 0, 0, 0, 0,
     'H', 'N', 10, kUntouchedRange2, kUntouchedKind, 1, 250.0, -200.0, {250.0f, N, -200.0f, N, N, N, N, N}},
};

// Applies the row's model and rz27Scale10 through test::UseBuild, then the three survey settings
// the meter decoders read.
void SetMeterSettings(const MeterCase& c) {
  BuildSwitches s;
  s.modelIndex = c.model;
  s.rz27Scale10 = c.rz27Scale10;
  test::UseBuild(s);
  SurveySettings.surveyMode = c.surveyMode;
  SurveySettings.component = c.component;
  SurveySettings.rz12Type = c.rz12Type;
}

// For an invalid channel, both valid 0 and a value of exactly 0 are required, so the stale 99 must
// have been overwritten. A valid channel needs valid 1 and a value within ExpectClose's tolerance.
void ExpectChannels(const DecodedChannels& d, const float* expected, const std::string& what) {
  for (int i = 0; i < kChannels; ++i) {
    std::string at = what + " channel " + std::to_string(i);
    if (std::isnan(expected[i])) {
      EXPECT_EQ(d.valid[i], 0) << at;
      EXPECT_EQ(d.values[i], 0.0f) << at;
    } else {
      EXPECT_EQ(d.valid[i], 1) << at;
      ExpectClose(d.values[i], expected[i], at);
    }
  }
}

// Each assertion is tagged with the row's name, so a failure points at the table row.
TEST_F(DecodersTest, MeterFramesDecodeByModel) {
  for (const MeterCase& c : kMeterCases) {
    SetMeterSettings(c);
    MeterDecoded d = LiveMeter(MeterBytes(c.status, c.field1, c.field2));
    EXPECT_EQ(d.dipole, c.dipole) << c.name;
    EXPECT_EQ(d.marker, c.marker) << c.name;
    EXPECT_EQ(d.range, c.range) << c.name;
    EXPECT_EQ(d.range2, c.range2) << c.name;
    EXPECT_EQ(d.frameKind, c.frameKind) << c.name;
    EXPECT_EQ(d.battery, c.battery) << c.name;
    ExpectClose(d.value1, c.value1, std::string(c.name) + " value1");
    ExpectClose(d.value2, c.value2, std::string(c.name) + " value2");
    ExpectChannels(d, c.channels, c.name);
  }
}

// RZ12 arithmetic in float: the factors are float constants and a product is stored as a float
// before the Short division, so these fields read one float step from the double computation
// (after //), exactly.
TEST_F(DecodersTest, Rz12ComputesInFloat) {
  // The comparisons are exact float equality on purpose. Each comment after // is the double
  // result, which differs by one float step; for example, 24.9949989f is expected where double
  // arithmetic gives 24.9950008.
  const struct {
    int32_t component, rz12Type;
    const char* field;  // both fields; status 0x22 is vertical, range 10
    float value1, value2;
  } cases[] = {
      {0, 0, "-9998", 24.9949989f, 24.9949989f},  // 24.9950008, 24.9950008
      {0, 1, "-9994", 24.9849987f, 7.45820856f},  // 24.9850006, 7.45820904
      {1, 0, "-9998", -9998.0f, 6.24874973f},     // 6.24875021
      {1, 1, "-9994", -9994.0f, 1.86455214f},     // 1.86455226
  };
  test::UseBuild(kModelRz12);
  for (const auto& c : cases) {
    SurveySettings.component = c.component;
    SurveySettings.rz12Type = c.rz12Type;
    const std::string what = std::string(c.field) + " component " + std::to_string(c.component) + " type " +
                             std::to_string(c.rz12Type);
    // The same text goes into both fields, so value1 and value2 show the two products for one
    // count.
    const MeterDecoded d = LiveMeter(MeterBytes(0x22, c.field, c.field));
    EXPECT_EQ(d.value1, c.value1) << what;
    EXPECT_EQ(d.value2, c.value2) << what;
  }
}

// A ZOL12 frame is 8 characters, shorter than the 12-byte meter frames. Only value1 and value2,
// the dipole, the marker, the range and the channels are written. frameKind, range2 and battery
// must keep their sentinels.
TEST_F(DecodersTest, Zol12FrameGivesThicknessAndInphase) {
  test::UseBuild(kModelZol12, 1);
  MeterDecoded d = LiveMeter("T123I045");
  ExpectClose(d.value1, 1.23, "thickness");
  EXPECT_EQ(d.value2, 45.0f);
  EXPECT_EQ(d.dipole, 'V');
  EXPECT_EQ(d.marker, 'N');
  EXPECT_EQ(d.range, 100);
  EXPECT_EQ(d.frameKind, kUntouchedKind);
  EXPECT_EQ(d.range2, kUntouchedRange2);
  EXPECT_EQ(d.battery, kUntouchedBattery);
  const float want[kChannels] = {1.23f, N, 45.0f, N, N, N, N, N};
  ExpectChannels(d, want, "zol12");
}

// Fields are read as decimal numbers only; whatever else they hold reads 0.
TEST_F(DecodersTest, MeterFieldsThatAreNoNumberReadZero) {
  // Where a field parses, value1 is the number times -0.025. For example, "+0040" gives -1.0, "1e3
  // " gives 1000 and so -25, and "12.5x" gives -0.3125, so trailing junk after a leading number is
  // ignored. inf, nan, hex, dashes, NULs, control bytes and values past float range ("9e99 ",
  // "-9e38") must all give 0.
  const struct {
    const char* field;
    double value1;  // RZ12, status 0x74: field x -0.025
  } cases[] = {
      {" -200", 5.0},  {"+0040", -1.0}, {"1e3  ", -25.0}, {"12.5x", -0.3125},
      {"inf  ", 0.0},  {"nan  ", 0.0},  {"0x1A ", 0.0},   {"-----", 0.0},
      {"  abc", 0.0},  {"9e99 ", 0.0},  {"\0\0\0\0\0", 0.0}, {"-9e38", 0.0},
      {"\xff\x80\x0a\x0d ", 0.0},
  };
  test::UseBuild(kModelRz12);
  for (const auto& c : cases) {
    MeterDecoded d = LiveMeter(MeterBytes(0x74, c.field, "00000"));
    ExpectClose(d.value1, c.value1, std::string("field \"") + c.field + "\"");
    // Status 0x74 puts the reading on channel 0 (see the rz12 rows of kMeterCases). The decoder
    // must not store an infinity or NaN there even for the rejected fields.
    EXPECT_TRUE(std::isfinite(d.values[0]));
  }
  // A field that fits a float but whose product does not reads 0 as well.
  test::UseBuild(kModelRz89);
  // Both value1 and channel 0 must be exactly 0. An overflowed product may neither surface as
  // infinity nor be left as the stale 99.
  MeterDecoded d = LiveMeter(MeterBytes(0x00, "3e38 ", "00000"));
  EXPECT_EQ(d.value1, 0.0f);
  EXPECT_EQ(d.values[0], 0.0f);
}

// The model index is overwritten after UseBuild, so BuildConfig holds a value that no meter branch
// takes. This includes RZ27-MK2, which has its own decoder, and the extremes of int32_t.
TEST_F(DecodersTest, MeterFrameOfAnotherModelOnlyClears) {
  for (int32_t model : {int32_t{kModelRz27Mk2}, -1, survey::kModelLast + 1, INT_MAX, INT_MIN}) {
    test::UseBuild(kModelRz12);
    BuildConfig.modelIndex = model;
    // Only value1, value2 and the channels may change (to 0 and invalid). Dipole, marker, range
    // and battery must keep their sentinels.
    MeterDecoded d = LiveMeter(MeterBytes(0x74, " -200", "00500"));
    EXPECT_EQ(d.value1, 0.0f) << model;
    EXPECT_EQ(d.value2, 0.0f) << model;
    EXPECT_EQ(d.dipole, kUntouchedChar) << model;
    EXPECT_EQ(d.marker, kUntouchedChar) << model;
    EXPECT_EQ(d.range, kUntouchedRange) << model;
    EXPECT_EQ(d.battery, kUntouchedBattery) << model;
    const float none[kChannels] = {N, N, N, N, N, N, N, N};
    ExpectChannels(d, none, "model " + std::to_string(model));
  }
}

// A stored RZ12 battery frame has no battery flag: it decodes as a reading.
TEST_F(DecodersTest, MeterRecordTakesTheReadingPathForBatteryFrames) {
  // The live "rz12 battery" row with the same status and rz12Type gives the same value1, 0.5, and
  // range 1000. The record path simply has no battery output.
  test::UseBuild(kModelRz12);
  SurveySettings.rz12Type = 1;
  MeterDecoded d = RecordMeter(MeterBytes(0x75, " -200", "00500"));
  ExpectClose(d.value1, 0.5, "value1");
  ExpectClose(d.value2, -1.25 / 3.35, "value2");
  const float want[kChannels] = {0.5f, N, float(-1.25 / 3.35), N, N, N, N, N};
  ExpectChannels(d, want, "record");
  EXPECT_EQ(d.range, 1000);
}

// ---- RZ27-MK2 frames -------------------------------------------------------------------------

struct Mk2Decoded : DecodedChannels {
  // Distinct nonzero starting values, so an output left unwritten, or two outputs swapped, is
  // visible.
  float cond1m = 1, inph1m = 2, cond05m = 3, inph05m = 4, temp1 = 5, temp2 = 6;
  int32_t raw[6] = {-1, -1, -1, -1, -1, -1};  // cond1m, inph1m, cond05m, inph05m, temp1, temp2
  char dipole = kUntouchedChar, marker = kUntouchedChar;
};

// Note the argument order: each count's raw output follows its value output, and the two
// temperatures come after the four counts.
Mk2Decoded LiveMk2(const std::string& bytes) {
  SetLiveFrame(bytes);
  Mk2Decoded d;
  DecodeRz27Mk2Frame(d.cond1m, d.inph1m, d.cond05m, d.inph05m, d.raw[0], d.raw[1], d.raw[2],
                     d.raw[3], d.temp1, d.temp2, d.raw[4], d.raw[5], d.dipole, d.marker);
  d.FromTraceSet();
  return d;
}

// Unlike the live decoder, which reads SurveySettings.mk2Offset, the record decoder takes the six
// offsets as arguments. The random test passes the same array to both paths.
Mk2Decoded RecordMk2(const std::string& bytes, const float* o) {
  std::string record = StoredRecord(bytes, kRz27Mk2RecordBytes, '\0');
  Mk2Decoded d;
  DecodeRz27Mk2Record(Bytes(record), d.valid, d.values, d.dipole, d.marker, o[0], o[1], o[2],
                      o[3], o[4], o[5]);
  return d;
}

// 'T', the status byte, six 16-bit counts written high byte first, then two 0xFF bytes: 16 bytes,
// the same length as the worked frame. For example, 0x8100 becomes the bytes 0x81 0x00.
std::string Mk2Bytes(unsigned char status, int c23, int c45, int c67, int c89, int t1, int t2) {
  std::string f = "T";
  f += static_cast<char>(status);
  for (int c : {c23, c45, c67, c89, t1, t2}) {
    f += static_cast<char>(c >> 8);
    f += static_cast<char>(c & 0xFF);
  }
  f += "\xff\xff";
  return f;
}

struct Mk2Case {
  const char* name;
  std::string frame;
  float offsets[6];
  int32_t diagnostics;
  char dipole, marker;
  float channels[kChannels];
};

TEST_F(DecodersTest, Rz27Mk2FramesDecode) {
  // 54 06 81 00 81 00 82 00 82 00 00 FA 01 00 FF FF: the worked frame, vertical, no marker.
  const std::string worked("\x54\x06\x81\x00\x81\x00\x82\x00\x82\x00\x00\xFA\x01\x00\xFF\xFF", 16);
  // The offset rows show how offsets reach the channels. Vertically, o[0] and o[1] are added to
  // channels 0 and 4, and o[2] and o[3] are subtracted from 2 and 6; "offsets O1 and O3" gives
  // 20+2=22 and 0.57638-1=-0.42362. The horizontal row adds o[0] and o[1] on channels 1 and 5 and
  // subtracts o[4] and o[5] on 3 and 7.
  const Mk2Case cases[] = {
      {"worked frame", worked, {0, 0, 0, 0, 0, 0}, 0, 'V', 'N',
       {20.0f, N, 0.57638f, N, 10.0f, N, 0.0720475f, N}},
      {"offsets O1 and O3", worked, {2, 0, 1, 0, 0, 0}, 0, 'V', 'N',
       {22.0f, N, -0.42362f, N, 10.0f, N, 0.0720475f, N}},
      {"vertical offsets", worked, {1, 2, 3, 4, 5, 6}, 0, 'V', 'N',
       {21.0f, N, float(0.57638 - 3), N, 12.0f, N, float(0.0720475 - 4), N}},
      {"diagnostics", worked, {0, 0, 1, 1, 0, 0}, 1, 'V', 'N', {20.0f, N, 19.0f, N, 10.0f, N, 9.0f, N}},
      {"external marker, horizontal", Mk2Bytes(18, 0x8100, 0x8100, 0x8200, 0x8200, 0, 0),
       {1, 2, 3, 4, 5, 6}, 0, 'H', 'M',
       {N, 21.0f, N, float(0.57638 - 5), N, 12.0f, N, float(0.0720475 - 6)}},
      {"count 0x8000 and count 0", Mk2Bytes(2, 0, 0xFFFF, 0x8000, 0x0A0A, 0, 0), {0, 0, 0, 0, 0, 0}, 0,
       'H', 'N', {N, 0.0f, N, float(((0x0A0A * 5) / 1024.0 - 160) * 8 * 0.028819), N, -1280.0f, N,
                  float(((0xFFFF * 5) / 1024.0 - 160) * 8 * 0.00720475)}},
      {"soft key held, vertical", Mk2Bytes(6 + 8, 0x8000, 0x8000, 0x8000, 0x8000, 0, 0),
       {0, 0, 0, 0, 0, 0}, 0, 'V', 'M', {0.0f, N, 0.0f, N, 0.0f, N, 0.0f, N}},
      {"both markers, vertical", Mk2Bytes(6 + 24, 0x8000, 0x8000, 0x8000, 0x8000, 0, 0),
       {0, 0, 0, 0, 0, 0}, 0, 'V', 'M', {0.0f, N, 0.0f, N, 0.0f, N, 0.0f, N}},
      {"both markers, horizontal", Mk2Bytes(2 + 24, 0x8000, 0x8000, 0x8000, 0x8000, 0, 0),
       {0, 0, 0, 0, 0, 0}, 0, 'H', 'M', {N, 0.0f, N, 0.0f, N, 0.0f, N, 0.0f}},
      // Any other status: the marker bits taken off, 4 or more reads vertical.
      {"stray bit 5", Mk2Bytes(0x22, 0x8000, 0x8000, 0x8000, 0x8000, 0, 0),
       {0, 0, 0, 0, 0, 0}, 0, 'V', 'M', {0.0f, N, 0.0f, N, 0.0f, N, 0.0f, N}},
  };
  // Each row builds its own build switches so rz27Mk2Diagnostics resets between rows, then copies
  // the row's offsets into the settings the live decoder reads.
  for (const Mk2Case& c : cases) {
    BuildSwitches s;
    s.modelIndex = kModelRz27Mk2;
    s.rz27Mk2Diagnostics = c.diagnostics;
    test::UseBuild(s);
    std::memcpy(SurveySettings.mk2Offset, c.offsets, sizeof c.offsets);
    Mk2Decoded d = LiveMk2(c.frame);
    EXPECT_EQ(d.dipole, c.dipole) << c.name;
    EXPECT_EQ(d.marker, c.marker) << c.name;
    ExpectChannels(d, c.channels, c.name);
    // Channels interleave the dipoles: vertical outputs sit on even channels and horizontal on odd
    // ones. The four scalar outputs must equal the channels at base, base+2, base+4 and base+6.
    int base = c.dipole == 'V' ? 0 : 1;
    EXPECT_EQ(d.cond1m, d.values[base]) << c.name;
    EXPECT_EQ(d.inph1m, d.values[base + 2]) << c.name;
    EXPECT_EQ(d.cond05m, d.values[base + 4]) << c.name;
    EXPECT_EQ(d.inph05m, d.values[base + 6]) << c.name;
  }
}

// The worked frame's counts are 0x8100, 0x8100, 0x8200, 0x8200. The asserts show the 1 m raw
// counts taken from the 0x8200 pair and the 0.5 m counts from the 0x8100 pair. The last two counts
// before the 0xFF bytes are the raw temperatures.
TEST_F(DecodersTest, Rz27Mk2LiveFrameGivesRawCountsAndTemperatures) {
  test::UseBuild(kModelRz27Mk2);
  Mk2Decoded d = LiveMk2(std::string("\x54\x06\x81\x00\x81\x00\x82\x00\x82\x00\x00\xFA\x01\x00\xFF\xFF", 16));
  EXPECT_EQ(d.raw[0], 0x8200);
  EXPECT_EQ(d.raw[1], 0x8200);
  EXPECT_EQ(d.raw[2], 0x8100);
  EXPECT_EQ(d.raw[3], 0x8100);
  EXPECT_EQ(d.raw[4], 0x00FA);
  EXPECT_EQ(d.raw[5], 0x0100);
  ExpectClose(d.temp1, 30.4376, "temp1");
  ExpectClose(d.temp2, 32.3681, "temp2");
}

// ---- Live against record, and hostile input --------------------------------------------------

void ExpectSameMeter(const MeterDecoded& live, const MeterDecoded& record, const std::string& what) {
  EXPECT_EQ(live.value1, record.value1) << what;
  EXPECT_EQ(live.value2, record.value2) << what;
  EXPECT_EQ(live.dipole, record.dipole) << what;
  EXPECT_EQ(live.marker, record.marker) << what;
  EXPECT_EQ(live.range, record.range) << what;
  EXPECT_EQ(live.frameKind, record.frameKind) << what;
  for (int i = 0; i < kChannels; ++i) {
    EXPECT_EQ(live.valid[i], record.valid[i]) << what << " channel " << i;
    EXPECT_EQ(live.values[i], record.values[i]) << what << " channel " << i;
  }
}

void ExpectFinite(const float* values, int n, const std::string& what) {
  for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(values[i])) << what << " #" << i;
}

// Random frames, mostly well formed, some pure noise, under settings in and out of range.
std::string RandomMeterFrame(std::mt19937& rng, int32_t model) {
  // One frame in four is pure noise across the full record length. Otherwise ZOL12 gets its
  // 8-character text frame, and other models get 'T', a random status byte and two fields printed
  // with %+05d: -4999 prints as "-4999" and 37 as "+0037". Exactly the 10 field characters are
  // copied, not snprintf's NUL.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string f(kMeterRecordBytes, ' ');
  if (rng() % 4 == 0) {
    for (char& c : f) c = static_cast<char>(byte(rng));
    return f;
  }
  char text[32];
  if (model == kModelZol12) {
    std::snprintf(text, sizeof text, "T%03dI%03d", int(rng() % 1000), int(rng() % 1000));
    return std::string(text, 8);
  }
  f[0] = 'T';
  f[1] = static_cast<char>(byte(rng));
  std::snprintf(text, sizeof text, "%+05d%+05d", int(rng() % 10000) - 5000, int(rng() % 10000) - 5000);
  std::memcpy(&f[2], text, 10);
  return f;
}

// A fixed seed keeps the 300 cases per model repeatable. rz27Scale10 can be 2, and about one draw
// in three puts component or rz12Type at -1, 3 or an int32_t extreme.
TEST_F(DecodersTest, MeterRecordsDecodeLikeTheLiveFrame) {
  std::mt19937 rng(20240611);
  const int32_t odd[] = {-1, 3, INT_MIN, INT_MAX};
  for (int32_t model = kModelRz12; model <= kModelZol12; ++model) {
    for (int i = 0; i < 300; ++i) {
      BuildSwitches s;
      s.modelIndex = model;
      s.rz27Scale10 = static_cast<int32_t>(rng() % 3);
      test::UseBuild(s);
      SurveySettings.surveyMode = static_cast<int32_t>(rng() % 4);
      SurveySettings.component = rng() % 3 ? static_cast<int32_t>(rng() % 2) : odd[rng() % 4];
      SurveySettings.rz12Type = rng() % 3 ? static_cast<int32_t>(rng() % 2) : odd[rng() % 4];
      std::string frame = RandomMeterFrame(rng, model);
      // Battery frames are the one place where a record decodes differently by design.
      bool batteryDiffers = model == kModelRz12 && (frame[1] & 1) &&
                            (SurveySettings.component != 0 || SurveySettings.rz12Type == 1);
      MeterDecoded live = LiveMeter(frame);
      MeterDecoded record = RecordMeter(frame);
      std::string what = "model " + std::to_string(model) + " case " + std::to_string(i);
      if (!batteryDiffers) ExpectSameMeter(live, record, what);
      ExpectFinite(live.values, kChannels, what);
      ExpectFinite(record.values, kChannels, what);
      EXPECT_TRUE(std::isfinite(live.value1) && std::isfinite(live.value2)) << what;
    }
  }
}

TEST_F(DecodersTest, Rz27Mk2RecordsDecodeLikeTheLiveFrame) {
  std::mt19937 rng(977);
  // One offset in five is NaN, infinity, ±FLT_MAX or 0.5. The others lie from -10.0 to 9.9 in
  // steps of 0.1. Every 50th case runs under an RZ12 build.
  const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -FLT_MAX, FLT_MAX, 0.5f};
  for (int i = 0; i < 400; ++i) {
    BuildSwitches s;
    s.modelIndex = i % 50 == 0 ? kModelRz12 : kModelRz27Mk2;  // called whatever the build
    s.rz27Mk2Diagnostics = static_cast<int32_t>(rng() % 3);
    test::UseBuild(s);
    std::string frame(16, '\0');
    for (char& c : frame) c = static_cast<char>(rng() % 256);
    float offsets[6];
    for (float& o : offsets) {
      o = rng() % 5 == 0 ? hostile[rng() % 5] : static_cast<float>(int(rng() % 200) - 100) / 10.0f;
    }
    std::memcpy(SurveySettings.mk2Offset, offsets, sizeof offsets);
    // Live and record must agree exactly on every channel even with hostile offsets. The live
    // channels and all six scalar outputs must also stay finite.
    Mk2Decoded live = LiveMk2(frame);
    Mk2Decoded record = RecordMk2(frame, offsets);
    std::string what = "case " + std::to_string(i);
    EXPECT_EQ(live.dipole, record.dipole) << what;
    EXPECT_EQ(live.marker, record.marker) << what;
    for (int c = 0; c < kChannels; ++c) {
      EXPECT_EQ(live.valid[c], record.valid[c]) << what << " channel " << c;
      EXPECT_EQ(live.values[c], record.values[c]) << what << " channel " << c;
    }
    ExpectFinite(live.values, kChannels, what);
    const float outputs[] = {live.cond1m, live.inph1m, live.cond05m, live.inph05m, live.temp1, live.temp2};
    ExpectFinite(outputs, 6, what);
  }
}

// A null frame reads as all zeros. The meter record gives value1 0 and range 1000, and passing
// null valid and values arrays as well must simply be accepted.
TEST_F(DecodersTest, RecordDecodersAcceptNullPointers) {
  test::UseBuild(kModelRz12);
  MeterDecoded m;
  DecodeMeterRecord(nullptr, m.valid, m.values, m.value1, m.value2, m.dipole, m.range, m.marker,
                    m.frameKind);
  EXPECT_EQ(m.value1, 0.0f);
  EXPECT_EQ(m.range, 1000);  // an all-zero frame: range code 0
  DecodeMeterRecord(nullptr, nullptr, nullptr, m.value1, m.value2, m.dipole, m.range, m.marker,
                    m.frameKind);

  test::UseBuild(kModelRz27Mk2);
  Mk2Decoded k;
  // With a null frame and zero offsets the MK2 record decoder is asserted to give a horizontal
  // dipole, a marker, and -1280 on channel 1.
  DecodeRz27Mk2Record(nullptr, k.valid, k.values, k.dipole, k.marker, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(k.dipole, 'H');
  EXPECT_EQ(k.marker, 'M');
  EXPECT_EQ(k.values[1], -1280.0f);
  DecodeRz27Mk2Record(nullptr, nullptr, nullptr, k.dipole, k.marker, 0, 0, 0, 0, 0, 0);
}

}  // namespace
}  // namespace handheld
