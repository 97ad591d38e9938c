// The survey data file's records that both programs write with the same bytes, and the field
// rules they share: records of L bytes (24, or 26 in the RZ27-MK2 builds) ending in a line feed,
// every field at exactly its width (an over-wide number keeps its leading characters, a
// one-character field outside its table gets '?'), ticks as "%10u".
//
// Each formatter writes whole records into `out` and returns the bytes written; `out` holds the
// records named (the GPS formatter takes its capacity). No file access.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "common/data_file.h"

namespace survey {

constexpr int kRecordMax = 26;  // the longest record of any build
constexpr int kLineBlockRecords = 4;
constexpr int kCalibrationRecords = 6;
constexpr int kRz27Mk2FrameBytes = 14;

// ---- Where each field stands ------------------------------------------------------------------
// The writers and the readers of both programs take positions from here; each program's records
// header adds the fields that only it writes. Bytes count from 0.

// `width` bytes from byte `pos`.
struct Field {
  int pos;
  int width;
  constexpr int end() const { return pos + width; }  // the byte after the field
};

// Every record but the header record: its first byte says its kind ('L', 'S', 'T', ...).
inline constexpr Field kTagField{0, 1};
// The last byte of a record of `length` bytes, a line feed.
constexpr Field LineFeedField(int length) { return {length - 1, 1}; }
// The tick of the records that carry one ("%10u"): the ten bytes before the line feed.
constexpr Field TickField(int length) { return {length - 11, 10}; }

inline unsigned char TagOf(const unsigned char* record) { return record[kTagField.pos]; }

// A reading record's first byte: 'T' or 't' (RZ27-MK2), or '2' to '6' for the second to sixth
// reading at one station.
inline bool IsReadingTag(unsigned char tag) { return tag == 'T' || tag == 't' || (tag >= '2' && tag <= '6'); }

// The file's first record, where a build writes one; its fields are one digit unless said.
struct HeaderRecord {
  static constexpr Field kModelTag{0, 8};
  static constexpr Field kFormatTag{8, 4};        // "W" and the program version
  static constexpr Field kTags{0, 12};            // the model tag and the format tag together
  static constexpr Field kPositionSource{12, 3};  // "GPS" or "GRD"
  static constexpr Field kUnits{15, 1};
  static constexpr Field kDipole{16, 1};
  static constexpr Field kSurveyMode{17, 1};
  static constexpr Field kComponent{18, 1};
  static constexpr Field kMk2Type{19, 1};  // RZ27-MK2 builds
  // The platform's mark, the byte before the line feed.
  static constexpr Field PlatformMark(int length) { return {length - 2, 1}; }
};

// 'H', a blank, the data file's base name and the survey mode's sampling value.
struct HeaderNameRecord {
  static constexpr Field kFileName{2, 9};
  static constexpr Field kSamplingValue{11, 7};  // "%7.3f", or "%7d" samples per reading
};

// The line block, four records: 'L', 'B', 'A' and 'Z'.
struct LineNameRecord {
  static constexpr Field kName{1, 8};
};
struct StartStationRecord {
  static constexpr Field kStation{1, 11};  // "%11.2f"
};
struct IncrementRecord {
  static constexpr Field kDirection{1, 1};   // 'W', 'S', 'N' or 'E'
  static constexpr Field kIncrement{8, 11};  // "%11.3f", signed, after blanks
};
struct LineDateRecord {  // DDMMYYYY, a blank, HH:MM:SS
  static constexpr Field kDay{1, 2};
  static constexpr Field kMonth{3, 2};
  static constexpr Field kYear{5, 4};
  static constexpr Field kHour{10, 2};
  static constexpr Field kMinute{13, 2};  // after a ':'
  static constexpr Field kSecond{16, 2};  // after a ':'
};

// 'S': a new station and the time it was entered, HHMMSScc.
struct StationRecord {
  static constexpr Field kStation{1, 11};  // "%11.2f"
  static constexpr Field kHour{13, 2};
  static constexpr Field kMinute{15, 2};
  static constexpr Field kSecond{17, 2};
  static constexpr Field kHundredths{19, 2};
};

// A reading: the frame as the handler left it, a blank, the tick.
struct ReadingRecord {
  static constexpr Field kFrame{0, 12};
};
struct Rz27Mk2ReadingRecord {  // L = 26 only
  static constexpr Field kFrame{0, kRz27Mk2FrameBytes};
};

// '*': the time of day as HH:MM:SS.mmm, then the tick read just before it.
struct TimeSyncRecord {
  static constexpr Field kHour{1, 2};
  static constexpr Field kMinute{4, 2};        // after a ':'
  static constexpr Field kSecond{7, 2};        // after a ':'
  static constexpr Field kMillisecond{10, 3};  // after a '.'
};

// 'X' an event or 'C' a comment: its text, a blank, the tick.
struct EventRecord {
  static constexpr Field kText{1, 11};
};

// 'O' and the offset's number '1' to '6' (RZ27-MK2 builds).
struct CalibrationRecord {
  static constexpr Field kNumber{1, 1};
  static constexpr Field kInForce{2, 10};    // "%10.3f"
  static constexpr Field kReplaced{13, 10};  // "%10.3f"
};

// A piece of a GPS sentence after its tag; the sentence's tick record '!' carries only the tick.
struct GpsSentenceRecord {
  static constexpr Field Piece(int length) { return {1, length - 2}; }
};

// ---- Field rules -------------------------------------------------------------------------------

// A record of `length` blanks ending in a line feed, `tag` its first byte.
char* BlankRecord(char* rec, int length, char tag = ' ');
// The leading characters of text[0..n) into the field, blank-filling the rest.
void PutText(char* rec, Field field, const char* text, size_t n);
// A printf-style field of exactly its width.
__attribute__((format(printf, 3, 4))) void PutFormat(char* rec, Field field, const char* format, ...);
// The tick into TickField(length).
void PutTick(char* rec, int length, uint32_t tick);
// A one-digit field: '0'..'9', '?' for anything else.
char Digit(int32_t value);

// A typed station (start station or new station), clamped to what the station fields hold with
// their "%11.2f": -9999999.99 to 99999999.99. Not a number reads 0.
double TypedStation(double value);
// A typed station increment, clamped to what both its fields hold: the increment record's "%11.3f"
// and the header's "%7.3f" in Wheel and Manual mode, so -99.999 to 999.999. Not a number reads 0.
float TypedIncrement(double value);

// ---- Records of the same bytes in both programs -------------------------------------------------

// Line name (8-bit, 8 characters), start station, direction and increment, date and time.
size_t FormatLineBlock(char* out, int length, const char* lineName, double startStation, int32_t direction,
                       float increment, const SYSTEMTIME& now);
size_t FormatStationRecord(char* out, int length, double station, const SYSTEMTIME& now);
// The frame's 12 bytes as they are (a 0x00 included: the handlers blank-pad a shorter frame), then
// the tick.
size_t FormatReadingRecord(char* out, int length, const unsigned char* frame, uint32_t tick);
// The 14 frame bytes as they are, then the tick; needs L = 26 (0 bytes otherwise).
size_t FormatRz27Mk2Reading(char* out, int length, const unsigned char frame[kRz27Mk2FrameBytes], uint32_t tick);
size_t FormatTimeRecord(char* out, int length, uint32_t tick, const SYSTEMTIME& now);
// An event ('X') or comment ('C'): 11 characters of 8-bit text (null: blanks), then the tick.
size_t FormatEventRecord(char* out, int length, char kind, const char* text, uint32_t tick);
// O1 to O6: the offsets in force and the ones they replaced.
size_t FormatCalibrationRecords(char* out, int length, const float inForce[6], const float replaced[6]);
// Read back from a calibration record (NUL-terminated, 'O' and '1' to '6'): the offset it replaced,
// read from the start of its field, into offsets[i] for O(i + 1). A value beyond float range reads
// 0; any other second character changes nothing.
void TakeReplacedOffset(const unsigned char* record, float offsets[6]);

// Bytes the GPS records of a sentence of n characters take: its pieces of L - 2 characters and the
// tick record.
size_t GpsRecordsBytes(size_t n, int length);
// The sentence's pieces (firstTag, then nextTag; the last blank-padded) and its tick record; 0
// when `capacity` is too small.
size_t FormatGpsRecords(char* out, size_t capacity, int length, const char* sentence, uint32_t tick, char firstTag,
                        char nextTag);

// Appends a sentence's GPS records to `file` in one piece (a usual sentence on the stack, a longer
// one on the heap). False for a null sentence, a closed file or a failed write.
bool AppendGpsRecords(DataFile& file, int length, const char* sentence, uint32_t tick, char firstTag, char nextTag);

}  // namespace survey
