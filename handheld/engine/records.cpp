/*
 * Builds the survey data file's records for the handheld and appends them. The header and
 * header-name records are filled here from the model row and SurveySettings. Line, station,
 * reading, time, GPS, event and calibration records are formatted by shared survey helpers at
 * RecordLength. Each writer formats into a stack buffer sized in kRecordMax units and appends the
 * result in one call.
 */
#include "handheld/engine/records.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "handheld/engine/decoders.h"
#include "handheld/engine/state.h"

namespace handheld {

namespace {

using survey::BlankRecord;
using survey::Digit;
using survey::HeaderNameRecord;
using survey::PutFormat;
using survey::PutText;

constexpr const char* kRz12ShortTag = "RZ12SH  ";

void FormatHeaderRecord(char* rec, int length) {
  using H = survey::HeaderRecord;
  using Ice = IceHeaderFields;
  BlankRecord(rec, length);
  const ModelRow& row = ThisModel();
  const char* modelTag = row.modelTag;
  // In an RZ12 build a nonzero rz12Type replaces the row's tag: type 1 uses the short tag, and any
  // other value uses the unknown model's tag.
  if (row.types == TypeChoice::kStandardShort && SurveySettings.rz12Type != 0) {
    modelTag = SurveySettings.rz12Type == 1 ? kRz12ShortTag : kUnknownModelRow.modelTag;
  }
  // The ice fields are written only when the model row has the ice option and the build makes the
  // ZOL option available.
  const bool rz12Zol = row.iceOption && BuildConfig.zolOptionAvailable != 0;
  PutText(rec, H::kModelTag, modelTag, H::kModelTag.width);
  // Placed after the model tag so that it overwrites the tag's last byte.
  if (rz12Zol) rec[Ice::kIceMark.pos] = 'i';
  PutText(rec, H::kFormatTag, row.formatTag, H::kFormatTag.width);
  PutText(rec, H::kPositionSource, SurveySettings.gpsEnabled != 0 ? "GPS" : "GRD", H::kPositionSource.width);
  rec[H::kUnits.pos] = Digit(SurveySettings.displayUnits);
  rec[H::kDipole.pos] = Digit(SurveySettings.dipole);
  rec[H::kSurveyMode.pos] = Digit(SurveySettings.surveyMode);
  rec[H::kComponent.pos] = Digit(SurveySettings.component);
  // A MK2 row writes its type digit; only a row that is not MK2 can get the ice fields.
  if (row.types == TypeChoice::kMk2) {
    rec[H::kMk2Type.pos] = Digit(SurveySettings.mk2Type);
  } else if (rz12Zol) {
    rec[Ice::kZolEnabled.pos] = Digit(SurveySettings.zolEnabled);
    // Index 10 does not fit in one digit, so it is written as 'A'.
    rec[Ice::kSeaWaterIndex.pos] = SurveySettings.seaWaterIndex == 10 ? 'A' : Digit(SurveySettings.seaWaterIndex);
  }
  // Only builds with a storage root write the platform mark: '3' for portrait, '2' otherwise. Its
  // position depends on the record length.
  if (BuildConfig.storageRoot != 0) rec[H::PlatformMark(length).pos] = ScreenLayout.portrait != 0 ? '3' : '2';
}

void FormatHeaderNameRecord(char* rec, int length) {
  constexpr survey::Field kValue = HeaderNameRecord::kSamplingValue;
  // The record is filled with 'H' before the file name and the sampling value are placed.
  BlankRecord(rec, length, 'H');
  PutText(rec, HeaderNameRecord::kFileName, SurveyRun.dataFileName.data(), SurveyRun.dataFileName.size());
  // The sampling value follows the mode: the reading interval in mode 0, the station increment in
  // mode 1 and the samples per reading in mode 2, each formatted to 7 characters.
  switch (SurveySettings.surveyMode) {
    case 0:
      PutFormat(rec, kValue, "%7.3f", static_cast<double>(SurveySettings.readingInterval));
      break;
    case 1:
      PutFormat(rec, kValue, "%7.3f", static_cast<double>(SurveySettings.stationIncrement));
      break;
    case 2:
      PutFormat(rec, kValue, "%7d", SurveySettings.samplesPerReading);
      break;
    default:  // no sampling value for an unknown mode
      break;
  }
}

// Wide text narrowed to CP1252 ('?' where it has no code), at most `width` (up to an event's
// text) characters.
struct Narrowed {
  // Narrow gets width + 1 so the text keeps up to width characters plus its terminator. The bytes
  // array is sized for the widest use, an event's text.
  Narrowed(const wchar_t* text, int width) { plat::Narrow(text, bytes, width + 1); }
  char bytes[survey::EventRecord::kText.width + 1] = {};
};

}  // namespace

// Any value other than 26 gives 24.
int RecordLength() { return BuildConfig.recordLength == 26 ? 26 : 24; }

size_t FormatFileHeader(char* out) {
  const int length = RecordLength();
  FormatHeaderRecord(out, length);
  FormatHeaderNameRecord(out + length, length);
  // Always two records, so 48 or 52 bytes.
  return 2 * static_cast<size_t>(length);
}

size_t FormatLineHeader(char* out, const SYSTEMTIME& now) {
  const int length = RecordLength();
  const Narrowed lineName(SurveySettings.surveyLine, survey::LineNameRecord::kName.width);
  size_t bytes = survey::FormatLineBlock(out, length, lineName.bytes, SurveySettings.startStation,
                                         SurveySettings.lineDirection, SurveySettings.stationIncrement, now);
  // Models that calibrate append their calibration records to the same buffer, directly after the
  // 4-record line block.
  if (ThisModel().calibrates) bytes += FormatCalibrationRecords(out + bytes);
  return bytes;
}

size_t FormatStationRecord(char* out, const SYSTEMTIME& now) {
  return survey::FormatStationRecord(out, RecordLength(), SurveyRun.station, now);
}

size_t FormatReadingRecord(char* out) { return FormatReadingRecord(out, LinkState.frame); }

size_t FormatReadingRecord(char* out, const unsigned char* frame) {
  // The 12 frame bytes as the handler left them, a 0x00 (a status byte may be one) included; the
  // handlers blank-pad a shorter frame.
  return survey::FormatReadingRecord(out, RecordLength(), frame, LinkState.lastFrameTick.load());
}

size_t FormatRz27Mk2Reading(char* out, const unsigned char frame[kRz27Mk2FrameBytes]) {
  return survey::FormatRz27Mk2Reading(out, RecordLength(), frame, LinkState.lastFrameTick.load());
}

size_t FormatTimeRecord(char* out, uint32_t tick, const SYSTEMTIME& now) {
  return survey::FormatTimeRecord(out, RecordLength(), tick, now);
}

size_t GpsRecordsBytes(size_t length) { return survey::GpsRecordsBytes(length, RecordLength()); }

size_t FormatGpsRecords(char* out, size_t capacity, const char* sentence, uint32_t tick, char firstTag,
                        char nextTag) {
  return survey::FormatGpsRecords(out, capacity, RecordLength(), sentence, tick, firstTag, nextTag);
}

size_t FormatEventRecord(char* out, const wchar_t* text, char kind, uint32_t tick) {
  const Narrowed eventText(text, survey::EventRecord::kText.width);
  return survey::FormatEventRecord(out, RecordLength(), kind, eventText.bytes, tick);
}

size_t FormatCalibrationRecords(char* out) {
  // While a calibration runs the offsets in force are 0; the readings that follow it are decoded
  // with the standing ones, so those are recorded.
  return survey::FormatCalibrationRecords(out, RecordLength(), Mk2OffsetsStanding(), Rz27Mk2Calibration.previous);
}

namespace {

bool Append(const char* records, size_t bytes) {
  // A zero-byte format returns false without touching the file.
  return bytes > 0 && SurveyRun.dataFile.Append(records, bytes);
}

SYSTEMTIME LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

}  // namespace

bool WriteFileHeader() {
  // Sized in kRecordMax so either record length fits.
  char buf[2 * kRecordMax];
  return Append(buf, FormatFileHeader(buf));
}

bool WriteLineHeader() {
  // Sized for the line block plus the calibration records, even when the model does not calibrate.
  char buf[(kLineBlockRecords + kCalibrationRecords) * kRecordMax];
  return Append(buf, FormatLineHeader(buf, LocalNow()));
}

bool WriteStationRecord() {
  char buf[kRecordMax];
  return Append(buf, FormatStationRecord(buf, LocalNow()));
}

bool WriteReadingRecord() { return WriteReadingRecordFrom(LinkState.frame); }

bool WriteReadingRecordFrom(const unsigned char* frame) {
  char buf[kRecordMax];
  return Append(buf, FormatReadingRecord(buf, frame));
}

bool WriteRz27Mk2Reading(const unsigned char frame[kRz27Mk2FrameBytes]) {
  char buf[kRecordMax];
  return Append(buf, FormatRz27Mk2Reading(buf, frame));
}

bool WriteTimeRecord() {
  char buf[kRecordMax];
  const uint32_t tick = GetTickCount();  // the tick first, then the local time
  return Append(buf, FormatTimeRecord(buf, tick, LocalNow()));
}

bool WriteGpsRecords(const char* sentence, uint32_t tick, char firstTag, char nextTag) {
  // The number of GPS records depends on the sentence length, so the shared helper appends them
  // itself instead of filling a fixed buffer here.
  return survey::AppendGpsRecords(SurveyRun.dataFile, RecordLength(), sentence, tick, firstTag, nextTag);
}

bool WriteEventRecord(const wchar_t* text, char kind) {
  char buf[kRecordMax];
  return Append(buf, FormatEventRecord(buf, text, kind, GetTickCount()));
}

bool WriteCalibrationRecords() {
  char buf[kCalibrationRecords * kRecordMax];
  return Append(buf, FormatCalibrationRecords(buf));
}

}  // namespace handheld
