/*
 * Maps the stored port settings to COM numbers and opens the instrument, GPS and marker serial
 * ports. Each opener configures its line, then publishes the handle in LinkState with release
 * ordering, so a thread that loads it sees a configured port. On failure an opener shows a message
 * box and returns 0; on success it returns 1. The GPS port is tried up to ten times.
 */
#include "handheld/engine/ports.h"

#include <cwchar>

#include "common/serial_lines.h"
#include "handheld/engine/state.h"

namespace handheld {

namespace {

constexpr int kPortSettings = 12;  // settings 0 to 11
constexpr int kGpsTries = 10;
constexpr wchar_t kCaption[] = L"Serial Port";

constexpr wchar_t kGpsFailure[] = L"Cannot open GPS port";
constexpr wchar_t kMarkerFailure[] = L"Cannot open External Marker port";

void ShowFailure(const wchar_t* text) { MessageBoxW(AppWindows.monitorGpsWnd, text, kCaption, MB_OK); }

// Opens "COMn:" for reading and writing, unshared, as an existing device.
HANDLE OpenCom(int comNumber) {
  wchar_t name[16];
  swprintf(name, sizeof name / sizeof name[0], L"COM%d:", comNumber);
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

DWORD InstrumentBaudRate() { return ThisModel().baud; }

// One-byte reads on the instrument and marker ports give up after 2000 ms.
constexpr COMMTIMEOUTS kInstrumentTimeouts{65535, 1000, 1000, 0, 0};

}  // namespace

// For the instrument and GPS, settings 0 to 11 give COM1 to COM12. For the marker, setting 0 means
// disabled and 1 to 5 give COM1 to COM5. Settings 6 to 11 skip COM6, so 6 gives COM7 and 11 gives
// COM12. Any setting out of range gives 0.
int PortComNumber(PortRole role, int32_t setting) {
  if (setting < 0 || setting >= kPortSettings) return 0;
  if (role != PortRole::kMarker) return setting + 1;
  if (setting == 0) return 0;
  return setting <= 5 ? setting : setting + 1;
}

// A disabled marker (0) never matches, even when comNumber is also 0.
bool MarkerSharesPort(int32_t markerSetting, int comNumber) {
  const int marker = PortComNumber(PortRole::kMarker, markerSetting);
  return marker != 0 && marker == comNumber;
}

int32_t OpenInstrumentPort() {
  // A model outside the line gets the first model's message.
  const wchar_t* failure = (KnownModel(BuildConfig.modelIndex) ? ThisModel() : kModelRows[0]).portFailure;
  const int com = PortComNumber(PortRole::kInstrument, SurveySettings.instrumentPort);
  // A COM number of 0 skips the open and goes straight to the failure message.
  HANDLE h = com ? OpenCom(com) : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) {
    ShowFailure(failure);
    return 0;
  }
  survey::ConfigureInstrumentLine(h, kInstrumentTimeouts, InstrumentBaudRate(), false);
  LinkState.instrumentPort.store(h, std::memory_order_release);
  return 1;
}

int32_t OpenGpsPort() {
  const int com = PortComNumber(PortRole::kGps, SurveySettings.gpsPort);
  HANDLE h = INVALID_HANDLE_VALUE;
  // Retries only while the open keeps failing; a zero COM number makes no attempt at all.
  for (int i = 0; com && i < kGpsTries && h == INVALID_HANDLE_VALUE; ++i) h = OpenCom(com);
  if (h == INVALID_HANDLE_VALUE) {
    ShowFailure(kGpsFailure);
    return 0;
  }
  const COMMTIMEOUTS timeouts{100, 100, 100, 100, 100};
  survey::ConfigureGpsLine(h, timeouts,
                           {SurveySettings.gpsBaudIndex, SurveySettings.gpsDataBitsIndex, SurveySettings.gpsParityIndex,
                            SurveySettings.gpsStopBitsIndex});
  LinkState.gpsPort.store(h, std::memory_order_release);
  return 1;
}

int32_t OpenMarkerPort() {
  const int com = PortComNumber(PortRole::kMarker, SurveySettings.markerPort);
  if (com == 0) return 0;  // disabled: there is no port to open
  HANDLE h = OpenCom(com);
  if (h == INVALID_HANDLE_VALUE) {
    ShowFailure(kMarkerFailure);
    return 0;
  }
  survey::ConfigureInstrumentLine(h, kInstrumentTimeouts, InstrumentBaudRate(), true);
  LinkState.markerPort.store(h, std::memory_order_release);
  return 1;
}

}  // namespace handheld
