/*
 * Reads NMEA sentences from the GPS port on two thread procedures, each assembling bytes into
 * lines with its own NmeaLineAssembler inside ReaderPort::ReadLoop. The reader thread checks each
 * line's checksum, stores it, tells the logging window unless a calibration is active, and writes
 * GPS records while a run is logging. The monitor thread only shows lines, or "NO DATA" after a
 * silence. GpsState.readerState and LinkState.gpsPort are shared: closing the port ends the
 * reader, whose state goes from 1 to 2.
 */
#include "handheld/engine/gps_reader.h"

#include "handheld/engine/nmea.h"
#include "common/reader_port.h"
#include "handheld/engine/readers.h"
#include "handheld/engine/records.h"
#include "handheld/engine/state.h"

namespace handheld {

using survey::Nothing;
using survey::ReaderPort;

namespace {

// Reads lines until the port is closed.
void ReadGpsLines() {
  NmeaLineAssembler lines;
  const ReaderPort port(LinkState.gpsPort);
  port.ReadLoop(Nothing,
                [&lines](unsigned char b) {
                  // Push returns true only once a line is complete, so every later step sees a
                  // whole line and its tick.
                  if (!lines.Push(b, GetTickCount())) return true;
                  const size_t length = static_cast<size_t>(lines.Length());
                  const int verdict = NmeaChecksumVerdict(lines.Line(), length);
                  StoreGpsSentence(lines.Line(), length, verdict);
                  if (Rz27Mk2Calibration.active.load(std::memory_order_relaxed) == 0) {
                    // SendMessageW waits until the logging window has handled the message, so this
                    // thread blocks meanwhile.
                    SendMessageW(AppWindows.loggingWnd, WM_GPS_SENTENCE, 0, 0);
                  }
                  if (SurveyRun.state.load(std::memory_order_relaxed) == kRunLogging) {
                    WriteGpsRecords(lines.Line(), lines.Tick(), GpsFirstTag(verdict), GpsNextTag(verdict));
                  }
                  return true;
                },
                Nothing);
}

// Hands a line to the monitor window and has it painted before going on.
void ShowMonitorLine(const char* line, size_t length) {
  StoreGpsMonitorLine(line, length);
  InvalidateRect(AppWindows.monitorGpsWnd, nullptr, TRUE);
  UpdateWindow(AppWindows.monitorGpsWnd);
}

}  // namespace

DWORD WINAPI GpsReaderThread(LPVOID) {
  GpsState.readerState.store(1, std::memory_order_relaxed);
  ReadGpsLines();
  // The release store pairs with the acquire load in CloseGpsPortAndWaitForReader.
  GpsState.readerState.store(2, std::memory_order_release);
  return 0;
}

DWORD WINAPI GpsMonitorThread(LPVOID) {
  static constexpr char kNoData[] = "NO DATA";
  NmeaLineAssembler lines;
  const ReaderPort port(LinkState.gpsPort);
  DWORD lastLine = GetTickCount();
  port.ReadLoop(
      Nothing,
      [&](unsigned char b) {
        if (lines.Push(b, GetTickCount())) {
          ShowMonitorLine(lines.Line(), static_cast<size_t>(lines.Length()));
          lastLine = GetTickCount();
        }
        return true;
      },
      [&] {
        // Unsigned DWORD subtraction keeps the elapsed time right across a GetTickCount wrap.
        if (GetTickCount() - lastLine > kGpsMonitorSilenceMs) {
          ShowMonitorLine(kNoData, sizeof kNoData - 1);
          lastLine = GetTickCount();
        }
      });
  return 0;
}

bool CloseGpsPortAndWaitForReader() {
  // The exchange lets only one caller close the handle; a second caller gets INVALID_HANDLE_VALUE
  // back.
  const HANDLE h = LinkState.gpsPort.exchange(INVALID_HANDLE_VALUE, std::memory_order_acq_rel);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  const DWORD start = GetTickCount();
  // A reader not in state 1, for example one that never started, returns true at once.
  while (GpsState.readerState.load(std::memory_order_acquire) == 1) {
    if (GetTickCount() - start >= kGpsReaderEndWaitMs) return false;
    plat::SpinPause();
  }
  return true;
}

}  // namespace handheld
