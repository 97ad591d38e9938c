/*
 * Formats the records both programs share. Each formatter first lays down a record with
 * BlankRecord, so the blanks, the tag and the closing line feed are in place before PutText or
 * PutFormat overwrite single fields at fixed positions. PutFormat prints into a 64-byte buffer and
 * hands the text to PutText, which cuts it to the field width and blank-fills the rest, so no
 * field spills into the next one. Formatters of several records move `rec` on by `length` per
 * record and return the total bytes. The GPS path sizes its records with GpsRecordsBytes before
 * formatting them.
 */
#include "common/record_fields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace survey {

namespace {

// A part of a time of day or date, zero-padded to its field's width, and the separator that stands
// just before it (0: none).
void PutTimePart(char* rec, Field field, int value, char separator = 0) {
  // The separator takes the byte just before the field, e.g. the ':' at byte 12 ahead of the date
  // record's minute at 13.
  if (separator != 0) rec[field.pos - 1] = separator;
  // The "*" width pads with zeros to the field's width, so day 5 in a width of 2 gives "05".
  PutFormat(rec, field, "%0*d", field.width, value);
}

// Indexed by direction 0 to 3; FormatLineBlock writes '?' for any other value.
constexpr char kDirectionLetters[] = {'W', 'S', 'N', 'E'};

}  // namespace

char* BlankRecord(char* rec, int length, char tag) {
  // Blanking the whole record first means every byte that no field sets is a space.
  memset(rec, ' ', static_cast<size_t>(length));
  rec[kTagField.pos] = tag;
  rec[LineFeedField(length).pos] = '\n';
  return rec;
}

void PutText(char* rec, Field field, const char* text, size_t n) {
  const size_t w = static_cast<size_t>(field.width);
  // Copies the shorter of the text and the field; blank-filling the remainder means a short text
  // never leaves bytes of an earlier record behind.
  const size_t k = n < w ? n : w;
  if (k > 0) memcpy(rec + field.pos, text, k);
  memset(rec + field.pos + k, ' ', w - k);
}

void PutFormat(char* rec, Field field, const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  size_t len = 0;
  // vsnprintf returns the untruncated length, so a longer result keeps the 63 characters the
  // buffer held; a zero or negative result leaves the field all blanks.
  if (n > 0) len = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
  PutText(rec, field, text, len);
}

// The largest uint32_t has 10 digits, so every tick fills the field exactly.
void PutTick(char* rec, int length, uint32_t tick) { PutFormat(rec, TickField(length), "%10u", tick); }

char Digit(int32_t value) { return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : '?'; }

double TypedStation(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, -9999999.99, 99999999.99); }

float TypedIncrement(double value) {
  return std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, -99.999, 999.999));
}

size_t FormatLineBlock(char* out, int length, const char* lineName, double startStation, int32_t direction,
                       float increment, const SYSTEMTIME& now) {
  constexpr Field kName = LineNameRecord::kName;
  char* rec = BlankRecord(out, length, 'L');
  // strnlen stops at the field width, so the name is never read beyond its 8th byte; a null name
  // gives a blank field.
  PutText(rec, kName, lineName, lineName == nullptr ? 0 : strnlen(lineName, kName.width));

  // Each following record starts `length` bytes after the one before it.
  rec = BlankRecord(rec + length, length, 'B');
  PutFormat(rec, StartStationRecord::kStation, "%11.2f", startStation);

  rec = BlankRecord(rec + length, length, 'A');
  rec[IncrementRecord::kDirection.pos] = direction >= 0 && direction < 4 ? kDirectionLetters[direction] : '?';
  PutFormat(rec, IncrementRecord::kIncrement, "%11.3f", static_cast<double>(increment));

  using Date = LineDateRecord;
  rec = BlankRecord(rec + length, length, 'Z');
  PutTimePart(rec, Date::kDay, now.wDay);
  PutTimePart(rec, Date::kMonth, now.wMonth);
  PutTimePart(rec, Date::kYear, now.wYear);
  PutTimePart(rec, Date::kHour, now.wHour);
  // The minute and second get their ':' at bytes 12 and 15; the hour follows the blank that
  // BlankRecord left at byte 9.
  PutTimePart(rec, Date::kMinute, now.wMinute, ':');
  PutTimePart(rec, Date::kSecond, now.wSecond, ':');
  return kLineBlockRecords * static_cast<size_t>(length);
}

size_t FormatStationRecord(char* out, int length, double station, const SYSTEMTIME& now) {
  char* rec = BlankRecord(out, length, 'S');
  PutFormat(rec, StationRecord::kStation, "%11.2f", station);
  PutTimePart(rec, StationRecord::kHour, now.wHour);
  PutTimePart(rec, StationRecord::kMinute, now.wMinute);
  PutTimePart(rec, StationRecord::kSecond, now.wSecond);
  // Milliseconds 0 to 999 become hundredths 0 to 99, e.g. 457 ms gives "45".
  PutTimePart(rec, StationRecord::kHundredths, now.wMilliseconds / 10);
  return static_cast<size_t>(length);
}

size_t FormatReadingRecord(char* out, int length, const unsigned char* frame, uint32_t tick) {
  constexpr Field kFrame = ReadingRecord::kFrame;
  // The tag stays blank here because the frame's first byte takes the tag position.
  char* rec = BlankRecord(out, length);
  // A null frame leaves the frame field blank.
  if (frame != nullptr) memcpy(rec + kFrame.pos, frame, kFrame.width);
  PutTick(rec, length, tick);
  return static_cast<size_t>(length);
}

size_t FormatRz27Mk2Reading(char* out, int length, const unsigned char frame[kRz27Mk2FrameBytes], uint32_t tick) {
  constexpr Field kFrame = Rz27Mk2ReadingRecord::kFrame;
  // The frame, a blank and the tick need L = 26.
  if (kFrame.end() >= TickField(length).pos || frame == nullptr) return 0;
  char* rec = BlankRecord(out, length);
  memcpy(rec + kFrame.pos, frame, kFrame.width);
  PutTick(rec, length, tick);
  return static_cast<size_t>(length);
}

size_t FormatTimeRecord(char* out, int length, uint32_t tick, const SYSTEMTIME& now) {
  using Time = TimeSyncRecord;
  char* rec = BlankRecord(out, length, '*');
  PutTimePart(rec, Time::kHour, now.wHour);
  PutTimePart(rec, Time::kMinute, now.wMinute, ':');
  PutTimePart(rec, Time::kSecond, now.wSecond, ':');
  // Milliseconds take 3 digits after the '.', e.g. 7 ms gives "007".
  PutTimePart(rec, Time::kMillisecond, now.wMilliseconds, '.');
  PutTick(rec, length, tick);
  return static_cast<size_t>(length);
}

size_t FormatEventRecord(char* out, int length, char kind, const char* text, uint32_t tick) {
  constexpr Field kText = EventRecord::kText;
  char* rec = BlankRecord(out, length, kind);
  PutText(rec, kText, text, text == nullptr ? 0 : strnlen(text, kText.width));
  PutTick(rec, length, tick);
  return static_cast<size_t>(length);
}

size_t FormatCalibrationRecords(char* out, int length, const float inForce[6], const float replaced[6]) {
  char* rec = out;
  for (int i = 0; i < kCalibrationRecords; ++i, rec += length) {
    BlankRecord(rec, length, 'O');
    // '1' + i numbers the records 1 to 6, which TakeReplacedOffset reads back as index i.
    rec[CalibrationRecord::kNumber.pos] = static_cast<char>('1' + i);
    PutFormat(rec, CalibrationRecord::kInForce, "%10.3f", static_cast<double>(inForce[i]));
    PutFormat(rec, CalibrationRecord::kReplaced, "%10.3f", static_cast<double>(replaced[i]));
  }
  return kCalibrationRecords * static_cast<size_t>(length);
}

void TakeReplacedOffset(const unsigned char* record, float offsets[6]) {
  // Any byte other than '1' to '6' gives an index outside 0 to 5, and nothing changes.
  const int i = record[CalibrationRecord::kNumber.pos] - '1';
  if (i < 0 || i >= kCalibrationRecords) return;
  const double replaced = plat::ParseDecimal(reinterpret_cast<const char*>(record) + CalibrationRecord::kReplaced.pos);
  // A parsed value beyond float range is never cast; it reads 0.
  offsets[i] = std::fabs(replaced) <= FLT_MAX ? static_cast<float>(replaced) : 0.0f;
}

size_t GpsRecordsBytes(size_t n, int length) {
  const size_t recordLength = static_cast<size_t>(length);
  const size_t piece = static_cast<size_t>(GpsSentenceRecord::Piece(length).width);
  // The piece count is rounded up, then one tick record is added. At L = 24 pieces are 22
  // characters, so an 82-character sentence takes 4 pieces and 5 records, 120 bytes; an empty
  // sentence takes just the tick record.
  return ((n + piece - 1) / piece + 1) * recordLength;
}

size_t FormatGpsRecords(char* out, size_t capacity, int length, const char* sentence, uint32_t tick, char firstTag,
                        char nextTag) {
  if (sentence == nullptr) return 0;
  const Field piece = GpsSentenceRecord::Piece(length);
  const size_t n = strlen(sentence);
  const size_t bytes = GpsRecordsBytes(n, length);
  // The capacity is checked before any byte is written, so a short buffer is left untouched.
  if (bytes > capacity) return 0;
  char* rec = out;
  for (size_t at = 0; at < n; at += static_cast<size_t>(piece.width), rec += length) {
    BlankRecord(rec, length, at == 0 ? firstTag : nextTag);
    // n - at counts the characters left; PutText copies at most one piece and blank-pads the last
    // one.
    PutText(rec, piece, sentence + at, n - at);
  }
  // After the loop `rec` stands just past the last piece, which is where the tick record goes.
  BlankRecord(rec, length, '!');
  PutTick(rec, length, tick);
  return bytes;
}

bool AppendGpsRecords(DataFile& file, int length, const char* sentence, uint32_t tick, char firstTag, char nextTag) {
  if (sentence == nullptr) return false;
  // A usual sentence (up to 82 characters) fits the stack buffer.
  char local[8 * kRecordMax];
  const size_t bytes = GpsRecordsBytes(strlen(sentence), length);
  std::vector<char> heap;
  char* buf = local;
  // Only a sentence whose records exceed the stack buffer uses the heap.
  if (bytes > sizeof local) {
    heap.resize(bytes);
    buf = heap.data();
  }
  const size_t formatted = FormatGpsRecords(buf, bytes, length, sentence, tick, firstTag, nextTag);
  // All the records go in one Append, so a sentence's pieces and its tick record stand together in
  // the file.
  return formatted > 0 && file.Append(buf, formatted);
}

}  // namespace survey
