/*
 * Runs the serial reader threads. Each model's reader frames bytes from the instrument port and
 * stores every accepted frame in LinkState. Once a reading cycle is complete, it sends the reading
 * message synchronously to the logging window. The marker poll thread wakes on CTS changes and
 * records the hard marker state. ProbeRecordLength probes the instrument port for the frame length
 * and period and sets the sample divisor from them.
 */
#include "handheld/engine/readers.h"

#include "common/frame_readers.h"
#include "common/framers.h"
#include "handheld/engine/ports.h"
#include "common/reader_port.h"
#include "handheld/engine/state.h"
#include "handheld/engine/timing.h"

namespace handheld {

using survey::AddMarkerBits;
using survey::CycleComplete;
using survey::kKeptFrameMax;
using survey::MeterFramer;
using survey::ReaderPort;
using survey::Rz27Mk2Framer;
using survey::Zol12Framer;

namespace {

static_assert(kKeptFrameMax <= LinkStateData::kFrameMax, "a kept frame fits LinkState.frame");

// Read relaxed on every frame, so a change takes effect from the next frame on.
int32_t FramesPerReading() { return SurveyRun.framesPerReading.load(std::memory_order_relaxed); }

// Storing an accepted frame (RZ27-MK2 frames get their marker bits) with the watchdog's miss count
// cleared, then the reading message when the cycle is complete. The handler reads
// LinkState.frame while this thread waits in the send.
void HandOver(const unsigned char* kept, int length, UINT message) {
  // The marker bits are written into the stored copy after StoreFrame, so the frame the handler
  // reads carries them.
  survey::StoreFrame(LinkState.lastFrameTick, LinkState.frameCount, LinkState.frame, kept, length);
  Watchdog.missCount.store(0, std::memory_order_relaxed);
  if (message == WM_RZ27MK2_READING) {
    AddMarkerBits(LinkState.frame, LinkState.hardMarker.load(std::memory_order_relaxed),
                  SurveyRun.softMarkerHeld.load(std::memory_order_relaxed));
  }
  if (CycleComplete(LinkState.frameCount, FramesPerReading())) SendMessageW(AppWindows.loggingWnd, message, 0, 0);
}

void CountRejectedFrame() { survey::CountRejectedFrame(LinkState.frameCount, FramesPerReading()); }

void ReadMarkerLines(HANDLE h) { survey::ReadMarkerLines(h, LinkState.hardMarker); }

}  // namespace

DWORD WINAPI InstrumentReaderThread(LPVOID) {
  // Models without a probed frame length use 12-byte frames; otherwise the length set by
  // ProbeRecordLength stands.
  if (!ThisModel().probedFrameLength) LinkState.frameLength = 12;
  LinkState.frameCount.store(0, std::memory_order_relaxed);
  MeterFramer framer(LinkState.frameLength);
  const ReaderPort port(LinkState.instrumentPort);
  port.Purge();
  survey::ReadMeterFrames(port, framer, [](const unsigned char* kept, int n) { HandOver(kept, n, WM_READING); },
                          CountRejectedFrame);
  return 0;
}

DWORD WINAPI Zol12ReaderThread(LPVOID) {
  LinkState.frameCount.store(0, std::memory_order_relaxed);
  LinkState.frameLength = Zol12Framer::kFrameLength;
  Zol12Framer framer;
  const ReaderPort port(LinkState.instrumentPort);
  port.Purge();
  SetCommMask(port.Handle(), EV_RXCHAR);
  for (;;) {
    if (!port.StillOurs()) return 0;
    DWORD events = 0;
    // A failing wait ends the thread with 0.
    if (!WaitCommEvent(port.Handle(), &events, nullptr)) return 0;
    // The next frame is read without waiting for an event; a rejection or a silent start waits.
    const bool open = survey::ReadZol12Frames(
        port, framer, [](const unsigned char* kept, int n) { HandOver(kept, n, WM_ZOL12_READING); }, CountRejectedFrame);
    if (!open) return 0;
    // Re-arms EV_RXCHAR before the next wait.
    SetCommMask(port.Handle(), EV_RXCHAR);
  }
}

DWORD WINAPI Rz27Mk2ReaderThread(LPVOID) {
  // Computed once at thread start. It is true when the marker setting maps to the same COM number
  // as the instrument port, and then the marker lines are read from the instrument port.
  const bool markerOnThisPort =
      MarkerSharesPort(SurveySettings.markerPort, PortComNumber(PortRole::kInstrument, SurveySettings.instrumentPort));
  LinkState.frameLength = Rz27Mk2Framer::kFrameLength;
  Rz27Mk2Framer framer;
  const ReaderPort port(LinkState.instrumentPort);
  port.Purge();
  survey::ReadRz27Mk2Frames(
      port, framer,
      [&] {
        if (markerOnThisPort) ReadMarkerLines(port.Handle());  // the switch is wired to the instrument cable
      },
      [](const unsigned char* kept, int n) { HandOver(kept, n, WM_RZ27MK2_READING); });
  return 0;
}

DWORD WINAPI MarkerPollThread(LPVOID) {
  const ReaderPort port(LinkState.markerPort);
  SetCommMask(port.Handle(), EV_CTS);
  // One status read per reported change: a flapping line cannot make this loop spin.
  while (port.StillOurs()) {
    DWORD events = 0;
    if (!WaitCommEvent(port.Handle(), &events, nullptr)) return 0;
    ReadMarkerLines(port.Handle());
  }
  return 0;
}

int32_t ProbeRecordLength() {
  // Set to 7 while probing. When the probe fails (a period of 0), the function returns 0 and the
  // length stays 7.
  LinkState.frameLength = 7;
  const uint32_t t0 = GetTickCount();
  DelayMs(10);
  const int length = survey::ProbeFrameLength(ReaderPort(LinkState.instrumentPort), t0);
  const double periodMs = survey::ProbedFramePeriodMs(length);
  if (periodMs == 0.0) return 0;
  // Passes a clamp of 14 for a 7-byte frame and 11 for any other length.
  const int clamp = length == 7 ? 14 : 11;
  LinkState.frameLength = length;
  LinkState.framePeriodMs = static_cast<float>(periodMs);
  ComputeSampleDivisorCore(periodMs, clamp, &LinkState.sampleDivisor, &LinkState.readingsPerSecond);
  return 1;
}

}  // namespace handheld
