/*
 * Checks the decoders that turn a meter frame or an RZ27-MK2 frame into readings and TraceSet
 * channels, and TracesToRows, which turns channel values into plot rows. The table tests run each
 * frame through the live decoder and then through the stored-record decoder with the same bytes,
 * and require the two to agree bit for bit. The settings and the build are globals, so each case
 * sets the ones it depends on and TearDown resets the engine state afterwards.
 */
#include "desktop/engine/decoders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "desktop/engine/plot_scale.h"
#include "desktop/engine/state.h"
#include "desktop_test_support.h"

namespace desktop {
namespace {

class DecodersTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetEngineState(); }
};

// Zeroes the whole buffer first, so bytes past a short frame read as 0 rather than an earlier
// case's leftovers.
void SetFrame(const std::string& bytes) {
  memset(LinkState.frame, 0, sizeof LinkState.frame);
  memcpy(LinkState.frame, bytes.data(), bytes.size());
}

// Builds a string from byte values, keeping zero bytes that a string literal would stop at.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// ---- Meter frames ----------------------------------------------------------------------------

struct MeterCase {
  // One row per meter case: the build and settings it runs under, the frame, and every output
  // expected from it.
  const char* name;
  int32_t model;
  int32_t component;
  int32_t rz12Type;
  int32_t surveyMode;
  std::string frame;
  float value1, value2;
  char dipole, marker;
  int16_t range;
  std::vector<int> channels;  // valid channels; their values follow from value1 / value2 below
  std::vector<float> channelValues;
};
// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class MeterTable : public DecodersTest, public ::testing::WithParamInterface<MeterCase> {};

// The two five-character fields after 'T' and the status byte; Rz12(0x74), for example, is 'T',
// the 0x74 byte, " -200" and "00500".
const std::string kFields = std::string(" -200") + "00500";
std::string Rz12(int status) { return "T" + std::string(1, static_cast<char>(status)) + kFields; }

TEST_P(MeterTable, DecodesLiveAndStoredAlike) {
  const MeterCase& c = GetParam();
  test::UseBuild(c.model);
  SurveySettings.component = c.component;
  SurveySettings.rz12Type = c.rz12Type;
  SurveySettings.surveyMode = c.surveyMode;
  SetFrame(c.frame);
  // Outputs start as sentinels, so one the decoder leaves alone stays visible, as in the RZ56 case
  // that expects '?' and -1.
  float v1 = 99, v2 = 99;
  char dipole = '?', marker = '?';
  int16_t range = -1;
  int32_t kind = -1;
  uint16_t range2 = 0;
  DecodeMeterFrame(v1, v2, dipole, range, marker, kind, range2);
  EXPECT_EQ(v1, c.value1);
  EXPECT_EQ(v2, c.value2);
  EXPECT_EQ(dipole, c.dipole);
  EXPECT_EQ(marker, c.marker);
  EXPECT_EQ(range, c.range);
  std::vector<int> valid;
  // Collects the indices of the channels the decoder marked valid.
  for (int i = 0; i < 8; ++i) {
    if (TraceSet.traceValid[i]) valid.push_back(i);
  }
  EXPECT_EQ(valid, c.channels);
  for (size_t i = 0; i < c.channels.size(); ++i) {
    EXPECT_EQ(TraceSet.traceValue[c.channels[i]], c.channelValues[i]) << "channel " << c.channels[i];
  }
  // The record decoder of the same bytes gives the same reading.
  int32_t recValid[8];
  float recValues[8];
  float r1 = 99, r2 = 99;
  char rd = '?', rm = '?';
  int16_t rr = -1;
  int32_t rk = -1;
  DecodeMeterRecord(reinterpret_cast<const unsigned char*>(c.frame.data()), recValid, recValues, r1, r2, rd, rr, rm,
                    rk);
  EXPECT_EQ(r1, v1);
  EXPECT_EQ(r2, v2);
  EXPECT_EQ(rd, dipole);
  EXPECT_EQ(rm, marker);
  EXPECT_EQ(rr, range);
  EXPECT_EQ(rk, kind);
  EXPECT_EQ(memcmp(recValid, TraceSet.traceValid, sizeof recValid), 0);
  EXPECT_EQ(memcmp(recValues, TraceSet.traceValue, sizeof recValues), 0);
}

// Field 1 is -200 and field 2 is 500 in every RZ12 frame; status 0x20 + r is vertical, no marker.
INSTANTIATE_TEST_SUITE_P(
    Frames, MeterTable,
    ::testing::Values(
        MeterCase{"Rz12Example", kModelRz12, 0, 0, 0, Rz12(0x74), 5.0f, -1.25f, 'V', 'M', 100, {0, 2}, {5.0f, -1.25f}},
        MeterCase{"Rz12ManualHasNoMarker", kModelRz12, 0, 0, 2, Rz12(0x74), 5.0f, -1.25f, 'V', 'N', 100, {0, 2},
                  {5.0f, -1.25f}},
        // Bit 0 set: no battery frame here, a reading of range 10.
        MeterCase{"Rz12OddStatusIsAReading", kModelRz12, 0, 0, 0, Rz12(0x75), 0.5f, -1.25f, 'V', 'M', 10, {0, 2},
                  {0.5f, -1.25f}},
        MeterCase{"Rz12Code0", kModelRz12, 0, 0, 0, Rz12(0x20), 50.0f, -1.25f, 'V', 'N', 1000, {0, 2}, {50.0f, -1.25f}},
        MeterCase{"Rz12Code1", kModelRz12, 0, 0, 0, Rz12(0x21), 0.5f, -1.25f, 'V', 'N', 10, {0, 2}, {0.5f, -1.25f}},
        MeterCase{"Rz12Code2", kModelRz12, 0, 0, 0, Rz12(0x22), 0.5f, -1.25f, 'V', 'N', 10, {0, 2}, {0.5f, -1.25f}},
        MeterCase{"Rz12Code3", kModelRz12, 0, 0, 0, Rz12(0x23), 0.5f, -1.25f, 'V', 'N', 10, {0, 2}, {0.5f, -1.25f}},
        MeterCase{"Rz12Code4", kModelRz12, 0, 0, 0, Rz12(0x24), 5.0f, -1.25f, 'V', 'N', 100, {0, 2}, {5.0f, -1.25f}},
        MeterCase{"Rz12Code5", kModelRz12, 0, 0, 0, Rz12(0x25), 0.5f, -1.25f, 'V', 'N', 10, {0, 2}, {0.5f, -1.25f}},
        MeterCase{"Rz12Code6", kModelRz12, 0, 0, 0, Rz12(0x26), 50.0f, -1.25f, 'V', 'N', 1000, {0, 2}, {50.0f, -1.25f}},
        MeterCase{"Rz12Code7", kModelRz12, 0, 0, 0, Rz12(0x27), 0.5f, -1.25f, 'V', 'N', 10, {0, 2}, {0.5f, -1.25f}},
        // Short, field 2 -9964: -9964 x -0.0025 / 3.35 in double, rounded once; the float factor
        // -0.0025f in that product would make it 7.43582058.
        MeterCase{"Rz12ShortDividesInDouble", kModelRz12, 0, 1, 0, "T\x20 -200-9964", 50.0f, 7.43582106f, 'V', 'N',
                  1000, {0, 2}, {50.0f, 7.43582106f}},
        MeterCase{"Rz12HorizontalShort", kModelRz12, 0, 1, 0, Rz12(0x04), 5.0f, static_cast<float>(-1.25f / 3.35),
                  'H', 'N', 100, {1, 3}, {5.0f, static_cast<float>(-1.25f / 3.35)}},
        // Inphase only, Short: value2 = field 1 x f x 0.25 / 3.35 in double precision, value1 the
        // unscaled field 1.
        MeterCase{"Rz12ShortInphase", kModelRz12, 1, 1, 0, Rz12(0x24), -200.0f,
                  static_cast<float>(-200.0 * -0.025 * 0.25 / 3.35), 'V', 'N', 100, {2},
                  {static_cast<float>(-200.0 * -0.025 * 0.25 / 3.35)}},
        MeterCase{"Rz12NotANumberReadsZero", kModelRz12, 0, 0, 0, "T\x24" "abcde\x00\x00\x00\x00\x00", 0.0f, 0.0f,
                  'V', 'N', 100, {0, 2}, {0.0f, 0.0f}},
        MeterCase{"Rz45FortyMetresHorizontal", kModelRz45, 0, 0, 0, Rz12(0x38), 0.15f, 40.0f, 'H', 'N', 3, {5},
                  {0.15f}},
        MeterCase{"Zol12", kModelZol12, 0, 0, 0, "T123I045", 1.23f, 45.0f, 'V', 'N', 100, {0, 2}, {1.23f, 45.0f}},
        // The RZ56 builds have no meter branch: cleared values, nothing else touched.
        MeterCase{"Rz56HasNoMeterBranch", kModelRz56Mk2, 0, 0, 0, Rz12(0x74), 0.0f, 0.0f, '?', '?', -1, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field value the instrument prints (-9999 to 99999), in both fields, through each factor,
// both types and both components: each value is the plain double computation, rounded to a float once.
TEST_F(DecodersTest, Rz12ValuesAreTheDoubleComputationRoundedOnce) {
  test::UseBuild(kModelRz12);
  // The three statuses the sweep uses, each with the range factor the expected values are computed
  // from.
  const struct {
    int status;
    double factor;
  } ranges[] = {{0x20, -0.25}, {0x24, -0.025}, {0x21, -0.0025}};
  for (const auto& r : ranges) {
    for (int32_t type : {0, 1}) {
      for (int32_t component : {0, 1}) {
        SurveySettings.rz12Type = type;
        SurveySettings.component = component;
        long wrong = 0;
        std::string first;
        // Every value from -9999 to 99999 fits "%5d" exactly, so the frame is always 'T', the
        // status byte and ten field characters.
        for (int n = -9999; n <= 99999; ++n) {
          char frame[16];
          std::snprintf(frame, sizeof frame, "T%c%5d%5d", r.status, n, n);
          float v1 = 0, v2 = 0;
          char dipole = 0, marker = 0;
          int16_t range = 0;
          int32_t kind = 0;
          uint16_t range2 = 0;
          DecodeMeterFrame(reinterpret_cast<const unsigned char*>(frame), v1, v2, dipole, range, marker, kind, range2);
          // For component 0, status 0x24 and field 500, v1 is 500 x -0.025 = -12.5 and v2 is 500 x
          // -0.0025 = -1.25; type 1 divides v2 by 3.35. Both are built in double and cast to float
          // once.
          double inphase = component == 0 ? n * -0.0025 : n * r.factor * 0.25;
          if (type == 1) inphase /= 3.35;
          const float want1 = static_cast<float>(component == 0 ? n * r.factor : n);
          const float want2 = static_cast<float>(inphase);
          if (v1 != want1 || v2 != want2) {
            char text[96];
            std::snprintf(text, sizeof text, "field %d gives %.9g, %.9g for %.9g, %.9g", n, v1, v2, want1, want2);
            // Counts mismatches and keeps only the first, so a failing combination reports one
            // example instead of thousands.
            if (wrong++ == 0) first = text;
          }
        }
        EXPECT_EQ(wrong, 0) << "status " << r.status << ", type " << type << ", component " << component
                            << "; first " << first;
      }
    }
  }
}

// ---- RZ27-MK2 frames -------------------------------------------------------------------------

const std::string kMk2 = Bytes({0x54, 0x06, 0x81, 0x00, 0x81, 0x00, 0x82, 0x00, 0x82, 0x00, 0x00, 0xFA, 0x01, 0x00});

struct Mk2Case {
  // One RZ27-MK2 case: the status byte, the six offsets, the four expected readings, the dipole
  // and marker, and the first valid channel.
  const char* name;
  int status;
  float offsets[6];
  float cond1m, inph1m, cond05m, inph05m;
  char dipole, marker;
  int firstChannel;
};
void PrintTo(const Mk2Case& c, std::ostream* os) { *os << c.name; }

class Mk2Table : public DecodersTest, public ::testing::WithParamInterface<Mk2Case> {};

TEST_P(Mk2Table, DecodesLiveAndStoredAlike) {
  const Mk2Case& c = GetParam();
  test::UseBuild(kModelRz27Mk2);
  // The live decoder reads its offsets from the settings; the record decoder below gets the same
  // six as arguments.
  memcpy(SurveySettings.mk2Offset, c.offsets, sizeof c.offsets);
  std::string frame = kMk2;
  // Only the status byte varies between cases; the other bytes come from kMk2.
  frame[1] = static_cast<char>(c.status);
  SetFrame(frame);
  float v[4], temp1 = 0, temp2 = 0;
  int32_t raw[4], rawT1 = 0, rawT2 = 0;
  char dipole = 0, marker = 0;
  DecodeRz27Mk2Frame(v[0], v[1], v[2], v[3], raw[0], raw[1], raw[2], raw[3], temp1, temp2, rawT1, rawT2, dipole,
                     marker);
  EXPECT_FLOAT_EQ(v[0], c.cond1m);
  EXPECT_FLOAT_EQ(v[1], c.inph1m);
  EXPECT_FLOAT_EQ(v[2], c.cond05m);
  EXPECT_FLOAT_EQ(v[3], c.inph05m);
  EXPECT_EQ(raw[0], 0x8200);
  EXPECT_EQ(raw[2], 0x8100);
  EXPECT_EQ(temp1, 250.0f);  // the counts themselves: no temperature is computed
  EXPECT_EQ(temp2, 256.0f);
  EXPECT_EQ(rawT1, 250);
  EXPECT_EQ(rawT2, 256);
  EXPECT_EQ(dipole, c.dipole);
  EXPECT_EQ(marker, c.marker);
  for (int i = 0; i < 8; ++i) {
    // Valid channels alternate: firstChannel 0 gives 0, 2, 4 and 6, firstChannel 1 gives 1, 3, 5
    // and 7.
    EXPECT_EQ(TraceSet.traceValid[i], (i - c.firstChannel) % 2 == 0 ? 1 : 0) << i;
  }
  // The four readings lie in order on every second channel from firstChannel.
  EXPECT_EQ(TraceSet.traceValue[c.firstChannel], v[0]);
  EXPECT_EQ(TraceSet.traceValue[c.firstChannel + 2], v[1]);
  EXPECT_EQ(TraceSet.traceValue[c.firstChannel + 4], v[2]);
  EXPECT_EQ(TraceSet.traceValue[c.firstChannel + 6], v[3]);

  int32_t recValid[8];
  float recValues[8];
  char rd = 0, rm = 0;
  DecodeRz27Mk2Record(reinterpret_cast<const unsigned char*>(frame.data()), recValid, recValues, rd, rm,
                      c.offsets[0], c.offsets[1], c.offsets[2], c.offsets[3], c.offsets[4], c.offsets[5]);
  EXPECT_EQ(rd, dipole);
  EXPECT_EQ(rm, marker);
  EXPECT_EQ(memcmp(recValid, TraceSet.traceValid, sizeof recValid), 0);
  EXPECT_EQ(memcmp(recValues, TraceSet.traceValue, sizeof recValues), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Mk2Table,
    ::testing::Values(
        Mk2Case{"Vertical", 6, {0, 0, 0, 0, 0, 0}, 20.0f, 0.57638f, 10.0f, 0.0720475f, 'V', 'N', 0},
        // Horizontal with the external marker pressed.
        Mk2Case{"Status18", 18, {0, 0, 0, 0, 0, 0}, 20.0f, 0.57638f, 10.0f, 0.0720475f, 'H', 'M', 1},
        // Conductivity offsets added, inphase offsets subtracted by dipole (O3, O4 vertical).
        Mk2Case{"OffsetsVertical", 6, {1, 2, 0.5f, 0.25f, 9, 9}, 21.0f, 0.07638f, 12.0f, 0.0720475f - 0.25f, 'V', 'N',
                0},
        Mk2Case{"OffsetsHorizontal", 2, {1, 2, 9, 9, 0.5f, 0.25f}, 21.0f, 0.07638f, 12.0f, 0.0720475f - 0.25f, 'H',
                'N', 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Plot rows -------------------------------------------------------------------------------

// Each model's channels on their groups; channels a model does not plot keep what rows held.
TEST_F(DecodersTest, TracesToRowsPutsEachModelsChannelsOnTheirGroups) {
  // kUntouched shows up in a row only if TracesToRows left that channel alone.
  constexpr int32_t kUntouched = 12345;
  constexpr int32_t k1 = 1, k2 = 2, kNo = 0;
  const struct {
    int32_t model;
    int32_t groups[8];
  } cases[] = {
      {kModelRz12, {k1, k1, k2, k2, kNo, kNo, kNo, kNo}},  {kModelRz27B, {k1, k1, k2, k2, kNo, kNo, kNo, kNo}},
      {kModelRz27Dd, {k1, k1, k2, k2, kNo, kNo, kNo, kNo}}, {kModelRz27, {k1, k1, k2, k2, kNo, kNo, kNo, kNo}},
      {kModelRz45, {k1, k1, k1, k1, k1, k1, kNo, kNo}},     {kModelRz89, {k1, k1, k1, k1, k1, k1, kNo, kNo}},
      {kModelZol12, {k1, kNo, k2, kNo, kNo, kNo, kNo, kNo}}, {kModelRz27Mk2, {k1, k1, k2, k2, k1, k1, k2, k2}},
      {kModelRz56Mk2, {k1, k1, k1, k1, k1, k1, kNo, kNo}},  {kModelRz56, {k1, k1, k1, k1, k1, k1, kNo, kNo}},
  };
  for (const auto& c : cases) {
    // Names the model in any failure from this pass.
    SCOPED_TRACE(c.model);
    test::UseBuild(c.model);
    // Scale 1 is 0..500 at 1 px per unit, scale 2 -25..25 at 10 px per unit: a value of 100 is
    // row 400 on scale 1 and row -750 on scale 2.
    SurveySettings.scale1Max = 500.0f;
    PlotState.pxPerUnit0 = 1.0f;
    SurveySettings.scale2Max = 25.0f;
    PlotState.pxPerUnit1 = 10.0f;
    for (float& v : TraceSet.traceValue) v = 100.0f;
    int32_t rows[8];
    for (int32_t& r : rows) r = kUntouched;
    TracesToRows(rows);
    for (int i = 0; i < 8; ++i) {
      // Group 1 channels expect 400 and group 2 channels expect -750; channels a model does not
      // plot must keep kUntouched.
      const int32_t want = c.groups[i] == k1 ? 400 : c.groups[i] == k2 ? -750 : kUntouched;
      EXPECT_EQ(rows[i], want) << i;
    }
  }
}

// A 384-pixel plot of -25..25: rows truncate toward zero in double precision, and values no plot
// can show give rows clamped to the drawing calls' range.
TEST_F(DecodersTest, TracesToRowsTruncatesAndClamps) {
  test::UseBuild(kModelRz27Mk2);
  SurveySettings.scale2Min = -25.0f;
  SurveySettings.scale2Max = 25.0f;
  // The same factor the plot would use for a 384-pixel height on -25..25.
  PlotState.pxPerUnit1 = PixelsPerUnit(384, -25.0f, 25.0f);
  const struct {
    float value;
    int32_t row;
  } cases[] = {
      {0.0f, 191},  // 25 x 7.6799998 = 191.99999...
      {25.0f, 0},
      {-25.0f, 383},
      {1e30f, kRowMin},
      {-1e30f, kRowMax},
      {std::numeric_limits<float>::infinity(), kRowMin},
      {std::nanf(""), kRowMax},
  };
  // Only channel 2 is set; for the RZ27-MK2 it belongs to group 2, so it uses scale 2 and
  // pxPerUnit1.
  for (const auto& c : cases) {
    TraceSet.traceValue[2] = c.value;
    int32_t rows[8] = {};
    TracesToRows(rows);
    EXPECT_EQ(rows[2], c.row) << c.value;
  }
  // A factor out of all range clamps as well.
  PlotState.pxPerUnit0 = 3e38f;
  TraceSet.traceValue[0] = -3e38f;
  int32_t rows[8] = {};
  TracesToRows(rows);
  EXPECT_EQ(rows[0], kRowMax);
}

}  // namespace
}  // namespace desktop
