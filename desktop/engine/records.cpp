/*
 * Formats and appends the desktop data-file records: file header, line header, station, reading,
 * time, GPS, event, calibration and null/QC records. Each Write* function hands a Format* callable
 * to AppendFormatted. AppendFormatted formats into a stack buffer sized for the most records that
 * writer can produce and appends all the bytes with one Append call. The record length comes from
 * RecordLength, per-model choices (header layout, null channels, calibration) from ThisModel(),
 * and values from SurveySettings, the calibration blocks and LinkState.
 */
#include "desktop/engine/records.h"

#include <cstring>

#include "desktop/engine/models.h"
#include "desktop/engine/state.h"

namespace desktop {

namespace {

using survey::BlankRecord;
using survey::Digit;
using survey::HeaderNameRecord;
using survey::PutFormat;
using survey::PutText;

// Capacity of a line header buffer: the line block's records plus the calibration records.
constexpr int kLineHeaderRecords = survey::kLineBlockRecords + survey::kCalibrationRecords;

void FormatHeaderRecord(char* rec, int length, const ModelRow& row) {
  using H = survey::HeaderRecord;
  const SurveySettingsData& s = SurveySettings;
  // Blanking first leaves every field that no setting fills as blanks.
  BlankRecord(rec, length);
  // The RZ56-MK2's High Power types (1, and 3 its N.C.C. variant) have their own tag.
  const bool highPower = row.headerTagAlt != nullptr && (s.rz56Type == 1 || s.rz56Type == 3);
  PutText(rec, H::kTags, highPower ? row.headerTagAlt : row.headerTag, H::kTags.width);
  PutText(rec, H::kPositionSource, s.gpsEnabled != 0 ? "GPS" : "GRD", H::kPositionSource.width);
  rec[H::kUnits.pos] = Digit(s.displayUnits);
  rec[H::kSurveyMode.pos] = Digit(s.surveyMode);
  // RZ56 rows put sensor size and variant where the others put dipole and component; variant 0
  // leaves its position blank.
  if (row.header == HeaderLayout::kRz56) {
    rec[Rz56HeaderFields::kSensorSize.pos] = Digit(s.rz56SensorSize);
    if (BuildConfig.rz56Variant != 0) rec[Rz56HeaderFields::kVariant.pos] = Digit(BuildConfig.rz56Variant);
  } else {
    rec[H::kDipole.pos] = Digit(s.dipole);
    rec[H::kComponent.pos] = Digit(s.component);
    if (row.header == HeaderLayout::kMk2) rec[H::kMk2Type.pos] = Digit(s.mk2Type);
  }
  // The mark's position depends on the record length, so 24- and 26-byte records each carry it in
  // their own place.
  rec[H::PlatformMark(length).pos] = '1';  // the desktop platform's mark
}

// The sampling value of the name record by survey mode; an unknown mode leaves it blank.
void PutSamplingValue(char* rec, const ModelRow& row) {
  constexpr survey::Field kValue = HeaderNameRecord::kSamplingValue;
  const SurveySettingsData& s = SurveySettings;
  // The mode tests are independent; an unknown mode matches none and leaves the field blank. Auto
  // writes a readingInterval of 0.5 as "  0.500".
  if (s.surveyMode == kModeAuto) PutFormat(rec, kValue, "%7.3f", static_cast<double>(s.readingInterval));
  // Wheel: the kept increment, not the signed one the line runs with.
  if (s.surveyMode == kModeWheel) PutFormat(rec, kValue, "%7.3f", static_cast<double>(s.stationIncrementWheel));
  // Manual on a model that requests readings writes the manual station increment; otherwise it
  // writes samplesPerReading as a whole number, e.g. 8 as "      8".
  if (s.surveyMode == kModeManual && row.requestsReadings) {
    PutFormat(rec, kValue, "%7.3f", static_cast<double>(s.stationIncrementManual));
  } else if (s.surveyMode == kModeManual) {
    PutFormat(rec, kValue, "%7d", s.samplesPerReading);
  }
}

// A QC coil code outside 'N', 'I' and 'E' gets '?'.
char QcCode(char code) { return code == 'N' || code == 'I' || code == 'E' ? code : '?'; }

size_t FormatHeaderNulls(char* out, int length, const ModelRow& row) {
  // One 'O' record per null channel at offset i × length; a row with nullChannels 0 writes nothing
  // and adds 0 bytes.
  for (int i = 0; i < row.nullChannels; ++i) {
    char* rec = BlankRecord(out + i * length, length, 'O');
    PutFormat(rec, HeaderNullRecord::kNullOffset, "%9.2f", static_cast<double>(Rz56Calibration.nullOffset[i]));
    // Only rows with qcInHeaderNulls fill the QC code and value; the others leave those fields
    // blank.
    if (row.qcInHeaderNulls) {
      rec[HeaderNullRecord::kQcCode.pos] = QcCode(Rz56Calibration.qcCode);
      PutFormat(rec, HeaderNullRecord::kQcValue, "%9.2f", static_cast<double>(Rz56Calibration.qcValue[i]));
    }
  }
  return static_cast<size_t>(row.nullChannels) * static_cast<size_t>(length);
}

SYSTEMTIME LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// Builds at most `records` records with `format` and appends them in one piece.
template <int records, typename Format>
bool AppendFormatted(Format format) {
  // Room for `records` records of the largest length; the format callable must stay within it.
  char buf[records * kRecordMax];
  const size_t bytes = format(buf);
  // A format that produced no bytes appends nothing and gives false; otherwise the result is
  // Append's.
  return bytes > 0 && SurveyRun.dataFile.Append(buf, bytes);
}

}  // namespace

// Any setting other than 26 falls back to 24.
int RecordLength() { return BuildConfig.recordLength == 26 ? 26 : 24; }

size_t FormatFileHeader(char* out) {
  const int length = RecordLength();
  const ModelRow& row = ThisModel();
  char* rec = out;
  // Rows with HeaderLayout::kNone begin with the name record. With a header record, 24-byte
  // records and 2 null channels, the result is 4 × 24 = 96 bytes.
  if (row.header != HeaderLayout::kNone) {
    FormatHeaderRecord(rec, length, row);
    rec += length;
  }
  BlankRecord(rec, length, 'H');
  PutText(rec, HeaderNameRecord::kFileName, SurveyRun.dataFileName.data(), SurveyRun.dataFileName.size());
  PutSamplingValue(rec, row);
  rec += length;
  rec += FormatHeaderNulls(rec, length, row);
  return static_cast<size_t>(rec - out);
}

size_t FormatLineHeader(char* out, const SYSTEMTIME& now) {
  const int length = RecordLength();
  const SurveySettingsData& s = SurveySettings;
  size_t bytes = survey::FormatLineBlock(out, length, s.surveyLine, s.startStation, s.lineDirection,
                                         s.stationIncrement, now);
  // Null channels take precedence: a row that has both null channels and calibrates gets only the
  // null records.
  if (ThisModel().nullChannels > 0) {
    // In a line header the null records carry the offsets in force, with the previous ones in
    // their replaced field.
    bytes += FormatNullQcRecords(out + bytes, kNullRecords, kWithReplaced, Rz56Calibration.nullOffset,
                                 Rz56Calibration.previousNullOffset);
  } else if (ThisModel().calibrates) {
    bytes += survey::FormatCalibrationRecords(out + bytes, length, s.mk2Offset, Rz27Mk2Calibration.previous);
  }
  return bytes;
}

size_t FormatNullQcRecords(char* out, int qc, int withReplaced, const float values[4], const float replaced[4]) {
  const int length = RecordLength();
  const int channels = ThisModel().nullChannels;
  for (int i = 0; i < channels; ++i) {
    char* rec = out + i * length;
    // Any nonzero qc selects QC records; the code is the shared Rz56Calibration.qcCode, the same
    // for every channel.
    if (qc != 0) {
      BlankRecord(rec, length, 'I');
      rec[QcRecord::kQcCode.pos] = QcCode(Rz56Calibration.qcCode);
      PutFormat(rec, QcRecord::kValue, "%9.2f", static_cast<double>(values[i]));
    } else {
      BlankRecord(rec, length, 'O');
      PutFormat(rec, NullRecord::kInForce, "%9.2f", static_cast<double>(values[i]));
      // Only withReplaced exactly 1 fills the replaced field; any other value leaves it blank.
      if (withReplaced == 1) PutFormat(rec, NullRecord::kReplaced, "%9.2f", static_cast<double>(replaced[i]));
    }
  }
  return static_cast<size_t>(channels) * static_cast<size_t>(length);
}

size_t FormatRz56Reading(char* out) { return FormatRz56Reading(out, LinkState.frame); }

size_t FormatRz56Reading(char* out, const unsigned char* frame) {
  const int length = RecordLength();
  constexpr survey::Field kFrame = Rz56ReadingRecord::kFrame;
  char* rec = BlankRecord(out, length);
  memcpy(rec + kFrame.pos, frame, kFrame.width);  // binary bytes: copied, never read as text
  // The tick follows the frame bytes, placed by PutTick according to the record length.
  survey::PutTick(rec, length, LinkState.lastRz56Tick.load());
  return static_cast<size_t>(length);
}

// Capacity: the header record, the name record and one header null record per possible channel.
bool WriteFileHeader() { return AppendFormatted<2 + kRz56Channels>(FormatFileHeader); }

bool WriteLineHeader() {
  // LocalNow runs inside the format, so the line block's time is read when the records are built.
  return AppendFormatted<kLineHeaderRecords>([](char* out) { return FormatLineHeader(out, LocalNow()); });
}

bool WriteStationRecord() {
  return AppendFormatted<1>(
      [](char* out) { return survey::FormatStationRecord(out, RecordLength(), SurveyRun.station, LocalNow()); });
}

bool WriteReadingRecord() { return WriteReadingRecordFrom(LinkState.frame); }

bool WriteReadingRecordFrom(const unsigned char* frame) {
  return AppendFormatted<1>([frame](char* out) {
    return survey::FormatReadingRecord(out, RecordLength(), frame, LinkState.lastFrameTick.load());
  });
}

bool WriteRz27Mk2Reading(const unsigned char frame[survey::kRz27Mk2FrameBytes]) {
  return AppendFormatted<1>([frame](char* out) {
    return survey::FormatRz27Mk2Reading(out, RecordLength(), frame, LinkState.lastFrameTick.load());
  });
}

bool WriteRz56Reading() { return WriteRz56ReadingFrom(LinkState.frame); }

bool WriteRz56ReadingFrom(const unsigned char* frame) {
  return AppendFormatted<1>([frame](char* out) { return FormatRz56Reading(out, frame); });
}

bool WriteTimeRecord() {
  return AppendFormatted<1>([](char* out) {
    const uint32_t tick = GetTickCount();  // the tick first, then the local time
    return survey::FormatTimeRecord(out, RecordLength(), tick, LocalNow());
  });
}

bool WriteGpsRecords(const char* sentence, uint32_t tick, char firstTag, char nextTag) {
  // GPS records bypass AppendFormatted; survey::AppendGpsRecords appends them to the same data
  // file itself.
  return survey::AppendGpsRecords(SurveyRun.dataFile, RecordLength(), sentence, tick, firstTag, nextTag);
}

bool WriteEventRecord(const char* text, char kind) {
  return AppendFormatted<1>(
      [text, kind](char* out) { return survey::FormatEventRecord(out, RecordLength(), kind, text, GetTickCount()); });
}

bool WriteCalibrationRecords() {
  return AppendFormatted<survey::kCalibrationRecords>([](char* out) {
    return survey::FormatCalibrationRecords(out, RecordLength(), SurveySettings.mk2Offset, Rz27Mk2Calibration.previous);
  });
}

bool WriteNullQcRecords(int qc, int withReplaced, const float values[4], const float replaced[4]) {
  // The lambda copies the pointers, not the arrays; the caller's arrays need only last through
  // this synchronous call.
  return AppendFormatted<kRz56Channels>([=](char* out) { return FormatNullQcRecords(out, qc, withReplaced, values, replaced); });
}

}  // namespace desktop
