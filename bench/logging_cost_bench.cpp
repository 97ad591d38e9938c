// What a handheld program (rz12wm) costs while it logs (logging_cost.h), with the RZ12 instrument
// on COM1 and a GPS receiver on COM2. One case per run (--case=NAME):
//   fix10hz    RZ12 frames every 91 ms at 9600 baud, each byte alone as the line carries it (11
//              readings a second), and 10 GPS fixes a second (GGA, GSA, RMC) a sentence at a time;
//   line       the same instrument, and a GPS receiver sending without a pause at 4800 baud (11
//              bits a byte), each byte alone: a pseudo-terminal's worst case, one wake-up a byte;
//   line-fifo  the line case as a serial port's UART hands the bytes over: 8 at a time from its
//              receive FIFO, a frame's tail after the FIFO's time-out.
// The scripted-survey steps take the program to Logging (Monitor/Log, Create File, Go) and, after
// the stretch, pause, leave the run (Exit answered Yes) and the program (Exit).
#include "logging_cost.h"

#include "driver/scripted_survey.h"
#include "handheld/engine/settings.h"
#include "handheld/engine/state.h"
#include "handheld/engine/timing.h"
#include "sim/gps.h"
#include "sim/instrument.h"

namespace {

using namespace handheld;
namespace lc = bench::logging_cost;

constexpr DWORD kStepLimitMs = 20000;

struct Case {
  bool gpsPaced;  // else a sentence at a time; 10 fixes a second is more than 4800 baud carries
  int fifoBytes;
};
constexpr Case kCases[] = {{false, 0}, {true, 0}, {true, 8}};

HANDLE g_program = nullptr;

bool StartSimulators(int which) {
  const Case& c = kCases[which];
  sim::PtyOptions ipo;
  ipo.paced = true;
  ipo.baud = 9600;
  ipo.bitsPerByte = 10;
  ipo.fifoBytes = c.fifoBytes;
  ipo.waitForOpen = true;
  sim::PtyOptions gpo;
  gpo.paced = c.gpsPaced;
  gpo.baud = 4800;
  gpo.bitsPerByte = 11;  // 7 data bits, even parity, 2 stop bits
  gpo.fifoBytes = c.fifoBytes;
  gpo.waitForOpen = true;
  return lc::StartSimulator(1,
                            [ipo](int master) {
                              sim::InstrumentOptions io;
                              io.model = 0;  // RZ12
                              io.ramp = true;
                              io.startMs = -1;  // one period after the port opens
                              sim::InstrumentStream instrument(io);
                              sim::StreamToPty(master, instrument, ipo);
                            }) &&
         lc::StartSimulator(2, [gpo](int master) {
           sim::GpsOptions go;
           go.rateHz = 10;
           sim::NmeaStream gps(go);
           sim::StreamToPty(master, gps, gpo);
         });
}

// On the UI thread once the main menu is up: one reading a frame, GPS input on COM2 (saved as
// the GPS port setup does), and the window when the display asks for one.
void Prepare() {
  SurveySettings.readingInterval = 0.1f;
  ComputeSampleDivisor();
  SurveySettings.gpsEnabled = 1;
  SurveySettings.gpsPort = 1;
  LoadSaveSettings(1);
  lc::OpenWindowIfAsked(2);
}

bool StartLogging(int) {
  BuildSwitches build;
  survey::AppSwitches("rz12wm", &build);
  std::wstring path;
  int atGo = 0;
  return survey::StartProgram(build, &g_program, kStepLimitMs, Prepare) && survey::MonitorLog(kStepLimitMs) &&
         survey::CreateDataFile(L"COST", &path, kStepLimitMs) && survey::Go(&atGo, kStepLimitMs);
}

// Exit from Logging would only pause (the pause key may be X): pause first, then leave the run and
// the program.
bool End() {
  return survey::Pause(kStepLimitMs) && survey::ExitRun(true, kStepLimitMs) &&
         survey::ExitProgram(g_program, kStepLimitMs) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  lc::Program p;
  p.name = "logging_cost_bench";
  p.cases = {"fix10hz", "line", "line-fifo"};
  p.startSimulators = StartSimulators;
  p.barePorts = [](int) { return std::vector<lc::BarePort>{{1}, {2}}; };
  p.start = StartLogging;
  p.counts = [](int* readings, int* fixes) {
    *readings = survey::RecordedReadings();
    *fixes = SurveyRun.gpsFixCount;
  };
  p.end = End;
  p.minReadingsPerS = [](int) { return 9.5; };
  lc::Main(argc, argv, p);
}
