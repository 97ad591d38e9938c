// The instrument simulator's default stream (its survey line) as this program decodes and plots it
// on each model's default setup: every channel the plot draws stays inside its default scale and
// rises and falls over a good part of it, through the line's anomalies and the top of its drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "desktop/engine/decoders.h"
#include "desktop/engine/models.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "desktop_test_support.h"
#include "sim/instrument.h"
#include "sim/survey_line.h"

namespace desktop {
namespace {

using DefaultStream = test::EngineTest;

// Decodes a frame as the build's reading handler does, into TraceSet.
void Decode(const std::string& frame) {
  unsigned char bytes[32] = {};
  memcpy(bytes, frame.data(), std::min(frame.size(), sizeof bytes));
  if (ThisModel().rz27Mk2Frames) {
    float f[6];
    int32_t raw[6];
    char dipole = 0, marker = 0;
    DecodeRz27Mk2Frame(bytes, f[0], f[1], f[2], f[3], raw[0], raw[1], raw[2], raw[3], f[4], f[5], raw[4], raw[5],
                       dipole, marker);
  } else {
    float value1 = 0, value2 = 0;
    char dipole = 0, marker = 0;
    int16_t range = 0;
    int32_t kind = 0;
    uint16_t range2 = 0;
    DecodeMeterFrame(bytes, value1, value2, dipole, range, marker, kind, range2);
  }
}

TEST_F(DefaultStream, StaysInsideEveryModelsDefaultScales) {
  constexpr int32_t kPlotHeight = 300;
  // Past the top of the background's drift, with an anomaly's peak on it.
  const long frames = static_cast<long>(sim::kLineDriftFrames + 2 * sim::kLineAnomalyEvery);
  int checked = 0;
  for (const ModelRow& row : kModelRows) {
    // The builds whose run start reads streamed frames and plots them: not the RZ56 builds, whose
    // instrument answers requests, nor the ZOL12, whose logging window takes no reading.
    if (row.reader != RunReader::kMeter && row.reader != RunReader::kProbed && row.reader != RunReader::kMk2) continue;
    SCOPED_TRACE(row.windowTitle);
    test::UseBuild(row.model);
    ScreenLayout.plotHeight = kPlotHeight;
    SetDefaultSettings();
    sim::InstrumentOptions o;
    o.model = row.model;
    o.line = true;
    const sim::InstrumentStream stream(o);
    int32_t low[TraceSetData::kChannels], high[TraceSetData::kChannels];
    std::fill(std::begin(low), std::end(low), INT32_MAX);
    std::fill(std::begin(high), std::end(high), INT32_MIN);
    for (long i = 0; i < frames; ++i) {
      Decode(stream.Frame(i));
      int32_t rows[TraceSetData::kChannels] = {};
      TracesToRows(rows);
      for (int c = 0; c < TraceSetData::kChannels; ++c) {
        if (TraceSet.traceValid[c] == 0 || row.channelGroups[c] == 0) continue;
        ASSERT_GE(rows[c], 0) << "frame " << i << ", channel " << c << ": " << TraceSet.traceValue[c];
        ASSERT_LE(rows[c], kPlotHeight) << "frame " << i << ", channel " << c << ": " << TraceSet.traceValue[c];
        low[c] = std::min(low[c], rows[c]);
        high[c] = std::max(high[c], rows[c]);
      }
    }
    int plotted = 0;
    for (int c = 0; c < TraceSetData::kChannels; ++c) {
      if (low[c] > high[c]) continue;
      ++plotted;
      EXPECT_GE(high[c] - low[c], kPlotHeight / 8) << "channel " << c << " hardly moves";
    }
    EXPECT_GT(plotted, 0);
    ++checked;
  }
  EXPECT_EQ(checked, 7);  // RZ12, RZ27B, RZ27-DD, RZ27, RZ45, RZ89, RZ27-MK2
}

}  // namespace
}  // namespace desktop
