/*
 * Holds the reader threads that turn instrument bytes into logged readings, the marker-line poll
 * and the probed frame-length search. Each reader marks itself running, fixes
 * LinkState.frameLength, takes the instrument handle once as a ReaderPort, purges it and runs its
 * survey read loop. Accepted frames go to HandOver, which stores them and sends the reading
 * message once a cycle is complete. Rejected frames go to CountRejectedFrame, so they still
 * advance the cycle. The RZ27-MK2 reader passes no rejection counter and instead samples the
 * marker lines when the switch shares its cable.
 */
#include "desktop/engine/readers.h"

#include "common/frame_readers.h"
#include "common/framers.h"
#include "common/reader_port.h"
#include "common/timing.h"
#include "common/whole_numbers.h"
#include "desktop/engine/models.h"
#include "desktop/engine/ports.h"
#include "desktop/engine/state.h"

namespace desktop {

using survey::ReaderPort;

namespace {

static_assert(survey::kKeptFrameMax < LinkStateData::kFrameBytes, "a kept frame and its NUL fit LinkState.frame");

// Loaded at every frame, so a change to framesPerReading applies from the next frame on.
int32_t FramesPerReading() { return SurveyRun.framesPerReading.load(std::memory_order_relaxed); }

// An accepted frame: stored (RZ27-MK2 frames with their marker bits), and the message sent when
// the cycle is complete. The handler reads LinkState.frame while this thread waits in the send.
void HandOver(const unsigned char* kept, int length, UINT message) {
  // Stored before the send, so the handler decoding LinkState.frame sees this frame and its tick.
  survey::StoreFrame(LinkState.lastFrameTick, LinkState.frameCount, LinkState.frame, kept, length);
  if (message == WM_RZ27MK2_READING) {
    // The bits are added to the stored copy after StoreFrame, from the marker states at the moment
    // of acceptance.
    survey::AddMarkerBits(LinkState.frame, LinkState.hardMarker.load(), SurveyRun.softMarkerHeld.load());
  }
  if (survey::CycleComplete(LinkState.frameCount, FramesPerReading())) {
    SendMessageA(AppWindows.loggingWnd, message, 0, 0);
  }
}

void CountRejectedFrame() { survey::CountRejectedFrame(LinkState.frameCount, FramesPerReading()); }

}  // namespace

void MarkReaderRunning() { LinkState.instrumentReaderState.store(2); }

DWORD MarkReaderEnded() {
  int32_t running = 2;
  LinkState.instrumentReaderState.compare_exchange_strong(running, 1);
  return 0;
}

DWORD WINAPI InstrumentReaderThread(LPVOID) {
  MarkReaderRunning();
  // Only a probed model keeps the length ProbeRecordLength set; every other meter model reads
  // 12-byte frames.
  if (ThisModel().reader != RunReader::kProbed) LinkState.frameLength = 12;
  // The count restarts here, so the first reading message follows a full cycle of this reader's
  // own frames.
  LinkState.frameCount.store(0);
  // The framer takes the length in force at start; a later change to frameLength does not reach
  // it.
  survey::MeterFramer framer(LinkState.frameLength.load());
  const ReaderPort port(LinkState.instrumentPort);
  port.Purge();
  survey::ReadMeterFrames(port, framer, [](const unsigned char* kept, int n) { HandOver(kept, n, WM_READING); },
                          CountRejectedFrame);
  return MarkReaderEnded();
}

DWORD WINAPI Zol12ReaderThread(LPVOID) {
  MarkReaderRunning();
  LinkState.frameCount.store(0);
  LinkState.frameLength = survey::Zol12Framer::kFrameLength;
  survey::Zol12Framer framer;
  const ReaderPort port(LinkState.instrumentPort);
  port.Purge();
  // No event waits: an empty read (10 ms) leads back to the handle check and the next read.
  while (port.StillOurs()) {
    const bool open = survey::ReadZol12Frames(
        port, framer, [](const unsigned char* kept, int n) { HandOver(kept, n, WM_ZOL12_READING); }, CountRejectedFrame);
    // ReadZol12Frames answers false once the port is no longer readable; StillOurs also ends the
    // loop when the handle has changed.
    if (!open) break;
  }
  return MarkReaderEnded();
}

DWORD WINAPI Rz27Mk2ReaderThread(LPVOID) {
  MarkReaderRunning();
  // Worked out once at start, so a marker setting changed mid-run does not alter this reader; e.g.
  // marker 4 and instrument 3 both name COM4.
  const bool markerOnThisPort = MarkerSharesInstrumentPort(SurveySettings.markerPort, SurveySettings.instrumentPort);
  LinkState.frameLength = survey::Rz27Mk2Framer::kFrameLength;
  survey::Rz27Mk2Framer framer;
  const ReaderPort port(LinkState.instrumentPort);
  port.Purge();
  survey::ReadRz27Mk2Frames(
      port, framer,
      [&] {
        // The switch is wired to the instrument cable.
        if (markerOnThisPort) survey::ReadMarkerLines(port.Handle(), LinkState.hardMarker);
      },
      [](const unsigned char* kept, int n) { HandOver(kept, n, WM_RZ27MK2_READING); });
  return MarkReaderEnded();
}

DWORD WINAPI MarkerPollThread(LPVOID) {
  const ReaderPort port(LinkState.markerPort);
  // A short sleep between the reads keeps the poll from occupying a processor.
  while (port.StillOurs()) {
    // A failed modem-line read ends the poll, just as a lost handle does.
    if (!survey::ReadMarkerLines(port.Handle(), LinkState.hardMarker)) break;
    Sleep(kMarkerPollMs);
  }
  return 0;
}

int32_t ProbeRecordLength() {
  LinkState.frameLength = 7;
  // t0 is taken before the 10 ms delay, so the probe's time limits count from this point.
  const uint32_t t0 = GetTickCount();
  survey::DelayMs(10);
  const int length = survey::ProbeFrameLength(ReaderPort(LinkState.instrumentPort), t0);
  const double periodMs = survey::ProbedFramePeriodMs(length);
  // A zero period is the probe's no-length answer; frameLength stays at the 7 set above.
  if (periodMs == 0.0) return 0;
  LinkState.frameLength = length;
  LinkState.framePeriodMs = static_cast<float>(periodMs);
  // The divisor relates the configured reading interval to the measured frame period.
  LinkState.sampleDivisor = survey::SampleDivisor(SurveySettings.readingInterval, periodMs);
  return 1;
}

}  // namespace desktop
