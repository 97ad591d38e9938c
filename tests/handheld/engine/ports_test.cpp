// The serial port openers on virtual ports: COM numbers, line settings and time-outs as the
// recorders see them, the GPS port's ten tries, the failure boxes, and settings out of range.
#include "handheld/engine/ports.h"

#include <gtest/gtest.h>
#include <plat/testing.h>
#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "engine_test_support.h"
#include "handheld/engine/state.h"
#include "port_opener_fixture.h"

namespace handheld {
namespace {

// Instrument and GPS settings n from 0 to 11 give COM n+1, so 6 gives COM7. Marker settings 1 to 5
// give COM1 to COM5 and 6 to 11 give COM7 to COM12, skipping COM6. Marker setting 0 is disabled
// and gives 0. Any setting of 12 or below 0 gives 0, meaning no port.
TEST(PortComNumber, FollowsTheSetupLists) {
  struct Case {
    PortRole role;
    int32_t setting;
    int com;
  } cases[] = {
      {PortRole::kInstrument, 0, 1}, {PortRole::kInstrument, 6, 7},  {PortRole::kInstrument, 11, 12},
      {PortRole::kInstrument, 12, 0}, {PortRole::kInstrument, -1, 0}, {PortRole::kGps, 1, 2},
      {PortRole::kGps, 12, 0},        {PortRole::kMarker, 0, 0},      {PortRole::kMarker, 1, 1},
      {PortRole::kMarker, 5, 5},      {PortRole::kMarker, 6, 7},      {PortRole::kMarker, 11, 12},
      {PortRole::kMarker, 12, 0},     {PortRole::kMarker, -3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortComNumber(c.role, c.setting), c.com) << static_cast<int>(c.role) << " " << c.setting;
  }
  // Marker 6 is COM7, the port of instrument setting 6; marker 5 is COM5, not instrument 5's COM6.
  EXPECT_TRUE(MarkerSharesPort(6, PortComNumber(PortRole::kInstrument, 6)));
  // Instrument setting 5 is COM6, which no marker setting names.
  EXPECT_FALSE(MarkerSharesPort(5, PortComNumber(PortRole::kInstrument, 5)));
  // Instrument setting 4 is COM5, the same port as marker setting 5.
  EXPECT_TRUE(MarkerSharesPort(5, PortComNumber(PortRole::kInstrument, 4)));
  // A disabled marker shares no port, not even COM1.
  EXPECT_FALSE(MarkerSharesPort(0, 1));
  // Marker setting 12 names no port, so it never matches COM13.
  EXPECT_FALSE(MarkerSharesPort(12, 13));
}

// The handheld's part of the port opener fixture.
struct HandheldPorts {
  // The profile and the hooks below are what the shared fixture uses to set up and reset the
  // handheld's ports.
  static constexpr plat::Profile kProfile = plat::Profile::Handheld;
  static void UseBuild(int model) { test::UseBuild(model); }
  // Returns the three handle fields in the order instrument, GPS, marker, so the fixture can check
  // and reset each one.
  static auto Ports() { return std::array{&LinkState.instrumentPort, &LinkState.gpsPort, &LinkState.markerPort}; }
  static void SetMonitor(HWND window) { AppWindows.monitorGpsWnd = window; }
  static void Reset() { ResetEngineState(); }
};
using PortsTest = test_support::PortOpenerTest<HandheldPorts>;

// ---- Line settings ---------------------------------------------------------------------------

struct InstrumentCase {
  const char* name;
  int model;
  bool marker;
  DWORD baud;
};
// Lets gtest print a case by its name in failure output.
void PrintTo(const InstrumentCase& c, std::ostream* os) { *os << c.name; }

class InstrumentLine : public PortsTest, public ::testing::WithParamInterface<InstrumentCase> {};

TEST_P(InstrumentLine, EightNoneOneBinaryDtrOnRtsOff) {
  const InstrumentCase& c = GetParam();
  Use(c.model);
  // Both settings name COM3, so whichever opener the case picks finds the one virtual port
  // attached below.
  SurveySettings.instrumentPort = 2;  // COM3
  SurveySettings.markerPort = 3;      // COM3 as well
  auto port = plat::test::AttachVirtualPort(3);
  // The opener returns 1 on success and stores the handle in LinkState.
  ASSERT_EQ(c.marker ? OpenMarkerPort() : OpenInstrumentPort(), 1);
  const HANDLE h = (c.marker ? LinkState.markerPort : LinkState.instrumentPort).load();
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(port->Opens(), 1);
  const DCB d = Dcb(*port);
  EXPECT_EQ(d.BaudRate, c.baud);
  EXPECT_EQ(d.ByteSize, 8);
  EXPECT_EQ(d.Parity, NOPARITY);
  EXPECT_EQ(d.StopBits, ONESTOPBIT);
  EXPECT_EQ(d.fBinary, 1u);
  EXPECT_EQ(d.fDtrControl, DWORD{DTR_CONTROL_ENABLE});
  EXPECT_EQ(d.fRtsControl, DWORD{RTS_CONTROL_DISABLE});
  EXPECT_EQ(d.fOutxCtsFlow, 0u);
  // Only the marker port turns on DSR output flow control.
  EXPECT_EQ(d.fOutxDsrFlow, c.marker ? 1u : 0u);
  EXPECT_EQ(d.fOutX, 0u);
  EXPECT_EQ(d.fInX, 0u);
  EXPECT_EQ(d.XonLim, 2048);  // a field the table leaves as the port has it
  const COMMTIMEOUTS t = Timeouts(*port);
  // With these time-outs a one-byte read with nothing arriving waits 1000 × 1 + 1000 = 2000 ms.
  // The last test in this file checks that wait.
  EXPECT_EQ(t.ReadIntervalTimeout, 65535u);
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 1000u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 1000u);
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 0u);
  EXPECT_TRUE(plat::test::ModalLog().empty());
}

// The marker port runs at the RZ27-MK2's 19200 baud, like its instrument port.
INSTANTIATE_TEST_SUITE_P(Ports, InstrumentLine,
                         ::testing::Values(InstrumentCase{"Rz12", kModelRz12, false, 9600},
                                           InstrumentCase{"Zol12", kModelZol12, false, 9600},
                                           InstrumentCase{"Rz27Mk2", kModelRz27Mk2, false, 19200},
                                           InstrumentCase{"Marker", kModelRz27Mk2, true, 19200}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GpsCase {
  const char* name;
  int32_t baud, data, parity, stop;  // the setting indexes
  DWORD baudRate;
  // These are the Windows codes the DCB should hold after the opener maps the setting indexes.
  BYTE byteSize, parityCode, stopCode;
};
void PrintTo(const GpsCase& c, std::ostream* os) { *os << c.name; }

class GpsLine : public PortsTest, public ::testing::WithParamInterface<GpsCase> {};

TEST_P(GpsLine, AppliesTheIndexesAsWindowsCodes) {
  const GpsCase& c = GetParam();
  Use(kModelRz12);
  // Setting 1 names COM2, the port attached below.
  SurveySettings.gpsPort = 1;
  SurveySettings.gpsBaudIndex = c.baud;
  SurveySettings.gpsDataBitsIndex = c.data;
  SurveySettings.gpsParityIndex = c.parity;
  SurveySettings.gpsStopBitsIndex = c.stop;
  auto port = plat::test::AttachVirtualPort(2);
  ASSERT_EQ(OpenGpsPort(), 1);
  EXPECT_NE(LinkState.gpsPort.load(), INVALID_HANDLE_VALUE);
  const DCB d = Dcb(*port);
  EXPECT_EQ(d.BaudRate, c.baudRate);
  EXPECT_EQ(d.ByteSize, c.byteSize);
  EXPECT_EQ(d.Parity, c.parityCode);
  EXPECT_EQ(d.StopBits, c.stopCode);
  // Unlike the instrument and marker ports, the GPS port uses XON/XOFF flow control in both
  // directions.
  EXPECT_EQ(d.fOutX, 1u);
  EXPECT_EQ(d.fInX, 1u);
  EXPECT_EQ(d.fOutxCtsFlow, 0u);
  EXPECT_EQ(d.fOutxDsrFlow, 0u);
  EXPECT_EQ(d.fRtsControl, DWORD{RTS_CONTROL_ENABLE});  // left as the port has it
  const COMMTIMEOUTS t = Timeouts(*port);
  // All five time-outs are 100 ms, so a one-byte read with nothing arriving returns after 100 × 1
  // + 100 = 200 ms.
  for (DWORD v : {t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                  t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant}) {
    EXPECT_EQ(v, 100u);
  }
  // The stored settings stay as they were.
  EXPECT_EQ(SurveySettings.gpsBaudIndex, c.baud);
  EXPECT_EQ(SurveySettings.gpsDataBitsIndex, c.data);
  EXPECT_EQ(SurveySettings.gpsParityIndex, c.parity);
  EXPECT_EQ(SurveySettings.gpsStopBitsIndex, c.stop);
}

// Traced from the cases: baud index 0 gives 4800, 1 gives 9600 and 5 gives 115200. Data index 0
// gives 7 bits and 1 gives 8. Parity index 0 gives none, 1 even and 2 odd. Stop index 0 gives one
// stop bit and 1 gives two.
INSTANTIATE_TEST_SUITE_P(
    Indexes, GpsLine,
    ::testing::Values(GpsCase{"Receiver4800SevenEvenTwo", 0, 0, 1, 1, 4800, 7, EVENPARITY, TWOSTOPBITS},
                      GpsCase{"OddParity", 5, 1, 2, 0, 115200, 8, ODDPARITY, ONESTOPBIT},
                      GpsCase{"Defaults", 1, 1, 0, 0, 9600, 8, NOPARITY, ONESTOPBIT},
                      // Outside their tables: the initial values.
                      GpsCase{"PastTheTables", 6, 2, 3, 2, 9600, 8, NOPARITY, ONESTOPBIT},
                      GpsCase{"Negative", -1, -1, -1, -1, 9600, 8, NOPARITY, ONESTOPBIT}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Opening and failing ---------------------------------------------------------------------

TEST_F(PortsTest, GpsPortBusyNineTimesOpensWithoutAMessage) {
  Use(kModelRz12);
  auto port = plat::test::AttachVirtualPort(2);
  // Nine failed opens leave one more try, so the tenth attempt succeeds.
  port->FailOpens(9);
  EXPECT_EQ(OpenGpsPort(), 1);
  // The opener stops trying as soon as an open succeeds.
  EXPECT_EQ(port->OpenAttempts(), 10);
  EXPECT_TRUE(plat::test::ModalLog().empty());
}

TEST_F(PortsTest, GpsPortBusyTenTimesGivesTheMessage) {
  Use(kModelRz12);
  auto port = plat::test::AttachVirtualPort(2);
  // Ten failed opens use up every try, so the message box is shown and the opener gives up.
  port->FailOpens(10);
  ExpectBox(L"Cannot open GPS port");
  EXPECT_EQ(OpenGpsPort(), 0);
  EXPECT_EQ(port->OpenAttempts(), 10);
  EXPECT_EQ(LinkState.gpsPort.load(), INVALID_HANDLE_VALUE);
  ExpectFailureBox(L"Cannot open GPS port");
}

struct FailureCase {
  const char* name;
  int model;
  PortRole role;
  const wchar_t* text;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class OpenFailure : public PortsTest, public ::testing::WithParamInterface<FailureCase> {};

// A busy device: the model's message, result 0, the handle left invalid.
TEST_P(OpenFailure, ShowsItsMessageAndReturnsZero) {
  const FailureCase& c = GetParam();
  Use(c.model);
  // Instrument setting 0, GPS setting 0 and marker setting 1 all name COM1. One failing port
  // therefore serves every role in the cases.
  SurveySettings.instrumentPort = 0;
  SurveySettings.gpsPort = 0;
  SurveySettings.markerPort = 1;
  plat::test::AttachVirtualPort(1)->FailOpens(10);
  ExpectBox(c.text);
  // Picks the opener for the case's role; only that opener is run.
  const int32_t r = c.role == PortRole::kInstrument ? OpenInstrumentPort()
                    : c.role == PortRole::kGps      ? OpenGpsPort()
                                                    : OpenMarkerPort();
  EXPECT_EQ(r, 0);
  ExpectFailureBox(c.text);
  // A failed open leaves every one of the three handles invalid, not just the one that was tried.
  for (auto* f : {&LinkState.instrumentPort, &LinkState.gpsPort, &LinkState.markerPort}) {
    EXPECT_EQ(f->load(), INVALID_HANDLE_VALUE);
  }
}

// The model numbers 0 to 7 follow the model table's order. The RZ27-DD's message reads "RZ27D".
// The GPS and marker messages do not depend on the model.
INSTANTIATE_TEST_SUITE_P(
    Texts, OpenFailure,
    ::testing::Values(FailureCase{"Rz12", 0, PortRole::kInstrument, L"Cannot open RZ12 port"},
                      FailureCase{"Rz27B", 1, PortRole::kInstrument, L"Cannot open RZ27B port"},
                      FailureCase{"Rz27Dd", 2, PortRole::kInstrument, L"Cannot open RZ27D port"},
                      FailureCase{"Rz27", 3, PortRole::kInstrument, L"Cannot open RZ27 port"},
                      FailureCase{"Rz45", 4, PortRole::kInstrument, L"Cannot open RZ45 port"},
                      FailureCase{"Rz89", 5, PortRole::kInstrument, L"Cannot open RZ89 port"},
                      FailureCase{"Zol12", 6, PortRole::kInstrument, L"Cannot open ZOL12 port"},
                      FailureCase{"Rz27Mk2", 7, PortRole::kInstrument, L"Cannot open RZ27MK2 port"},
                      FailureCase{"Gps", 0, PortRole::kGps, L"Cannot open GPS port"},
                      FailureCase{"Marker", 7, PortRole::kMarker, L"Cannot open External Marker port"}),
    [](const auto& info) { return std::string(info.param.name); });

// Marker setting 6 skips COM6 and opens COM7. The check on COM6 shows it was never even tried.
TEST_F(PortsTest, MarkerSettingSixOpensCom7) {
  Use(kModelRz27Mk2);
  auto com6 = plat::test::AttachVirtualPort(6);
  auto com7 = plat::test::AttachVirtualPort(7);
  SurveySettings.markerPort = 6;
  ASSERT_EQ(OpenMarkerPort(), 1);
  EXPECT_EQ(com7->Opens(), 1);
  EXPECT_EQ(com6->OpenAttempts(), 0);
}

// Settings outside 0 to 11 name no port: nothing is opened (not even COM13), the instrument and
// GPS openers show their message, a marker counts as disabled, and the settings stay.
TEST_F(PortsTest, SettingsOutOfRangeOpenNothing) {
  Use(kModelRz27Mk2);
  auto com13 = plat::test::AttachVirtualPort(13);
  // Both values fall outside 0 to 11, one above the range and one below it.
  for (int32_t setting : {12, -1}) {
    SCOPED_TRACE(setting);
    SurveySettings.instrumentPort = setting;
    SurveySettings.gpsPort = setting;
    SurveySettings.markerPort = setting;
    ExpectBox(L"Cannot open RZ27MK2 port");
    EXPECT_EQ(OpenInstrumentPort(), 0);
    ExpectBox(L"Cannot open GPS port");
    EXPECT_EQ(OpenGpsPort(), 0);
    // An out-of-range marker setting counts as disabled, so no box is expected here.
    EXPECT_EQ(OpenMarkerPort(), 0);
    // Every expected box was shown, so none is left waiting.
    EXPECT_EQ(plat::test::PendingExpectations(), 0u);
    EXPECT_EQ(SurveySettings.instrumentPort, setting);
    EXPECT_EQ(SurveySettings.gpsPort, setting);
    EXPECT_EQ(SurveySettings.markerPort, setting);
  }
  // Setting 12 must not be turned into COM13.
  EXPECT_EQ(com13->OpenAttempts(), 0);
  // Two settings times two openers that show a box gives four boxes.
  EXPECT_EQ(plat::test::ModalLog().size(), 4u);  // no box for the marker
}

// Setting 0 turns the marker off: the opener returns 0 with no box and opens no port.
TEST_F(PortsTest, DisabledMarkerOpensNothingQuietly) {
  Use(kModelRz27Mk2);
  SurveySettings.markerPort = 0;
  EXPECT_EQ(OpenMarkerPort(), 0);
  EXPECT_EQ(LinkState.markerPort.load(), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(plat::test::ModalLog().empty());
}

// ---- What the time-outs do to a one-byte read ------------------------------------------------

TEST_F(PortsTest, AOneByteReadWithNothingArrivingReturnsAfterItsTimeOut) {
  // Instrument setting 0 is COM1, GPS setting 1 is COM2 and marker setting 3 is COM3, matching the
  // three ports attached here.
  Use(kModelRz27Mk2);
  plat::test::AttachVirtualPort(1);
  plat::test::AttachVirtualPort(2);
  plat::test::AttachVirtualPort(3);
  SurveySettings.instrumentPort = 0;
  SurveySettings.gpsPort = 1;
  SurveySettings.markerPort = 3;
  ASSERT_EQ(OpenInstrumentPort(), 1);
  ASSERT_EQ(OpenGpsPort(), 1);
  ASSERT_EQ(OpenMarkerPort(), 1);
  struct Case {
    std::atomic<HANDLE>* port;
    DWORD ms;
  } cases[] = {{&LinkState.instrumentPort, 2000}, {&LinkState.markerPort, 2000}, {&LinkState.gpsPort, 200}};
  for (const Case& c : cases) {
    unsigned char b = 0;
    // Starting got at 7 shows that ReadFile itself wrote the 0.
    DWORD got = 7;
    const DWORD t = GetTickCount();
    EXPECT_TRUE(ReadFile(c.port->load(), &b, 1, &got, nullptr));
    EXPECT_EQ(got, 0u);
    // The elapsed time must equal the computed time-out exactly, not just come close to it.
    EXPECT_EQ(GetTickCount() - t, c.ms);
  }
}

}  // namespace
}  // namespace handheld
