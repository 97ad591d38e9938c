// The logging window's geometry: children, button sets and text fields for the standard window with
// a line height of 18, per build.
#include "desktop/ui/logging_layout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace desktop {
namespace {

// Widths as a font of 7 pixels a character would give (bold 8, large 9); tn 16.
LayoutWidths FixedWidths() {
  // Each entry comes from its text's length and font alone, so every expected width below can be
  // worked out by hand; for example, an eight-character bold text measures 8 × 8 = 64.
  LayoutWidths w;
  for (int i = 0; i < kLayoutTextCount; ++i) {
    const LayoutTextInfo info = LayoutTextOf(static_cast<LayoutText>(i));
    // Large is checked before bold, and every other font falls to 7 pixels a character.
    const int perChar = info.font == LayoutFont::kLarge ? 9 : info.font == LayoutFont::kBold ? 8 : 7;
    w.width[i] = perChar * static_cast<int32_t>(std::strlen(info.text));
  }
  // A value field starting on the last row, 516, ends 16 lower at 532, the foot of the boxes.
  w.stationsHeight = 16;
  return w;
}

// Every expected number in the layout and button tests is for this 800 by 574 window with a line
// height of 18 and these fixed widths.
LoggingLayoutData Standard(LoggingKind kind) { return ComputeLoggingLayout({800, 574, 18, kind}, FixedWidths()); }

// Checking edge by edge makes a failure name the edge that differs, not the whole rectangle.
void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(LoggingGeometry, StandardWindowPlacesPlotAndNumbersPanel) {
  // The plot is 760 by 384 at (20, 20), so it ends at x 780 and y 404; the numbers panel starts 6
  // pixels under it at 410 and is 520 wide by 40 high.
  const LoggingGeometry g = ComputeLoggingGeometry(800, 574, 18);
  EXPECT_EQ(g.plotLeft, 20);
  EXPECT_EQ(g.plotTop, 20);
  EXPECT_EQ(g.plotWidth, 760);
  EXPECT_EQ(g.plotHeight, 384);
  EXPECT_EQ(g.numbersTop, 410);
  EXPECT_EQ(g.boxesWidth, 520);
  EXPECT_EQ(g.numbersHeight, 40);
  EXPECT_TRUE(HasNumbersPanel(g.boxesWidth));
  // The small layout's panel width goes negative: the panel is not shown.
  EXPECT_LT(ComputeLoggingGeometry(240, 320, 18).boxesWidth, 0);
  // HasNumbersPanel is given only the width, so the 240 by 320 window is judged by its negative
  // panel width alone.
  EXPECT_FALSE(HasNumbersPanel(ComputeLoggingGeometry(240, 320, 18).boxesWidth));
}

// The three boxes stand between the rows and the frame's foot; where the window leaves a box no
// width (the small layout leaves all three none), the box and every field in it are empty.
TEST(LoggingLayout, ABoxWithNoRoomHasNoFields) {
  const LoggingLayoutData standard = Standard(LoggingKind::kMeter);
  // The boxes are 168, 164 and 168 wide with 10-pixel gaps between them, all from y 456 to 532.
  ExpectRect(standard.boxRect[0], 20, 456, 188, 532);
  ExpectRect(standard.boxRect[1], 198, 456, 362, 532);
  ExpectRect(standard.boxRect[2], 372, 456, 540, 532);

  // The fields are gathered into one array so each can be checked as an all-zero rectangle.
  const LoggingLayoutData small = ComputeLoggingLayout({240, 320, 18, LoggingKind::kMeter}, FixedWidths());
  const RECT fields[] = {small.fileRect,       small.totalStationsRect, small.totalTimeRect, small.lineNameRect,
                         small.stationRect,    small.lineStationsRect,  small.lineTimeRect,  small.gpsCountRect,
                         small.gpsFixRect,     small.gpsMarkRect[0],    small.gpsMarkRect[1], small.gpsPdopRect,
                         small.gpsSatRect,     small.gpsLatRect,        small.gpsLonRect};
  // HasRoom is false for each small box and true for each standard one, so one test covers both
  // outcomes.
  for (const RECT& box : small.boxRect) EXPECT_FALSE(HasRoom(box));
  for (const RECT& field : fields) ExpectRect(field, 0, 0, 0, 0);
  for (const RECT& box : standard.boxRect) EXPECT_TRUE(HasRoom(box));
  EXPECT_TRUE(HasRoom(standard.stationRect));
  EXPECT_TRUE(HasRoom(standard.gpsMarkRect[1]));
}

TEST(LoggingLayout, BoxesRowsAndNumberCellsOfTheStandardWindow) {
  const struct {
    LoggingKind kind;
    int cells;
    LONG cellX[5];
  } cases[] = {
      {LoggingKind::kMeter, 4, {34, 164, 294, 424, 0}},
      {LoggingKind::kRz56Mk2, 4, {34, 164, 294, 424, 0}},
      {LoggingKind::kMk2, 5, {17, 121, 225, 329, 433}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const LoggingLayoutData l = Standard(c.kind);
    // Five rows 14 apart, starting 4 below the boxes' top of 456.
    const int32_t rows[5] = {460, 474, 488, 502, 516};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(l.rowY[r], rows[r]);
    // Each box edge lies in the middle of a gap: 193 between 188 and 198, and 367 between 362 and
    // 372.
    EXPECT_EQ(l.boxEdge[0], 193);
    EXPECT_EQ(l.boxEdge[1], 367);
    // The cells split the 520-wide panel evenly: four cells step by 130 (4 × 130 = 520) and five
    // by 104 (5 × 104 = 520), and each caption starts where its value does.
    EXPECT_EQ(l.numberCells, c.cells);
    for (int i = 0; i < c.cells; ++i) {
      EXPECT_EQ(l.valueRect[i].left, c.cellX[i]) << i;
      EXPECT_EQ(l.captionRect[i].left, c.cellX[i]) << i;
    }
    // Both rows span the panel from x 2 to 519; the caption row ends at 18, and the value row
    // fills 20 to 40, the panel's full height.
    ExpectRect(l.captionRowRect, 2, 4, 519, 18);
    ExpectRect(l.valueRowRect, 2, 20, 519, 40);
    // Value fields are tn high from their row.
    ExpectRect(l.lineTimeRect, l.lineValueX, 516, 352, 532);
  }
}

TEST(LoggingLayout, StatusStripFollowsTheMeasuredWidthsPerBuild) {
  const LayoutWidths w = FixedWidths();
  using T = LayoutText;
  const LoggingLayoutData meter = Standard(LoggingKind::kMeter);
  // Each field is its text's width plus 10; the state field starts at 23, and the gaps after it
  // differ per build: 30 then 40 for the meter, 30 before the mode for kRz45, and 10 for kMk2.
  ExpectRect(meter.stateRect, 23, 0, 23 + w[T::kMonitoring] + 10, 20);
  const LONG survey = meter.stateRect.right + 30;
  ExpectRect(meter.surveyModeRect, survey, 2, survey + w[T::kSurveyManual] + 10, 20);
  const LONG mode = meter.surveyModeRect.right + 40;
  ExpectRect(meter.modeRect, mode, 2, mode + w[T::kDipoleHorizontal] + 10, 20);
  // For the meter the battery field is only 2 wide and starts where the mode field ends, so the
  // marker's 20-pixel gap begins almost at the mode's end.
  ExpectRect(meter.batteryRect, meter.modeRect.right, 2, meter.modeRect.right + 2, 20);
  EXPECT_EQ(meter.markerRect.left, meter.batteryRect.right + 20);
  // Both scale fields end at 775: the top one sits in the status strip, and the bottom one is 18
  // high, from 405 to 423, just under the plot's foot at 404.
  ExpectRect(meter.scaleMaxRect, 775 - w[T::kScaleMeter] - 2, 2, 775, 20);
  ExpectRect(meter.scaleMinRect, meter.scaleMaxRect.left, 405, 775, 423);

  // kRz45 keeps the meter's gaps except the one before the mode, and measures its mode field with
  // its own dipole text.
  const LoggingLayoutData rz45 = Standard(LoggingKind::kRz45);
  EXPECT_EQ(rz45.modeRect.left, rz45.surveyModeRect.right + 30);
  EXPECT_EQ(rz45.modeRect.right - rz45.modeRect.left, w[T::kDipoleHorizontal40] + 10);

  const LoggingLayoutData rz56 = Standard(LoggingKind::kRz56Mk2);
  EXPECT_EQ(rz56.batteryRect.left, rz56.modeRect.right + 40);
  EXPECT_EQ(rz56.batteryRect.right - rz56.batteryRect.left, w[T::kBattery] + 2);
  EXPECT_EQ(rz56.scaleMaxRect.left, 775 - w[T::kScaleMv] - 2);

  const LoggingLayoutData mk2 = Standard(LoggingKind::kMk2);
  EXPECT_EQ(mk2.modeRect.left, mk2.surveyModeRect.right + 10);
  EXPECT_EQ(mk2.markerRect.left, mk2.modeRect.right + 5);
  // Here only kMk2 has an auto-calibration field: it starts 2 after the marker, is 60 wider than
  // its text, and moves the scale field to start 2 after it.
  ExpectRect(mk2.autoCalRect, mk2.markerRect.right + 2, 0, mk2.markerRect.right + 2 + w[T::kAutoCalOff] + 60, 20);
  EXPECT_EQ(mk2.scaleMaxRect.left, mk2.autoCalRect.right + 2);

  // The partial builds have no mode or battery field: the marker starts at 20.
  const LoggingLayoutData partial = Standard(LoggingKind::kPartial);
  // An absent field is an all-zero rectangle, the same form the small layout gives its fields.
  ExpectRect(partial.modeRect, 0, 0, 0, 0);
  ExpectRect(partial.batteryRect, 0, 0, 0, 0);
  EXPECT_EQ(partial.markerRect.left, 20);
}

TEST(LoggingLayout, ParameterBoxColumnsFollowTheirFormulas) {
  const LayoutWidths w = FixedWidths();
  using T = LayoutText;
  const LoggingLayoutData l = Standard(LoggingKind::kMeter);
  // Each column centres a sample text in its box's span, then shifts left by a fixed amount: the
  // file box spans 20 to 188 (the edge 193 less 5), the line box spans 193 to 367, and the GPS box
  // reuses that 174-pixel width starting from 367.
  EXPECT_EQ(l.fileBoxX, 20 + (193 - 5 - 20 - w[T::kStationsSample]) / 2 - 18);
  EXPECT_EQ(l.fileValueX, l.fileBoxX + w[T::kStationsLabel] + 18);
  EXPECT_EQ(l.lineBoxX, 193 + (367 - 193 - w[T::kStationsSample]) / 2 - 15);
  EXPECT_EQ(l.lineValueX, l.lineBoxX + w[T::kStationsLabel] + 9);
  EXPECT_EQ(l.gpsBoxX, 367 + (367 - 193 - w[T::kLonSample]) / 2);
  EXPECT_EQ(l.gpsValueX, l.gpsBoxX + w[T::kLonLabel] + 4);
  // p is the end of the phase text plus 6; the fix field stops 1 short of it, and the second mark
  // sits 20 to 35 past it, on the second row from 474 to 490.
  const LONG p = l.gpsBoxX + w[T::kPhase] + 6;
  ExpectRect(l.gpsFixRect, l.gpsBoxX, 474, p - 1, 490);
  ExpectRect(l.gpsMarkRect[1], p + 20, 474, p + 35, 490);
  EXPECT_EQ(l.satLabelX, l.gpsBoxX + w[T::kGdopNa] + 12);
  // The satellite field runs from just after its label to 520 on the third row, 16 high; the file
  // field ends at 183, 5 inside its box's right edge of 188.
  ExpectRect(l.gpsSatRect, l.satLabelX + w[T::kSatLabel] + 4, 488, 520, 504);
  ExpectRect(l.gpsLonRect, l.gpsValueX, 516, 530, 532);
  ExpectRect(l.fileRect, l.fileBoxX, 474, 183, 490);
}

TEST(LoggingButtons, SetsAndPlacesPerBuild) {
  struct Expected {
    int index;
    const char* caption;
    int32_t x, y, width, height;
  };
  // The buttons start at x 564 and y 424; one column is 214 wide, two columns are 106 wide at 564
  // and 674, and rows step by the height plus 3, so with a height of 25 they fall at 424, 451, 478
  // and 505.
  const struct {
    const char* name;
    LoggingKind kind;
    bool standBy;
    int32_t count;
    Expected check[3];
  } cases[] = {
      {"meter monitor", LoggingKind::kMeter, false, 3,
       {{0, "Data &File", 564, 424, 214, 34}, {1, "Scale &Readings", 564, 461, 214, 34}, {2, "E&xit", 564, 498, 214, 34}}},
      {"meter stand by", LoggingKind::kMeter, true, 7,
       {{0, "&GO (log data)", 564, 424, 214, 25}, {3, "&Comment", 564, 505, 106, 25}, {6, "E&xit", 674, 505, 106, 25}}},
      {"partial stand by", LoggingKind::kPartial, true, 7,
       {{4, "Scale &Rdgs", 674, 451, 106, 25}, {5, "&Profiles", 674, 478, 106, 25}, {1, "New &Line", 564, 451, 106, 25}}},
      {"rz56 monitor", LoggingKind::kRz56Mk2, false, 6,
       {{2, "E&xit", 564, 498, 106, 34}, {3, "N&ull", 674, 424, 106, 34}, {5, "&Ext. QC", 674, 498, 106, 34}}},
      {"rz56 stand by", LoggingKind::kRz56Mk2, true, 10,
       {{4, "E&xit", 564, 512, 106, 20}, {5, "N&ull", 674, 424, 106, 20}, {9, "&Profiles", 674, 512, 106, 20}}},
      {"mk2 monitor", LoggingKind::kMk2, false, 5,
       {{0, "Data &File", 564, 424, 214, 20}, {2, "C&alibrate RZ27-MK2", 564, 468, 214, 20}, {4, "E&xit", 564, 512, 214, 20}}},
      {"mk2 stand by", LoggingKind::kMk2, true, 9,
       {{0, "&GO (log data)", 564, 424, 214, 20}, {4, "Scale &Rdgs", 564, 512, 106, 20}, {8, "E&xit", 674, 512, 106, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoggingButtonPlan plan = PlanLoggingButtons(c.kind, 800, 574, 18);
    // The plan holds both sets at once, and the case picks which one to check; the pause button is
    // checked with the same values for every case.
    const ButtonSet& set = c.standBy ? plan.standBy : plan.monitor;
    EXPECT_EQ(set.count, c.count);
    for (const Expected& e : c.check) {
      SCOPED_TRACE(e.index);
      const ButtonPlace& b = set.button[e.index];
      EXPECT_STREQ(b.caption, e.caption);
      EXPECT_EQ(b.x, e.x);
      EXPECT_EQ(b.y, e.y);
      EXPECT_EQ(b.width, e.width);
      EXPECT_EQ(b.height, e.height);
    }
    EXPECT_STREQ(plan.pause.caption, "P A U S E");
    EXPECT_EQ(plan.pause.x, 560);
    EXPECT_EQ(plan.pause.y, 424);
    EXPECT_EQ(plan.pause.width, 220);
    EXPECT_EQ(plan.pause.height, 50);
  }
}

}  // namespace
}  // namespace desktop
