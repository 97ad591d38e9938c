// The fixture of both programs' profile tests: a stand-in logging screen with CurveWnd, a run's
// start as the Go command leaves it (the settings, the data file with its header, first line and
// "$STARTED"), recorded readings as the reading handlers take them, a live run with calibration,
// GPS and event records among its readings, the redraw from the file, and what the plot shows
// (each shown channel's pixels, the polylines of a channel).
//
// A program's profile test includes this once, after its own headers and two names, and so runs the
// cases written here:
//   namespace test_support { namespace profile_program = desktop; }  // the program's namespace
//   profile_program::ProfileHooks, what differs between the programs:
//     SetUp(): the layer a case starts on
//     UseBuild(model): the build, with the drive root and clock a run needs
//     OpenScreen(portrait): the stand-in screen; its CurveWnd, null when it could not be made
//       (the handheld then takes its model's default settings, which follow from the screen)
//     Repaint(curve): CurveWnd erased and painted at once, as the logging commands do before a
//       redraw; NewestColumn(): the newest point's column
//     CreateDataFile(): the run's data file; WriteEvent(text): an event record of `text`
//     Decode(): the reading handler's decode of LinkState.frame
//     Rz12Frame(i): reading i of a ramp of RZ12 frames whose channels 0 and 2 lie clear of the grid
//     kOldestFirst: whether the redraw draws each piece of curve from its oldest point
#pragma once

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pixel_sets.h"
#include "profile_frames.h"

namespace test_support::profile_run {
namespace {  // one program's tests per test file

using namespace profile_program;  // the program's state, decoders, record writers and plot
using Program = profile_program::ProfileHooks;
using survey::test::PixelSet;
constexpr const COLORREF* kColours = survey::test::kTraceColours;

class ProfileRunTest : public ::testing::Test {
 protected:
  void SetUp() override { Program::SetUp(); }
  void TearDown() override {
    ResetEngineState();
    plat::test::Reset();
  }

  // The build, the screen and the run's settings: the survey mode, the dipole (which pick the
  // channels shown) and the test's trace colours.
  void Prepare(int model, int surveyMode = 0, int dipole = 0, bool portrait = false) {
    Program::UseBuild(model);
    for (int c = 0; c < 8; ++c) SurveySettings.traceColour[c] = static_cast<int32_t>(kColours[c]);
    curve_ = Program::OpenScreen(portrait);
    ASSERT_NE(curve_, nullptr);
    SurveySettings.surveyMode = surveyMode;
    SurveySettings.dipole = dipole;
    PlotState.groupsPerStation = 1;
    SelectTraces();
  }

  // Prepare, and a new data file with its header, first line and "$STARTED": the state at the
  // first reading after Go.
  void Start(int model, int surveyMode = 0, int dipole = 0, bool portrait = false) {
    Prepare(model, surveyMode, dipole, portrait);
    LinkState.frameLength = model == kModelRz27Mk2 ? 14 : 12;
    SurveyRun.dataFileName = "RUN";
    ASSERT_TRUE(Program::CreateDataFile());
    ASSERT_TRUE(WriteFileHeader());
    ASSERT_TRUE(WriteLineHeader());
    ASSERT_TRUE(WriteTimeRecord());
    Program::Repaint(curve_);
    ASSERT_TRUE(Program::WriteEvent("$STARTED", 'X'));
    SurveyRun.state = kRunLogging;
  }

  // One recorded reading as the reading handlers take it: decode, count it at its station, tag,
  // write, then the rows and the live point.
  void Live(const std::string& frame) {
    std::memset(LinkState.frame, 0, sizeof LinkState.frame);
    std::memcpy(LinkState.frame, frame.data(), frame.size());
    LinkState.lastFrameTick = ++tick_;
    const bool mk2 = BuildConfig.modelIndex == kModelRz27Mk2;
    Program::Decode();
    SurveyRun.readingsAtStation += 1;
    if (SurveyRun.readingsAtStation >= 2) LinkState.frame[0] = static_cast<unsigned char>('0' + SurveyRun.readingsAtStation);
    ASSERT_TRUE(mk2 ? WriteRz27Mk2Reading(LinkState.frame) : WriteReadingRecord());
    if (SurveyRun.readingsAtStation >= PlotState.groupsPerStation) SurveyRun.readingsAtStation = 0;
    int32_t rows[8] = {};
    TracesToRows(rows);
    HDC dc = GetDC(curve_);
    PlotReadingPoint(dc, rows);
    ReleaseDC(curve_, dc);
  }

  // `readings` frames recorded live, with GPS records before every seventh from the fourth on and
  // a "note" event before every 23rd from the sixth on; at `calibrateAt` (-1: never) the RZ27-MK2
  // takes new offsets and records them.
  void LiveRun(int readings, const std::function<std::string(int)>& frame, int calibrateAt) {
    for (int i = 0; i < readings; ++i) {
      if (i == calibrateAt) {
        for (int k = 0; k < 6; ++k) Rz27Mk2Calibration.previous[k] = SurveySettings.mk2Offset[k];
        const float offsets[6] = {30.0f, -20.0f, 4.0f, 2.0f, 0.0f, 0.0f};
        std::memcpy(SurveySettings.mk2Offset, offsets, sizeof offsets);
        ASSERT_TRUE(WriteCalibrationRecords());
      }
      if (i % 7 == 3) {
        ASSERT_TRUE(WriteGpsRecords("$GPGGA,140709.00,5000.0000,N,00100.0000,W,1,08,1.0,10.0,M,,M,,*47", tick_,
                                    '@', '#'));
      }
      if (i % 23 == 5) {
        ASSERT_TRUE(Program::WriteEvent("note", 'C'));
      }
      Live(frame(i));
    }
  }

  // Pixels of each shown channel's colour in the scrolling part of the plot (to the newest
  // column's right neighbour; any labels start beyond it).
  std::map<COLORREF, PixelSet> Curves() {
    std::map<COLORREF, PixelSet> out;
    for (int c = 0; c < 8; ++c) {
      if (PlotState.traceShown[c] != 1) continue;
      PixelSet& set = out[kColours[c]];
      for (int x = 0; x <= Program::NewestColumn() + 1; ++x) {
        for (int y : survey::test::RowsOfColour(curve_, x, kColours[c])) set.insert({x, y});
      }
    }
    return out;
  }

  // Drawing calls on CurveWnd of one kind (and pen colour, unless 0), in drawing order.
  std::vector<plat::test::DrawEntry> Drawn(plat::test::DrawOp op, COLORREF pen = 0) {
    std::vector<plat::test::DrawEntry> out;
    for (const plat::test::DrawEntry& e : plat::test::DrawLog()) {
      if (e.op == op && e.window == curve_ && (pen == 0 || e.penColor == pen)) out.push_back(e);
    }
    return out;
  }
  // Polylines drawn in a channel's colour, in drawing order.
  std::vector<std::vector<POINT>> Polylines(int channel) {
    std::vector<std::vector<POINT>> out;
    for (const plat::test::DrawEntry& e : Drawn(plat::test::DrawOp::Polyline, kColours[channel])) out.push_back(e.points);
    return out;
  }

  // The newest and the oldest point of a piece of curve as the redraw drew it.
  static const POINT& Newest(const std::vector<POINT>& piece) {
    return Program::kOldestFirst ? piece.back() : piece.front();
  }
  static const POINT& Oldest(const std::vector<POINT>& piece) {
    return Program::kOldestFirst ? piece.front() : piece.back();
  }

  // A repaint, then the redraw from the file with the drawing log on.
  void Redraw() {
    Program::Repaint(curve_);
    plat::test::ClearDrawLog();
    plat::test::EnableDrawLog(true);
    RedrawProfile(curve_);
    plat::test::EnableDrawLog(false);
  }

  HWND curve_ = nullptr;
  uint32_t tick_ = Program::kStartTick;
};

// Ten readings, a station record and ten more: every curve is drawn in two pieces of ten points,
// the newer one reaching the newest column; the station record leaves 2 columns more between the
// pieces than one reading does, and no curve crosses the column between them.
TEST_F(ProfileRunTest, AStationRecordBreaksEveryCurveAndLeavesTwoMoreColumns) {
  Start(kModelRz12);
  for (int i = 0; i < 10; ++i) Live(Program::Rz12Frame(i));
  SurveyRun.station = 125.0;
  ASSERT_TRUE(WriteStationRecord());
  ASSERT_TRUE(WriteTimeRecord());
  for (int i = 10; i < 20; ++i) Live(Program::Rz12Frame(i));
  Redraw();
  const int newest = Program::NewestColumn();
  for (int channel : {0, 2}) {
    SCOPED_TRACE(channel);
    const std::vector<std::vector<POINT>> lines = Polylines(channel);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 10u);
    ASSERT_EQ(lines[1].size(), 10u);
    EXPECT_EQ(Newest(lines[0]).x, newest);
    EXPECT_EQ(Oldest(lines[0]).x, newest - 18);
    EXPECT_EQ(Newest(lines[1]).x, newest - 22);
    EXPECT_EQ(Oldest(lines[1]).x, newest - 40);
    EXPECT_TRUE(survey::test::RowsOfColour(curve_, newest - 20, kColours[channel]).empty());
  }
}

}  // namespace
}  // namespace test_support::profile_run
