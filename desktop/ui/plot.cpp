/*
 * Creates the shared GDI pens and brushes, builds the eight trace pens and brushes from the survey
 * settings, and draws the plot's horizontal grid rows. DrawGridInForce picks the min and max of
 * scale 1 or scale 2 and passes them to DrawPlotGrid. DrawPlotGrid draws the row at
 * PlotState.grid[1] first, then rows grid[2] up to grid[grid[0]].
 */
#include "desktop/ui/plot.h"

#include <algorithm>

#include "desktop/engine/models.h"
#include "desktop/engine/state.h"

namespace desktop {
namespace {

// The same grey serves both grid pens; only their widths differ.
constexpr COLORREF kGridColour = RGB(192, 192, 192);

// Draws across the full given width at row y and leaves the current position at its right end.
void Row(HDC dc, int y, int width) {
  MoveToEx(dc, 0, y, nullptr);
  LineTo(dc, width, y);
}

}  // namespace

void CreatePensAndBrushes() {
  AppWindows.penGridZero = CreatePen(PS_SOLID, 2, kGridColour);
  AppWindows.penGrid = CreatePen(PS_SOLID, 1, kGridColour);
  AppWindows.penWhite = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  AppWindows.brushWhite = CreateSolidBrush(RGB(255, 255, 255));
  AppWindows.penGreen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  AppWindows.brushGreen = CreateSolidBrush(RGB(0, 255, 0));
  AppWindows.brushPanel = CreateSolidBrush(RGB(255, 0, 0));
  AppWindows.brushValue = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

// Only deleteOld == 1 deletes the previous objects first, so pass 1 once the trace pens exist; any
// other value keeps the old handles undeleted and just overwrites them.
void CreateTracePens(int deleteOld) {
  for (int i = 0; i < 8; ++i) {
    if (deleteOld == 1) {
      DeleteObject(PlotState.tracePen[i]);
      DeleteObject(PlotState.traceBrush[i]);
    }
    const COLORREF colour = static_cast<COLORREF>(SurveySettings.traceColour[i]);
    PlotState.tracePen[i] = CreatePen(PS_SOLID, SurveySettings.traceThickness[i], colour);
    PlotState.traceBrush[i] = CreateSolidBrush(colour);
  }
}

void DrawPlotGrid(HDC dc, float min, float max) {
  const int width = ScreenLayout.drawWidth;
  // A range that spans zero gets the 2-pixel pen on the first row: min -5 and max 5 use
  // penGridZero, while min 0 and max 10 use the thin pen.
  const HGDIOBJ previous = SelectObject(dc, min < 0 && max > 0 ? AppWindows.penGridZero : AppWindows.penGrid);
  Row(dc, PlotState.grid[1], width);
  SelectObject(dc, AppWindows.penGrid);
  // grid[0] is the index of the last row to draw, clamped to 0..9 so the loop never reads past
  // grid[9]; a value below 2 draws only the first row.
  const int last = std::clamp(PlotState.grid[0], 0, 9);
  for (int i = 2; i <= last; ++i) Row(dc, PlotState.grid[i], width);
  SelectObject(dc, previous);
}

void DrawGridInForce(HDC dc) {
  const SurveySettingsData& s = SurveySettings;
  // Scale 2 applies only when the model is not on its one-millivolt scale and gridScale is
  // non-zero; otherwise scale 1's limits apply.
  const bool scale2 = !ThisModel().oneMillivoltScale && s.gridScale != 0;
  DrawPlotGrid(dc, scale2 ? s.scale2Min : s.scale1Min, scale2 ? s.scale2Max : s.scale1Max);
}

}  // namespace desktop

