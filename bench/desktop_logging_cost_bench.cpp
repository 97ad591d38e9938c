// What a desktop program costs while it logs (logging_cost.h), with a GPS receiver sending without
// a pause at 4800 baud (11 bits a byte) on COM4, each byte alone, and one case per run
// (--case=NAME):
//   rz12xp     the RZ12 on COM1: frames every 91 ms at 9600 baud, each byte alone;
//   rz56mk2xp  the RZ56-MK2 on COM1, answering the program's request every 100 ms;
//   rz56mk2xp-silent  the same until Logging, then switched off: it answers nothing, and the
//              program stays in its recovery from the lost link for the whole stretch.
// The driver's steps take the program to Logging (Logging, Data File, GO) in Auto at one reading
// every 0.1 s, and after the stretch pause, leave the run (Exit answered Yes) and the program.
#include "logging_cost.h"

#include <signal.h>

#include "desktop/engine/plot_scale.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "desktop/engine/timing.h"
#include "driver/desktop_survey.h"
#include "sim/gps.h"
#include "sim/instrument.h"
#include "sim/rz56.h"
#include "sim/rz56_pty.h"

namespace {

namespace lc = bench::logging_cost;
namespace driver = survey::desktop_driver;

constexpr DWORD kStepLimitMs = 20000;
constexpr const char* kCases[] = {"rz12xp", "rz56mk2xp", "rz56mk2xp-silent"};
constexpr int kSilent = 2;

// The program each case runs.
const char* App(int which) { return which == 0 ? "rz12xp" : "rz56mk2xp"; }

HANDLE g_program = nullptr;
// The RZ56-MK2's server, in its simulator process: SIGUSR1 switches the instrument off.
sim::Rz56PtyServer* g_rz56 = nullptr;

bool StartSimulators(int which) {
  const bool rz56 = which != 0;
  const bool instrument = lc::StartSimulator(1, [rz56](int master) {
    if (rz56) {
      const std::atomic<bool> never{false};
      sim::Rz56PtyServer server(master, sim::Rz56Options{});
      g_rz56 = &server;
      signal(SIGUSR1, [](int) { g_rz56->SwitchOff(); });
      server.Run(&never);
      return;
    }
    sim::InstrumentOptions io;
    io.model = 0;  // RZ12
    io.ramp = true;
    io.startMs = -1;  // one period after the port opens
    sim::InstrumentStream stream(io);
    sim::PtyOptions o;
    o.paced = true;
    o.baud = 9600;
    o.bitsPerByte = 10;
    o.waitForOpen = true;
    sim::StreamToPty(master, stream, o);
  });
  return instrument && lc::StartSimulator(4, [](int master) {
           sim::GpsOptions go;
           go.rateHz = 10;  // more than the line carries: it sends without a pause
           sim::NmeaStream gps(go);
           sim::PtyOptions o;
           o.paced = true;
           o.baud = 4800;
           o.bitsPerByte = 11;  // 7 data bits, even parity, 2 stop bits
           o.waitForOpen = true;
           sim::StreamToPty(master, gps, o);
         });
}

// On the UI thread once the start screen is up: a reading every 0.1 s in Auto (as the survey setup
// stores it), GPS input on COM4, and the window when the display asks for one.
void Prepare() {
  desktop::SurveySettings.readingInterval = 0.1f;
  desktop::Watchdog.readingIntervalMs = desktop::ReadingIntervalMs(0.1f);
  desktop::ComputeSampleDivisor();
  driver::EnableGps();
  lc::OpenWindowIfAsked(1);
}

bool StartLogging(int which) {
  std::wstring path;
  if (!driver::StartProgram(App(which), &g_program, kStepLimitMs, Prepare) || !driver::StartRun(kStepLimitMs) ||
      !driver::CreateDataFile(L"COST", &path, kStepLimitMs) || !driver::Go(kStepLimitMs)) {
    return false;
  }
  if (which == kSilent) kill(lc::Simulators().front(), SIGUSR1);  // the instrument's simulator
  return true;
}

bool End() {
  return driver::Pause(kStepLimitMs) && driver::ExitRun(true, kStepLimitMs) &&
         driver::ExitProgram(g_program, kStepLimitMs) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  lc::Program p;
  p.name = "desktop_logging_cost_bench";
  p.cases = {kCases[0], kCases[1], kCases[2]};
  p.startSimulators = StartSimulators;
  p.barePorts = [](int which) {
    // The RZ56-MK2 answers an 'A' with one frame; a silent one sends nothing.
    return std::vector<lc::BarePort>{{1, which == 1 ? 'A' : '\0', which == 1 ? 100 : 0}, {4}};
  };
  p.start = StartLogging;
  p.counts = [](int* readings, int* fixes) {
    *readings = driver::RecordedReadings();
    *fixes = desktop::SurveyRun.gpsFixCount;
  };
  p.end = End;
  p.minReadingsPerS = [](int which) { return which == kSilent ? 0 : 9; };
  lc::Main(argc, argv, p);
}
