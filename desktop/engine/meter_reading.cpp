/*
 * Formats a meter reading and the run counters as display texts and keeps the per-station counts.
 * Each model's row lists what its four value cells show, and a cell whose condition fails yields
 * no text. The station counter closes a station once enough readings have been recorded. The
 * elapsed logging time combines the time before the last start with the ticks since it.
 */
#include "desktop/engine/meter_reading.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "common/meter_reading.h"
#include "common/rz27mk2_reading.h"
#include "desktop/engine/models.h"
#include "desktop/engine/state.h"

namespace desktop {
namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Texts longer than 63 characters are cut; a formatting error gives an empty string.
  char text[64];
  const int n = std::snprintf(text, sizeof text, format, args...);
  return n < 0 ? std::string() : std::string(text);
}

std::string Value(float v) { return Format("%-8.2f", static_cast<double>(v)); }

std::optional<std::string> CellText(ValueCell cell, int32_t component, const MeterReading& m) {
  switch (cell) {
    case ValueCell::kNone: break;
    case ValueCell::kValue1: return Value(m.value1);
    // kValue1IfBoth shows only for component 0; the IfConductive and IfInphase cells need
    // frameKind 2 and 1 respectively.
    case ValueCell::kValue1IfBoth: return component == 0 ? std::optional(Value(m.value1)) : std::nullopt;
    case ValueCell::kValue1IfConductive: return m.frameKind == 2 ? std::optional(Value(m.value1)) : std::nullopt;
    case ValueCell::kValue2: return Value(m.value2);
    case ValueCell::kValue2IfInphase: return m.frameKind == 1 ? std::optional(Value(m.value2)) : std::nullopt;
    // Any dipole letter other than V reads as Horizontal, and any frame kind other than 2 reads as
    // Inphase.
    case ValueCell::kDipole: return std::string(m.dipole == 'V' ? "Vertical" : "Horizontal");
    case ValueCell::kFrameKind: return std::string(m.frameKind == 2 ? "Conductivity" : "Inphase");
    case ValueCell::kRange: return Format("%-4d", static_cast<int>(m.range));
    case ValueCell::kRangePair: return Format("%-4d,%-4d", static_cast<int>(m.range), static_cast<int>(m.range2));
  }
  return std::nullopt;
}

}  // namespace

MeterCells MeterCellTexts(int32_t model, int32_t component, const MeterReading& m) {
  const ModelRow& row = ModelRowOf(model);
  MeterCells out;
  out.clearRow = row.clearValueRow;
  for (int i = 0; i < 4; ++i) out.cell[i] = CellText(row.valueCells[i], component, m);
  return out;
}

bool MeterSecondField(int32_t model, int32_t frameLength) {
  // Needs both a frame of at least 8 bytes and the model's averageSecondField flag.
  return frameLength >= 8 && ModelRowOf(model).averageSecondField;
}

MarkerField MarkerFieldOf(bool logging, int32_t modeAtStart, unsigned char status) {
  // While logging a run that started in Manual mode, the field is left as it is; otherwise the
  // trigger bit decides.
  if (logging && modeAtStart == kModeManual) return MarkerField::kKeep;
  return survey::TriggerPressed(status) ? MarkerField::kMarker : MarkerField::kBlank;
}

std::string SampleCounterText(int32_t count, int32_t samples) { return Format("Sample %-3d of %-3d", count, samples); }
std::string ReadingsAtStationText(int32_t readings, int32_t groups) {
  return Format("Reading: %1d of %1d", readings, groups);
}
std::string StationText(double station) { return Format("%-11.2f", station); }
std::string LineStationsText(int32_t stations) { return Format("%-6d", stations); }
std::string TotalStationsText(int32_t stations) { return Format("%-7d", stations); }

std::string HmsText(int32_t ms, int32_t hms[3]) {
  // Example: 3723500 ms is 3723 s, shown as 01:02:03. Hours do not wrap at 24, so 90000000 ms
  // gives 25:00:00.
  const int32_t seconds = ms / 1000;
  hms[0] = seconds / 3600;
  hms[1] = seconds % 3600 / 60;
  hms[2] = seconds % 60;
  return Format("%02d:%02d:%02d", hms[0], hms[1], hms[2]);
}

bool CountRecordedReading(StationCount& s, int32_t groupsPerStation, float increment) {
  bool completed = false;
  // Example: with 3 groups per station, readingsAtStation 3, station 10.0 and increment 0.5, the
  // station becomes 10.5, both counts rise by one, readingsAtStation returns to 0 and true is
  // returned. The station number stays put when no reading has been counted for it yet, and
  // readingsAtStation is never raised here.
  if (s.readingsAtStation >= groupsPerStation) {
    if (s.stationHasReading == 1) s.station += static_cast<double>(increment);
    ++s.stationsInLine;
    ++s.stationsTotal;
    s.readingsAtStation = 0;
    completed = true;
  }
  s.stationHasReading = 1;
  return completed;
}

int32_t LoggedMs(int32_t beforeGo, uint32_t goTick, uint32_t now) {
  // The unsigned difference survives the tick wrap: goTick 4294967000 and now 200 give 496 ms. The
  // 64-bit sum is then clamped to the int32 maximum.
  const int64_t ms = static_cast<int64_t>(beforeGo) + static_cast<int64_t>(now - goTick);
  return ms > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(ms);
}

void DropSampleSeries() {
  // With no samples in either series nothing changes, including the survey mode.
  if (SurveyRun.sampleCount == 0 && SurveyRun.mk2SampleCount == 0) return;
  SurveySettings.surveyMode = kModeManual;
  survey::ClearSampleSums(SurveyRun);
  survey::ClearMk2Series(SurveyRun);
}

}  // namespace desktop
