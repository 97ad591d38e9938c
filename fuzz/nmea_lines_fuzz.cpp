// The NMEA line assembler and checksum verdict on any bytes, each line handed to GpsState (reader
// and monitor) and formatted into the GPS data-file records at both record lengths.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "fuzz_check.h"
#include "handheld/engine/nmea.h"
#include "handheld/engine/records.h"
#include "handheld/engine/state.h"
#include "nmea_line_checks.h"

using namespace handheld;

// A fresh assembler for each input; each byte's index is passed to Push, presumably as the byte's
// tick.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NmeaLineAssembler lines;
  // Room for 64 records of the longest length; as a static it lasts across calls, and each check
  // reads only what this call wrote.
  static char records[64 * kRecordMax];
  for (size_t i = 0; i < size; ++i) {
    if (!lines.Push(data[i], static_cast<uint32_t>(i))) continue;
    const char* line = lines.Line();
    const size_t length = static_cast<size_t>(lines.Length());
    const int verdict = CheckAssembledLine(lines, i);

    StoreGpsSentence(line, length, verdict);
    // The stored sentence is cut at 127 characters: a 200-byte line keeps its first 127.
    FUZZ_CHECK(strlen(GpsState.sentence) == (length < 127 ? length : 127));
    FUZZ_CHECK(memcmp(GpsState.sentence, line, strlen(GpsState.sentence)) == 0);
    StoreGpsMonitorLine(line, length);
    FUZZ_CHECK(wcslen(GpsState.sentenceWide) == strlen(GpsState.sentence));

    // The same line is formatted at both record lengths, 24 and 26.
    for (int recordLength : {24, 26}) {
      BuildConfig.recordLength = recordLength;
      const size_t bytes = GpsRecordsBytes(length);
      FUZZ_CHECK(bytes <= sizeof records);
      const size_t n = FormatGpsRecords(records, sizeof records, line, lines.Tick(), GpsFirstTag(verdict),
                                        GpsNextTag(verdict));
      FUZZ_CHECK(n == bytes && n % static_cast<size_t>(recordLength) == 0);
      for (size_t r = 0; r < n; r += static_cast<size_t>(recordLength)) {
        FUZZ_CHECK(records[r + static_cast<size_t>(recordLength) - 1] == '\n');
      }
      // The first record starts with the verdict's first tag and the last one with '!'.
      FUZZ_CHECK(records[0] == GpsFirstTag(verdict) && records[n - static_cast<size_t>(recordLength)] == '!');
    }
  }
  // Clears the GPS state so that the next input starts without this one's sentence.
  ResetGpsState();
  return 0;
}
