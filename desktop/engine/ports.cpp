/*
 * Turns the stored port settings into COM numbers and Win32 device names, and opens the
 * instrument, GPS and external marker ports. Each opener goes from the setting to PortComNumber,
 * then to OpenCom (one CreateFileA try), then to a survey line-configuration call, and finally to
 * a release store into LinkState. On failure it shows a message box instead and stores nothing.
 */
#include "desktop/engine/ports.h"

#include <cstdio>

#include "common/serial_lines.h"
#include "desktop/engine/models.h"
#include "desktop/engine/state.h"

namespace desktop {

namespace {

constexpr int kPortSettings = 12;  // instrument and GPS settings 0 to 11
constexpr int kMarkerSettings = 13;  // marker settings 0 (disabled) to 12
constexpr char kCaption[] = "Serial Port";
constexpr char kMarkerFailure[] = "Cannot open External Marker port";

// One-byte reads come back empty after about 10 ms on the instrument and GPS ports.
constexpr COMMTIMEOUTS kReaderTimeouts{10, 0, 10, 0, 0};
// Marker reads wait far longer than the 10 ms reader timeouts; the COMMTIMEOUTS fields are, in ms,
// the read interval, read multiplier, read constant, write multiplier and write constant.
constexpr COMMTIMEOUTS kMarkerTimeouts{65535, 1000, 1000, 0, 0};

void ShowFailure(const char* text) { MessageBoxA(AppWindows.monitorGpsWnd, text, kCaption, MB_OK); }

void ShowComFailure(int32_t setting, const char* what) { ShowFailure(ComFailureText(setting, what).c_str()); }

// Opens COM n for reading and writing, unshared, as an existing device; one try.
HANDLE OpenCom(int comNumber) {
  // COM number 0 is how PortComNumber reports a setting that names no port; the invalid handle
  // sends the caller to its failure message without trying any device.
  if (comNumber == 0) return INVALID_HANDLE_VALUE;
  char name[16];
  ComPortName(comNumber, name, sizeof name);
  // Share mode 0 makes the open fail while another handle holds the port.
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

DWORD InstrumentBaudRate() { return ThisModel().baud; }

}  // namespace

int64_t ComNumberOfSetting(int32_t setting) { return int64_t{setting} + 1; }

std::string ComFailureText(int32_t setting, const char* what) {
  char text[64];
  // The wide COM number goes through long long to match %lld; a long `what` is cut at the 64-byte
  // buffer.
  snprintf(text, sizeof text, "Cannot open COM%lld for %s", static_cast<long long>(ComNumberOfSetting(setting)), what);
  return text;
}

int PortComNumber(PortRole role, int32_t setting) {
  // The two roles count differently: instrument setting 3 gives COM4, while marker setting 4 gives
  // COM4 directly; marker 0, 13 or -1 gives 0, as does instrument 12 or -1.
  if (role == PortRole::kMarker) return setting >= 1 && setting < kMarkerSettings ? setting : 0;
  return setting >= 0 && setting < kPortSettings ? setting + 1 : 0;
}

bool MarkerSharesInstrumentPort(int32_t markerSetting, int32_t instrumentSetting) {
  const int marker = PortComNumber(PortRole::kMarker, markerSetting);
  return marker != 0 && marker == PortComNumber(PortRole::kInstrument, instrumentSetting);
}

void ComPortName(int comNumber, char* out, size_t outSize) {
  snprintf(out, outSize, comNumber <= 9 ? "COM%d:" : "\\\\.\\COM%d", comNumber);
}

int32_t OpenInstrumentPort() {
  HANDLE h = OpenCom(PortComNumber(PortRole::kInstrument, SurveySettings.instrumentPort));
  if (h == INVALID_HANDLE_VALUE) {
    ShowComFailure(SurveySettings.instrumentPort, "instrument");
    return 0;
  }
  survey::ConfigureInstrumentLine(h, kReaderTimeouts, InstrumentBaudRate(), false);
  // The handle is stored only after the line is configured, and with release ordering, so a thread
  // that loads it with acquire ordering finds a configured port.
  LinkState.instrumentPort.store(h, std::memory_order_release);
  return 1;
}

int32_t OpenGpsPort() {
  HANDLE h = OpenCom(PortComNumber(PortRole::kGps, SurveySettings.gpsPort));
  if (h == INVALID_HANDLE_VALUE) {
    ShowComFailure(SurveySettings.gpsPort, "GPS");
    return 0;
  }
  survey::ConfigureGpsLine(h, kReaderTimeouts,
                           {SurveySettings.gpsBaudIndex, SurveySettings.gpsDataBitsIndex, SurveySettings.gpsParityIndex,
                            SurveySettings.gpsStopBitsIndex});
  LinkState.gpsPort.store(h, std::memory_order_release);
  return 1;
}

int32_t OpenMarkerPort() {
  if (SurveySettings.markerPort == 0) return 0;  // disabled: there is no port to open
  HANDLE h = OpenCom(PortComNumber(PortRole::kMarker, SurveySettings.markerPort));
  if (h == INVALID_HANDLE_VALUE) {
    ShowFailure(kMarkerFailure);
    return 0;
  }
  // The marker port takes the instrument's baud rate with the longer marker timeouts.
  survey::ConfigureInstrumentLine(h, kMarkerTimeouts, InstrumentBaudRate(), true);
  LinkState.markerPort.store(h, std::memory_order_release);
  return 1;
}

}  // namespace desktop
