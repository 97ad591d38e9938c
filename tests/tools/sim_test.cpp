// The simulators' streams: frames shaped as the decoders read them, garbage and partial frames
// that the framers pass over, NMEA sentences and replays, and timing on the virtual clock.
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/decoders.h"
#include "common/framers.h"
#include "common/nmea.h"
#include "handheld/engine/models.h"
#include "sim/gps.h"
#include "sim/instrument.h"
#include "sim/virtual_sink.h"

namespace {

using survey::FrameStep;
using sim::Chunk;
using sim::ChunkKind;

// Drains the stream through Next, keeping every chunk in the order it comes, until Next reports
// the end.
std::vector<Chunk> All(sim::Stream& s) {
  std::vector<Chunk> out;
  Chunk c;
  while (s.Next(&c)) out.push_back(c);
  return out;
}

// Builds raw bytes from integer values, each cut to a char, so bytes such as 0x00 and 0xFF can be
// written without string escapes.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// Only the model and the short-frame choice are set; every other option keeps its default.
sim::InstrumentOptions Options(int model, bool shortFrames = false) {
  sim::InstrumentOptions o;
  o.model = model;
  o.shortFrames = shortFrames;
  return o;
}

// The kept bytes of a frame as sent.
std::string Kept(const sim::InstrumentOptions& o, const std::string& wire) {
  // Cuts the wire frame to the length the framers keep and the decoders read; substr stops at the
  // end if the frame is shorter.
  return wire.substr(0, static_cast<size_t>(sim::KeptLength(o)));
}

// Frames that a reader following the framing rules finds in the chunks, delivered in order. A
// rejected ZOL12 frame purges the port: the rest of the chunk that was arriving is lost.
std::vector<std::string> Framed(const sim::InstrumentOptions& o, const std::vector<Chunk>& chunks) {
  std::vector<std::string> frames;
  // The result of FindModel is dereferenced at once, so o.model must be a model that FindModel
  // knows.
  const sim::Family family = sim::FindModel(o.model)->family;
  // All three framers are built, but each byte goes only to the one for the model's family.
  survey::MeterFramer meter(sim::KeptLength(o));
  survey::Zol12Framer zol;
  survey::Rz27Mk2Framer mk2;
  for (const Chunk& c : chunks) {
    for (char ch : c.bytes) {
      const auto b = static_cast<unsigned char>(ch);
      FrameStep s = family == sim::Family::kMeter   ? meter.Push(b)
                    : family == sim::Family::kZol12 ? zol.Push(b)
                                                    : mk2.Push(b);
      if (s == FrameStep::kAccepted) {
        const unsigned char* f = family == sim::Family::kMeter   ? meter.Frame()
                                 : family == sim::Family::kZol12 ? zol.Frame()
                                                                 : mk2.Frame();
        // Copies exactly KeptLength bytes out of the accepting framer's buffer, the same length
        // that Kept cuts from a sent frame.
        frames.emplace_back(reinterpret_cast<const char*>(f), static_cast<size_t>(sim::KeptLength(o)));
      }
      // Leaves only the current chunk. The next chunk is still fed to the same ZOL12 framer, which
      // is not reset here.
      if (s == FrameStep::kRejected && family == sim::Family::kZol12) break;
    }
  }
  return frames;
}

// ---- Frames of every model -------------------------------------------------------------------

struct ModelCase {
  const char* name;
  int model;
  bool shortFrames;
  // The spacing of the frames' atMs times: frame i is due at periodMs * i.
  double periodMs;
  std::string firstFrame;  // as sent
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class ModelTable : public ::testing::TestWithParam<ModelCase> {};

// A meter frame of 13 bytes: 'T', a status byte, a five-character first field with its sign, five
// zero-padded digits, and the carriage-return end mark.
const std::string kMeterWire = std::string("T\x74") + " -200" + "00500" + "\r";
// The RZ27-MK2's frame of 16 bytes; it holds 0x00 and 0xFF, hence Bytes.
const std::string kMk2Wire =
    Bytes({0x54, 0x06, 0x81, 0x00, 0x81, 0x00, 0x82, 0x00, 0x82, 0x00, 0x00, 0xFA, 0x01, 0x00, 0xFF, 0xFF});

TEST_P(ModelTable, SendsDecoderShapedFramesAtThePeriod) {
  const ModelCase& c = GetParam();
  sim::InstrumentOptions o = Options(c.model, c.shortFrames);
  o.count = 5;
  sim::InstrumentStream stream(o);
  const std::vector<Chunk> chunks = All(stream);
  // With no garbage or partial rate set, the stream sends frames only, one chunk per frame.
  ASSERT_EQ(chunks.size(), 5u);
  EXPECT_EQ(chunks[0].bytes, c.firstFrame);
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].kind, ChunkKind::kFrame);
    // The first frame is due at 0; for example, the RZ27-MK2's fourth frame (i = 3) is due at 3 *
    // 47 = 141 ms.
    EXPECT_DOUBLE_EQ(chunks[i].atMs, c.periodMs * static_cast<double>(i));
  }
  // Without a ramp all five frames are the same, so the framer must find five copies of the first
  // frame's kept bytes.
  EXPECT_EQ(Framed(o, chunks), std::vector<std::string>(5, Kept(o, c.firstFrame)));
}

// RZ27Short is model 3 with short frames: 8 bytes with no second field, every 72 ms instead of 91.
// ZOL12 frames are text with no end mark and come once a second.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelTable,
    ::testing::Values(ModelCase{"RZ12", 0, false, 91.0, kMeterWire}, ModelCase{"RZ27B", 1, false, 91.0, kMeterWire},
                      ModelCase{"RZ27DD", 2, false, 91.0, kMeterWire}, ModelCase{"RZ27", 3, false, 91.0, kMeterWire},
                      ModelCase{"RZ27Short", 3, true, 72.0, "T\x74 -200\r"},
                      ModelCase{"RZ45", 4, false, 91.0, kMeterWire}, ModelCase{"RZ89", 5, false, 91.0, kMeterWire},
                      ModelCase{"ZOL12", 6, false, 1000.0, "T123I045"},
                      ModelCase{"RZ27MK2", 7, false, 47.0, kMk2Wire}),
    [](const auto& info) { return std::string(info.param.name); });

// Lookup ignores case and a hyphen ("rz27-mk2" finds model 7) and takes a model number written as
// digits. A name it does not know ("RZ56") and a number it has no model for ("8") both give
// nullptr.
TEST(InstrumentSim, ModelsByName) {
  EXPECT_EQ(sim::FindModelByName("rz27-mk2")->model, 7);
  EXPECT_EQ(sim::FindModelByName("ZOL12")->model, 6);
  EXPECT_EQ(sim::FindModelByName("RZ27DD")->model, 2);
  EXPECT_EQ(sim::FindModelByName("4")->model, 4);
  EXPECT_EQ(sim::FindModelByName("RZ56"), nullptr);
  EXPECT_EQ(sim::FindModelByName("8"), nullptr);
  EXPECT_EQ(sim::FindModel(7)->baud, 19200);
  EXPECT_EQ(sim::FindModel(0)->baud, 9600);
}

TEST(InstrumentSim, ChosenValuesAndFields) {
  sim::InstrumentOptions o = Options(0);
  o.count = 1;
  o.status = 0x81;
  o.field1 = -12345;  // clamped to four digits and a sign
  o.field2 = 7;
  sim::InstrumentStream meter(o);
  // The first field -12345 becomes -9999, and 7 is padded to "00007"; the status byte 0x81 is sent
  // as given.
  EXPECT_EQ(All(meter)[0].bytes, std::string("T\x81-999900007\r"));

  o = Options(6);
  o.count = 1;
  // ZOL12 fields are three digits each: thickness 5 is sent as "005", and inphase 1200 is clamped
  // to "999".
  o.thickness = 5;
  o.inphase = 1200;
  sim::InstrumentStream zol(o);
  EXPECT_EQ(All(zol)[0].bytes, "T005I999");

  o = Options(7);
  o.count = 1;
  // The lead byte replaces the usual 'T', and each of the six counts goes out high byte first, as
  // the expected bytes show.
  o.lead = 't';
  o.mk2Status = 2;
  for (auto& c : o.counts) c = 0x1234;
  sim::InstrumentStream mk2(o);
  EXPECT_EQ(All(mk2)[0].bytes, Bytes({'t', 2, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12,
                                       0x34, 0xFF, 0xFF}));
}

// The first triggerFrames frames of every triggerEvery frames carry status bit 0x40. Status 0x30
// lacks that bit, so the other frames read '.'. With 2 of 4 over 10 frames, frames 0, 1, 4, 5, 8
// and 9 are marked.
TEST(InstrumentSim, TriggerMarksKOfEveryN) {
  sim::InstrumentOptions o = Options(0);
  o.count = 10;
  o.status = 0x30;
  o.triggerFrames = 2;
  o.triggerEvery = 4;
  sim::InstrumentStream stream(o);
  std::string marks;
  for (const Chunk& c : All(stream)) marks += (static_cast<unsigned char>(c.bytes[1]) & 0x40) ? 'M' : '.';
  EXPECT_EQ(marks, "MM..MM..MM");
}

TEST(InstrumentSim, RampVariesFramesAndKeepsCountsFreeOfFf) {
  sim::InstrumentOptions o = Options(7);
  o.count = 600;
  o.ramp = true;
  // Starting at 0xFEF0, the ramped count passes values whose low or high byte would be 0xFF.
  o.counts[5] = 0xFEF0;  // the ramp crosses bytes of 0xFF
  sim::InstrumentStream stream(o);
  const std::vector<Chunk> chunks = All(stream);
  for (const Chunk& c : chunks) {
    // The first 0xFF must be at index 14, so the status and counts never hold one and the two
    // closing 0xFF bytes start at 14.
    EXPECT_EQ(c.bytes.find('\xFF'), 14u) << c.index;
  }
  EXPECT_NE(chunks[0].bytes, chunks[1].bytes);
  // Every one of the 600 ramped frames must still be found by the MK2 framer.
  EXPECT_EQ(Framed(o, chunks).size(), 600u);
}

// ---- Garbage and partial frames --------------------------------------------------------------

struct NoiseCase {
  const char* name;
  int model;
  bool shortFrames;
};

void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }

class NoiseTable : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(NoiseTable, EveryFrameIsFoundOnceAndNothingElse) {
  sim::InstrumentOptions o = Options(GetParam().model, GetParam().shortFrames);
  o.count = 400;
  o.ramp = true;
  o.garbageRate = 0.8;
  o.partialRate = 0.6;
  o.seed = 7;
  sim::InstrumentStream stream(o);
  const std::vector<Chunk> chunks = All(stream);
  // The model's frame period; extra chunks are timed from it.
  const double period = sim::PeriodMs(o);
  std::vector<std::string> sent;
  int garbage = 0, partial = 0;
  size_t gapBytes = 0;
  for (size_t k = 0; k < chunks.size(); ++k) {
    const Chunk& c = chunks[k];
    if (c.kind == ChunkKind::kFrame) {
      sent.push_back(Kept(o, c.bytes));
      // Resetting at each frame makes the 160-byte limit hold for each gap on its own.
      gapBytes = 0;
      continue;
    }
    // Extras go in the middle of the gap, stay under 160 bytes per gap, and hold no end mark
    // or frame start.
    EXPECT_DOUBLE_EQ(c.atMs, period * static_cast<double>(c.index) + period / 2);
    gapBytes += c.bytes.size();
    EXPECT_LT(gapBytes, 160u);
    if (c.kind == ChunkKind::kGarbage) {
      ++garbage;
      // Only the RZ27-MK2 (model 7) is checked for 0xFF; ZOL12 garbage is held to the text rule,
      // like the meters.
      if (o.model == 7) {
        EXPECT_EQ(c.bytes.find('\xFF'), std::string::npos);
      } else {
        EXPECT_EQ(c.bytes.find_first_of("\rT"), std::string::npos);
      }
    } else {
      ++partial;
      // A partial frame is a cut-off frame, so it begins with the frame start 'T'.
      EXPECT_EQ(c.bytes[0], 'T');
    }
  }
  // Over 400 frames, rates of 0.8 and 0.6 should give well over 200 garbage and 150 partial
  // chunks; the thresholds confirm that both kinds were really produced.
  EXPECT_GT(garbage, 200);
  EXPECT_GT(partial, 150);
  // No garbage or partial chunk may make a frame, and no sent frame may be lost around them.
  EXPECT_EQ(Framed(o, chunks), sent);
}

INSTANTIATE_TEST_SUITE_P(Families, NoiseTable,
                         ::testing::Values(NoiseCase{"RZ12", 0, false}, NoiseCase{"RZ27Short", 3, true},
                                           NoiseCase{"ZOL12", 6, false}, NoiseCase{"RZ27MK2", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstrumentSim, AnyGarbageMayHoldEndMarks) {
  for (int model : {0, 7}) {
    sim::InstrumentOptions o = Options(model);
    o.count = 200;
    o.garbageRate = 1;
    // Lifts the limits on garbage bytes. With garbage in every gap over 200 frames, an end mark
    // must show up at least once.
    o.anyGarbage = true;
    sim::InstrumentStream stream(o);
    std::string garbage;
    for (const Chunk& c : All(stream)) {
      if (c.kind == ChunkKind::kGarbage) garbage += c.bytes;
    }
    EXPECT_NE(garbage.find(model == 7 ? '\xFF' : '\r'), std::string::npos) << model;
  }
}

TEST(InstrumentSim, SameSeedSameStream) {
  sim::InstrumentOptions o = Options(0);
  o.count = 50;
  o.garbageRate = 0.5;
  o.partialRate = 0.5;
  o.seed = 3;
  // Two streams built from the same options must give the same bytes; changing only the seed must
  // change them.
  sim::InstrumentStream a(o), b(o);
  std::string sa, sb;
  for (const Chunk& c : All(a)) sa += c.bytes;
  for (const Chunk& c : All(b)) sb += c.bytes;
  EXPECT_EQ(sa, sb);
  o.seed = 4;
  sim::InstrumentStream d(o);
  std::string sd;
  for (const Chunk& c : All(d)) sd += c.bytes;
  EXPECT_NE(sa, sd);
}

// ---- The survey line ---------------------------------------------------------------------------

// What a default stream looks like on a program's default setup: the channels that setup plots
// (survey mode Auto: its dipole, its component) and the default scales; the handheld's model row
// says which scale each channel is plotted against.
struct LineCase {
  const char* name;
  int model;
  // The component that the default setup uses; it is passed to the meter decoder.
  int32_t component;               // the default setup's
  std::vector<int> plotted;        // channels: 0 and 1 conductivity (or ice), 2 and 3 inphase;
                                   // the RZ27-MK2's 4 to 7 likewise at 0.5 m, the RZ45's all conductivity
  float scaleMin[2], scaleMax[2];  // scale 1 (conductivity or ice), scale 2 (inphase)
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
// scaleMin and scaleMax are indexed by ScaleOf: 0 for scale 1 and 1 for scale 2. ZOL12 alone has
// different scales, 0 to 10 and 0 to 20.
const LineCase kLineCases[] = {
    {"RZ12", 0, 0, {0, 2}, {0, -25}, {500, 25}},     {"RZ27B", 1, 0, {0, 2}, {0, -25}, {500, 25}},
    {"RZ27DD", 2, 2, {0, 1}, {0, -25}, {500, 25}},   {"RZ27", 3, 2, {0}, {0, -25}, {500, 25}},
    {"RZ45", 4, 2, {0}, {0, -25}, {500, 25}},        {"RZ89", 5, 0, {0, 2}, {0, -25}, {500, 25}},
    {"ZOL12", 6, 0, {0, 2}, {0, 0}, {10, 20}},       {"RZ27MK2", 7, 0, {0, 2, 4, 6}, {0, -25}, {500, 25}},
};

// The programs' RZ12 range 1000 (code 0); the line plays on no other.
constexpr survey::Rz12RangeRow kRz12Ranges[8] = {{1000, -0.25f}, {10, -0.0025f}, {10, -0.0025f}, {10, -0.0025f},
                                                 {100, -0.025f}, {10, -0.0025f}, {1000, -0.25f}, {10, -0.0025f}};

// The scale a channel is plotted against on the handheld: 0 scale 1, 1 scale 2.
int ScaleOf(int model, int channel) {
  // The handheld's model row gives the plot group of each channel.
  const handheld::PlotGroup group = handheld::ModelRowOf(model).channelGroups.channel[channel];
  // Any group other than the two scales would fall through to scale 1 below, so it is flagged
  // here.
  EXPECT_TRUE(group == handheld::kGroupScale1 || group == handheld::kGroupScale2) << "channel " << channel;
  return group == handheld::kGroupScale2 ? 1 : 0;
}

class SurveyLine : public testing::TestWithParam<LineCase> {};

// Decoded as the programs decode them, 600 readings of the default stream keep every plotted
// trace inside its default scale, show no marker, and rise and fall by an eighth of the scale or more.
TEST_P(SurveyLine, StaysWithinTheDefaultScalesAndMoves) {
  const LineCase& c = GetParam();
  sim::InstrumentOptions o = Options(c.model);
  o.line = true;
  sim::InstrumentStream stream(o);
  // Six zero offsets are handed to the RZ27-MK2 decoder.
  const float offsets[6] = {};
  // Limits start far outside every scale, so each plotted channel's first value replaces both.
  float low[survey::kTraceChannels], high[survey::kTraceChannels];
  std::fill(std::begin(low), std::end(low), 1e9f);
  std::fill(std::begin(high), std::end(high), -1e9f);
  for (long i = 0; i < 600; ++i) {
    // Frames are taken by index straight from the stream, with no timing, garbage or partial
    // frames.
    const std::string f = stream.Frame(i);
    // The decoders read a 16-byte buffer; shorter frames leave its tail zero.
    unsigned char frame[16] = {};
    std::copy(f.begin(), f.end(), frame);
    survey::TraceChannels channels;
    char marker = 0;
    if (c.model == 7) {
      const survey::Rz27Mk2Decoded d = survey::DecodeRz27Mk2(frame, offsets, true);
      channels = d.channels;
      marker = d.marker;
    } else {
      survey::MeterDecodeInputs in;
      in.format = handheld::ModelRowOf(c.model).meterFormat;
      in.component = c.component;
      in.rz12Ranges = kRz12Ranges;
      // Every model except the RZ45 takes dipole bits from the status byte.
      in.statusDipoleBits = c.model != survey::kModelRz45;
      const survey::MeterDecoded d = survey::DecodeMeter(frame, in);
      channels = d.channels;
      marker = d.marker;
    }
    // 'N' is the marker that every default-line frame must decode to.
    ASSERT_EQ(marker, 'N') << i;
    for (int ch : c.plotted) {
      ASSERT_TRUE(channels.valid[ch]) << "frame " << i << " leaves channel " << ch << " undrawn";
      const int scale = ScaleOf(c.model, ch);
      EXPECT_GE(channels.value[ch], c.scaleMin[scale]) << i << " channel " << ch;
      EXPECT_LE(channels.value[ch], c.scaleMax[scale]) << i << " channel " << ch;
      low[ch] = std::min(low[ch], channels.value[ch]);
      high[ch] = std::max(high[ch], channels.value[ch]);
    }
  }
  for (int ch : c.plotted) {
    const int scale = ScaleOf(c.model, ch);
    // For example, RZ12 conductivity on 0 to 500 must span more than 62.5, and inphase on -25 to
    // 25 must span more than 6.25.
    EXPECT_GT(high[ch] - low[ch], (c.scaleMax[scale] - c.scaleMin[scale]) / 8) << "channel " << ch << " hardly moves";
  }
}

INSTANTIATE_TEST_SUITE_P(Models, SurveyLine, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// ---- RZ27-MK2 scripts --------------------------------------------------------------------------

TEST(Mk2Script, ParsesSegmentsAndRefusesBadOnes) {
  std::vector<sim::Mk2Segment> segments;
  std::string error;
  // A segment is a duration, a status and six counts, with an optional marker flag after them, or
  // "line" in place of the counts. Segments are split by newlines or ';', '#' starts a comment,
  // and numbers may be in hex.
  ASSERT_TRUE(sim::ParseMk2Script("# vertical, then horizontal with the marker\n"
                                  "2500 6 0x8200 0x8100 0x8300 0x8200 250 256\n"
                                  " ; 1000 2 0x8100 0x8080 0x8100 0x8080 0xFA 0x100 1;"
                                  "3000 6 line",
                                  &segments, &error))
      << error;
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_TRUE(segments[2].line);
  EXPECT_FALSE(segments[0].line);
  EXPECT_EQ(segments[0].durationMs, 2500.0);
  EXPECT_EQ(segments[0].status, 6u);
  EXPECT_EQ(segments[0].counts[2], 0x8300);
  EXPECT_EQ(segments[0].counts[5], 256);
  EXPECT_FALSE(segments[0].marker);
  EXPECT_EQ(segments[1].status, 2u);
  // The trailing 1 of the second segment sets its marker.
  EXPECT_TRUE(segments[1].marker);
  EXPECT_TRUE(sim::ScriptUsesMarker(segments));

  // Each of these must be refused: an empty script or one with only a comment, too few counts, a
  // zero duration, a status over 255, a count over 0xFFFF or below 0, a marker flag other than 0
  // or 1, a field after the flag, a duration in exponent form, and any field after "line".
  for (const char* bad : {"", "# nothing", "100 6 1 2 3 4 5", "0 6 1 2 3 4 5 6", "100 256 1 2 3 4 5 6",
                          "100 6 1 2 3 4 5 0x10000", "100 6 1 2 3 4 5 6 2", "100 6 1 2 3 4 5 6 1 9", "100 6 -1 2 3 4 5 6",
                          "1e3 6 1 2 3 4 5 6", "100 6 line 2", "100 6 line 0 0", "100 6 line 1 2 3 4 5 6"}) {
    error.clear();
    EXPECT_FALSE(sim::ParseMk2Script(bad, &segments, &error)) << bad;
    // A refusal must also leave a message.
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Frames every period from the segment their time falls in; the marker line changes at the
// segment starts, before the frames due then; the stream ends with the last segment.
TEST(Mk2Script, FramesFollowTheSegmentsAndTheMarkerLine) {
  sim::Mk2Segment v, h;
  v.durationMs = 100;
  h.durationMs = 100;
  // Frames are told apart below by their status byte (6 in v, 2 in h) and by byte 6, the high byte
  // of count 2 (0x81 from 0x8100 in h).
  h.status = 2;
  h.counts[2] = 0x8100;
  h.marker = true;
  sim::Mk2Segment v2 = v;
  v2.durationMs = 94;
  sim::Mk2ScriptStream stream({v, h, v2}, 47, 47);
  // The total is the segments' durations added up: 100 + 100 + 94.
  EXPECT_EQ(stream.DurationMs(), 294.0);
  const std::vector<Chunk> chunks = All(stream);
  std::vector<std::string> seen;
  for (const Chunk& c : chunks) {
    char text[32];
    if (c.kind == ChunkKind::kLines) {
      snprintf(text, sizeof text, "L%u@%.0f", c.lines, c.atMs);
    } else {
      snprintf(text, sizeof text, "%c%02X@%.0f", c.bytes[1] == 6 ? 'V' : 'H', static_cast<unsigned char>(c.bytes[6]),
               c.atMs);
    }
    seen.push_back(text);
  }
  // With frames every 47 ms, the segments get frames at 47 and 94, 141 and 188, and 235 and 282.
  // The lines go to 16 (MS_CTS_ON) at 100, as the marked segment starts, and back to 0 at 200. No
  // frame is sent at 294, where the stream ends.
  EXPECT_EQ(seen, (std::vector<std::string>{"V82@47", "V82@94", "L16@100", "H81@141", "H81@188", "L0@200",
                                            "V82@235", "V82@282"}));
  EXPECT_EQ(chunks[0].bytes, sim::Mk2Frame('T', 6, v.counts));
}

// On a virtual port the marker line changes at its tick, so a reader that reads the lines before
// each frame sees the marker with the frames of its segment.
TEST(Mk2Script, TheMarkerLineReachesAVirtualPortAtItsTick) {
  plat::test::UseTempRoot();
  // The virtual clock in Auto mode moves on by itself while reads wait, so the scheduled chunks
  // and line changes reach the port.
  plat::test::UseVirtualClock(50000, plat::test::MakeSystemTime(2013, 3, 5, 14, 7, 9), plat::test::ClockMode::Auto);
  sim::Mk2Segment v, marked;
  v.durationMs = 100;
  marked.durationMs = 100;
  marked.marker = true;
  sim::Mk2ScriptStream stream({v, marked, v}, 47, 47);
  auto port = plat::test::AttachVirtualPort(1);
  const DWORD start = GetTickCount();
  // Queues the whole stream on the port, timed from the current tick.
  sim::FeedVirtualPort(*port, stream, start);
  HANDLE h = CreateFileW(L"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Read interval 65535 with a total of 1000 ms per byte plus 1000 ms; a read that brings nothing
  // once the stream is over ends the loop.
  COMMTIMEOUTS t{65535, 1000, 1000, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(h, &t));
  survey::Rz27Mk2Framer framer;
  std::vector<DWORD> linesAtFrames;
  DWORD lines = 0;
  for (;;) {
    // The lines are sampled before each byte is read, so a frame is paired with the state in force
    // when its bytes began.
    GetCommModemStatus(h, &lines);
    unsigned char b = 0;
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, &b, 1, &got, nullptr));
    if (got == 0) break;
    if (framer.Push(b) == FrameStep::kAccepted) linesAtFrames.push_back(lines);
  }
  CloseHandle(h);
  // Two frames per segment: only those of the middle, marked segment see CTS on.
  EXPECT_EQ(linesAtFrames, (std::vector<DWORD>{0, 0, MS_CTS_ON, MS_CTS_ON, 0, 0}));
  plat::test::Reset();
}

// ---- Timing on the virtual clock -------------------------------------------------------------

class VirtualTiming : public ::testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override {
    plat::test::UseTempRoot();
    plat::test::UseVirtualClock(50000, plat::test::MakeSystemTime(2013, 3, 5, 14, 7, 9),
                                plat::test::ClockMode::Auto);
  }
  void TearDown() override { plat::test::Reset(); }
};

// The test thread reads the port one byte at a time with the instrument port's time-outs, as the
// readers do, and notes the tick of each frame it finds.
TEST_P(VirtualTiming, FramesArriveAtTheirExactPeriod) {
  const ModelCase& c = GetParam();
  sim::InstrumentOptions o = Options(c.model, c.shortFrames);
  o.count = 12;
  o.garbageRate = 0.5;
  o.partialRate = 0.5;
  sim::InstrumentStream stream(o);
  auto port = plat::test::AttachVirtualPort(1);
  // Starting 10 ms ahead puts the first frame after the present tick.
  const DWORD start = GetTickCount() + 10;
  std::vector<Chunk> fed;
  sim::FeedVirtualPort(*port, stream, start, &fed);

  HANDLE h = CreateFileW(L"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Time-outs matching those of the instrument port's readers.
  COMMTIMEOUTS t{65535, 1000, 1000, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(h, &t));
  const sim::Family family = sim::FindModel(c.model)->family;
  survey::MeterFramer meter(sim::KeptLength(o));
  survey::Zol12Framer zol;
  survey::Rz27Mk2Framer mk2;
  std::vector<DWORD> ticks;
  while (ticks.size() < 12) {
    unsigned char b = 0;
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, &b, 1, &got, nullptr));
    if (got == 0) break;
    const FrameStep s = family == sim::Family::kMeter   ? meter.Push(b)
                        : family == sim::Family::kZol12 ? zol.Push(b)
                                                        : mk2.Push(b);
    // The tick when the frame's last byte was read; the port delivers each chunk at its own tick.
    if (s == FrameStep::kAccepted) ticks.push_back(GetTickCount());
    // On a ZOL12 rejection the port is purged, which drops what had come of that chunk; Framed
    // mirrors this with its break.
    if (s == FrameStep::kRejected && family == sim::Family::kZol12) PurgeComm(h, PURGE_TXCLEAR | PURGE_RXCLEAR);
  }
  CloseHandle(h);
  ASSERT_EQ(ticks.size(), 12u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    // For example, RZ27Short frame 5 must be read at start + 360. Every period here is a whole
    // number of milliseconds, so llround is exact.
    EXPECT_EQ(ticks[i], start + static_cast<DWORD>(std::llround(c.periodMs * static_cast<double>(i)))) << i;
  }
}

// The first frames are left empty because this test does not look at frame bytes.
INSTANTIATE_TEST_SUITE_P(Models, VirtualTiming,
                         ::testing::Values(ModelCase{"RZ12", 0, false, 91.0, ""},
                                           ModelCase{"RZ27Short", 3, true, 72.0, ""},
                                           ModelCase{"RZ45", 4, false, 91.0, ""},
                                           ModelCase{"ZOL12", 6, false, 1000.0, ""},
                                           ModelCase{"RZ27MK2", 7, false, 47.0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- NMEA ------------------------------------------------------------------------------------

struct Line {
  std::string text;
  // 1 for a good checksum and 0 otherwise; the tests add verdicts to count good lines.
  int verdict;
};

// The lines a GPS reader cuts from the chunks, with their verdicts.
std::vector<Line> Lines(const std::vector<Chunk>& chunks) {
  survey::NmeaLineAssembler a;
  std::vector<Line> lines;
  for (const Chunk& c : chunks) {
    for (char ch : c.bytes) {
      // Push reports true once a whole line has been assembled; the line and its length then give
      // the verdict.
      if (a.Push(static_cast<unsigned char>(ch), 0)) {
        lines.push_back({a.Line(), survey::NmeaChecksumVerdict(a.Line(), static_cast<size_t>(a.Length()))});
      }
    }
  }
  return lines;
}

TEST(GpsSim, SynthesisedSentences) {
  sim::GpsOptions o;
  o.count = 4;
  o.rateHz = 5;
  sim::NmeaStream stream(o);
  const std::vector<Chunk> chunks = All(stream);
  // Each cycle is a GGA, a GSA and an RMC, so four cycles make 12 chunks.
  ASSERT_EQ(chunks.size(), 12u);
  EXPECT_EQ(chunks[0].bytes, "$GPGGA,101530.00,5130.0000,N,00010.0000,W,1,08,1.0,50.0,M,45.0,M,,*43\r\n");
  EXPECT_EQ(chunks[1].bytes.rfind("$GPGSA,", 0), 0u);
  EXPECT_EQ(chunks[2].bytes.rfind("$GPRMC,101530.00,A,", 0), 0u);
  EXPECT_EQ(chunks[3].bytes.rfind("$GPGGA,101530.20,", 0), 0u);
  // At 5 Hz cycles are 200 ms apart, and the GGA time moves on by 0.20 s.
  EXPECT_DOUBLE_EQ(chunks[3].atMs, 200.0);
  const std::vector<Line> lines = Lines(chunks);
  ASSERT_EQ(lines.size(), 12u);
  for (const Line& l : lines) EXPECT_EQ(l.verdict, 1) << l.text;
}

// A GGA or RMC line's fix in metres north and east of the synthetic fixes' start.
struct Place {
  double north, east;
};
Place PlaceOf(const std::string& line) {
  std::vector<std::string> f;
  for (size_t at = 0;;) {
    const size_t comma = line.find(',', at);
    // The last field has no comma after it; substr with npos takes the rest of the line.
    f.push_back(line.substr(at, comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // The RMC has a time and a status field before its latitude, so the latitude comes one field
  // later than in the GGA.
  const size_t lat = line.rfind("$GPRMC,", 0) == 0 ? 3 : 2;
  const auto minutes = [](const std::string& v, size_t degreeDigits, bool negative) {
    // The value is ddmm.mmmm (dddmm.mmmm for longitude): the leading degree digits times 60, plus
    // the minutes.
    const double m = std::stod(v.substr(0, degreeDigits)) * 60 + std::stod(v.substr(degreeDigits));
    return negative ? -m : m;
  };
  constexpr double kMetresPerMinute = 1852;
  const double north = minutes(f.at(lat), 2, f.at(lat + 1) == "S") - (51 * 60 + 30);
  // The synthetic start is 10 minutes west, read here as -10, so adding 10 puts the start at zero
  // east.
  const double east = minutes(f.at(lat + 2), 3, f.at(lat + 3) == "W") + 10;
  // 1852 m is a minute of latitude; a minute of longitude is shorter by cos 51.5°, about 0.62.
  return {north * kMetresPerMinute, east * kMetresPerMinute * std::cos(51.5 * M_PI / 180)};
}

// The fix walks south at the pace asked for, by the time of its cycle: each cycle's GGA and RMC
// give the same place, every sentence keeps a good checksum, and the RMC gives speed and course.
TEST(GpsSim, TheFixWalksSouthAtItsPace) {
  struct Case {
    const char* name;
    double rateHz;
    double asked;        // the pace asked for; below 0 none
    double walkMps;      // the pace the fixes show
    const char* motion;  // the RMC's speed (knots) and course fields
  } cases[] = {
      {"a walking pace by default", 1, -1, 1.0, "1.9,180.0"},
      {"five fixes a second", 5, -1, 1.0, "1.9,180.0"},
      {"a brisker pace", 2, 2.5, 2.5, "4.9,180.0"},
      {"standing still", 1, 0, 0, "0.0,0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::GpsOptions o;
    o.count = 120;
    o.rateHz = c.rateHz;
    // When no pace is asked for, the stream's default pace is kept; the fixes show it as 1.0 m/s.
    if (c.asked >= 0) o.walkMps = c.asked;
    sim::NmeaStream stream(o);
    const std::vector<Line> lines = Lines(All(stream));
    // 120 cycles of three sentences each.
    ASSERT_EQ(lines.size(), 360u);
    for (size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].verdict, 1) << lines[i].text;
      if (i % 3 == 1) continue;  // the GSA
      // Lines i, i+1 and i+2 for i divisible by 3 belong to cycle i/3, at i/3 divided by rateHz
      // seconds.
      const double seconds = static_cast<double>(i / 3) / c.rateHz;
      const Place p = PlaceOf(lines[i].text);
      // Four decimals of a minute: 0.19 m north, 0.12 m east here.
      EXPECT_NEAR(p.north, -c.walkMps * seconds, 0.1) << lines[i].text;
      EXPECT_NEAR(p.east, 0, 0.1) << lines[i].text;
      if (i % 3 == 2) {
        // 1 m/s is about 1.94 knots, shown as 1.9, and 2.5 m/s is 4.9 knots. The fields are found
        // between the longitude's hemisphere and the date field.
        EXPECT_NE(lines[i].text.find(std::string(",W,") + c.motion + ",050313,"), std::string::npos) << lines[i].text;
      }
    }
  }
}

struct GpsCase {
  const char* name;
  // Changes the default options for this case.
  void (*set)(sim::GpsOptions&);
  int lines;
  int good;
};

void PrintTo(const GpsCase& c, std::ostream* os) { *os << c.name; }

class GpsTable : public ::testing::TestWithParam<GpsCase> {};

TEST_P(GpsTable, LinesAndVerdicts) {
  sim::GpsOptions o;
  o.count = 20;
  // The seed is fixed, so the counts of lines and good lines are exact; 20 cycles give 60 lines
  // when nothing is silenced.
  o.seed = 5;
  GetParam().set(o);
  sim::NmeaStream stream(o);
  const std::vector<Line> lines = Lines(All(stream));
  int good = 0;
  for (const Line& l : lines) good += l.verdict;
  EXPECT_EQ(static_cast<int>(lines.size()), GetParam().lines);
  EXPECT_EQ(good, GetParam().good);
}

INSTANTIATE_TEST_SUITE_P(
    Options, GpsTable,
    ::testing::Values(GpsCase{"AllGood", [](sim::GpsOptions&) {}, 60, 60},
                      GpsCase{"AllSpoilt", [](sim::GpsOptions& o) { o.badChecksumRate = 1; }, 60, 0},
                      GpsCase{"LfOnlyIsBad", [](sim::GpsOptions& o) { o.lfOnly = true; }, 60, 0},
                      // Garbage holds no '$' or LF: the next '$' drops it.
                      GpsCase{"GarbageDropped", [](sim::GpsOptions& o) { o.garbageRate = 1; }, 60, 60},
                      // Cycles 5 to 9 (5 s to 9.999 s) fall silent.
                      GpsCase{"Silence",
                              [](sim::GpsOptions& o) {
                                // At the default one cycle a second, 5000 ms starts cycle 5, and
                                // 5000 ms of silence takes out five cycles, or 15 lines.
                                o.silenceAtMs = 5000;
                                o.silenceMs = 5000;
                              },
                              45, 45}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GpsSim, SpoiltShareFollowsTheRate) {
  sim::GpsOptions o;
  o.count = 400;
  o.badChecksumRate = 0.25;
  sim::NmeaStream stream(o);
  int bad = 0;
  // 400 cycles give 1200 lines; at a rate of 0.25, about 300 of them should be bad.
  for (const Line& l : Lines(All(stream))) bad += 1 - l.verdict;
  EXPECT_GT(bad, 200);
  EXPECT_LT(bad, 400);
}

TEST(GpsSim, ReplaysFileLinesInCycles) {
  const std::string file =
      "$GPGGA,1*00\r\n$GPGSA,1*00\r\n$GPRMC,1*00\r\n"
      "$GPGGA,2*00\r\n$GPRMC,2*00";  // the last line without its end
  sim::GpsOptions o;
  o.rateHz = 2;
  // Without a count, the file is played once, with a new cycle at each GGA line.
  sim::NmeaReplay once(file, o);
  std::vector<Chunk> chunks = All(once);
  ASSERT_EQ(chunks.size(), 5u);
  EXPECT_EQ(chunks[2].bytes, "$GPRMC,1*00\r\n");
  EXPECT_EQ(chunks[4].bytes, "$GPRMC,2*00");
  EXPECT_DOUBLE_EQ(chunks[2].atMs, 0.0);
  // The second cycle's GGA comes 500 ms in, at 2 Hz; the first cycle's lines all share time 0.
  EXPECT_DOUBLE_EQ(chunks[3].atMs, 500.0);

  o.count = 5;  // round the file: cycles 0 to 4
  sim::NmeaReplay looped(file, o);
  chunks = All(looped);
  // The cycles alternate between the file's three-line and two-line cycles: 3 + 2 + 3 + 2 + 3 = 13
  // chunks.
  ASSERT_EQ(chunks.size(), 13u);
  EXPECT_EQ(chunks[5].bytes, "$GPGGA,1*00\r\n");
  // Chunk 5 opens cycle 2, which starts the file again and is due at 1000 ms; cycle 4 is due at
  // 2000 ms.
  EXPECT_EQ(chunks[5].index, 2);
  EXPECT_DOUBLE_EQ(chunks.back().atMs, 2000.0);
}

}  // namespace
