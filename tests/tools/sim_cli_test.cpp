// The simulator programs end to end: each links a pty as <devdir>/COMn, prints the link and plays
// its stream to whoever opens the port; gps-sim captures what the program sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/framers.h"
#include "common/nmea.h"
#include "sim/gps.h"
#include "sim/instrument.h"
#include "child_process.h"
#include "open_com.h"

namespace {

using test_support::Child;

class SimPrograms : public ::testing::Test {
 protected:
  void SetUp() override { root_ = plat::test::UseTempRoot(); }
  void TearDown() override { plat::test::Reset(); }
  std::string root_;
};

// Every frame sent with garbage and partial frames between them is found once, in order, by a
// reader that follows the framing rule.
TEST_F(SimPrograms, InstrumentSimStreamsFramesThroughTheLink) {
  Child sim({INSTRUMENT_SIM_PATH, "--model", "RZ27MK2", "--com", "5", "--devdir", plat::DeviceDir(), "--count",
             "30", "--period", "15", "--garbage", "0.5", "--partial", "0.5", "--ramp", "--seed", "9", "--paced"});
  const std::string link = sim.Line();
  EXPECT_EQ(link.rfind("COM5 -> /dev/pts/", 0), 0u) << link;

  HANDLE h = OpenCom(5, 65535, 1000, 1000);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  survey::Rz27Mk2Framer framer;
  std::vector<std::string> found;
  while (found.size() < 30) {
    unsigned char b;
    DWORD got = 0;
    if (!ReadFile(h, &b, 1, &got, nullptr) || got == 0) break;
    if (framer.Push(b) == survey::FrameStep::kAccepted) {
      found.emplace_back(reinterpret_cast<const char*>(framer.Frame()), 14);
    }
  }
  CloseHandle(h);
  EXPECT_EQ(sim.Wait(), 0);

  sim::InstrumentOptions o;
  o.model = 7;
  o.ramp = true;
  sim::InstrumentStream expected(o);
  ASSERT_EQ(found.size(), 30u);
  for (long i = 0; i < 30; ++i) EXPECT_EQ(found[i], expected.Frame(i).substr(0, 14)) << i;
}

// Whether the process is stopped (state T in /proc/PID/stat).
bool IsStopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// A paced instrument held by SIGSTOP owes nothing: when it runs again its next frame comes a
// period later and each one after it a period after that, none of the frames it missed sent in a
// burst, and the frames go on where they stood.
TEST_F(SimPrograms, AStoppedInstrumentGoesOnAPeriodAfterItRunsAgain) {
  using Clock = std::chrono::steady_clock;
  Child sim({INSTRUMENT_SIM_PATH, "--model", "RZ12", "--com", "8", "--devdir", plat::DeviceDir(), "--ramp",
             "--paced"});
  ASSERT_EQ(sim.Line().rfind("COM8 -> ", 0), 0u);
  HANDLE h = OpenCom(8, 0, 0, 10000);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::string bytes;
  auto readUpTo = [&](size_t n) {
    char buf[64];
    while (bytes.size() < n) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min(sizeof buf, n - bytes.size()));
      if (!ReadFile(h, buf, want, &got, nullptr) || got == 0) return false;
      bytes.append(buf, got);
    }
    return true;
  };
  constexpr size_t kFrame = 13;
  constexpr long kPeriodMs = 91;
  ASSERT_TRUE(readUpTo(2 * kFrame));
  ASSERT_EQ(kill(sim.Pid(), SIGSTOP), 0);
  for (int i = 0; i < 500 && !IsStopped(sim.Pid()); ++i) usleep(10000);
  ASSERT_TRUE(IsStopped(sim.Pid()));
  // What it sent before the stop, a frame's first bytes perhaps, then a stop of 10 periods.
  COMMTIMEOUTS now{MAXDWORD, 0, 0, 100, 100};
  SetCommTimeouts(h, &now);
  readUpTo(bytes.size() + 4096);
  COMMTIMEOUTS wait{0, 0, 10000, 100, 100};
  SetCommTimeouts(h, &wait);
  usleep(10 * kPeriodMs * 1000);
  const size_t sentBefore = bytes.size() - bytes.size() % kFrame + (bytes.size() % kFrame ? kFrame : 0);
  const auto resumed = Clock::now();
  ASSERT_EQ(kill(sim.Pid(), SIGCONT), 0);
  ASSERT_TRUE(readUpTo(sentBefore));  // the frame it was sending, if any
  // The next five frames: each due a period after the one before, the first a period after the
  // resumption, whenever the reader gets to them.
  for (long k = 1; k <= 5; ++k) {
    ASSERT_TRUE(readUpTo(sentBefore + static_cast<size_t>(k) * kFrame));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - resumed).count(), k * kPeriodMs)
        << "frame " << k << " after the stop";
  }
  CloseHandle(h);
  sim::InstrumentOptions o;
  o.ramp = true;
  sim::InstrumentStream expected(o);
  for (long i = 0; i < static_cast<long>(bytes.size() / kFrame); ++i) {
    EXPECT_EQ(bytes.substr(static_cast<size_t>(i) * kFrame, kFrame), expected.Frame(i)) << "frame " << i;
  }
}

TEST_F(SimPrograms, GpsSimSendsSentencesAndCapturesCommands) {
  const std::string capture = root_ + "/capture.txt";
  Child sim({GPS_SIM_PATH, "--com", "6", "--devdir", plat::DeviceDir(), "--count", "3", "--rate", "10", "--speed", "2",
             "--capture", capture});
  EXPECT_EQ(sim.Line().rfind("COM6 -> /dev/pts/", 0), 0u);

  // Each byte is waited for up to 10 s: a busy machine can hold the simulator up for longer than
  // its sentence period, and a reader that gave up and closed the port would leave the simulator
  // waiting for the port to open again.
  HANDLE h = OpenCom(6, 0, 0, 10000);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const std::string command = "$PSRF100,1*00\r\n";
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, command.data(), static_cast<DWORD>(command.size()), &put, nullptr));
  survey::NmeaLineAssembler lines;
  int good = 0, total = 0;
  std::string received;
  while (total < 9) {
    unsigned char b;
    DWORD got = 0;
    if (!ReadFile(h, &b, 1, &got, nullptr) || got == 0) break;
    received.push_back(static_cast<char>(b));
    if (lines.Push(b, 0)) {
      ++total;
      good += survey::NmeaChecksumVerdict(lines.Line(), static_cast<size_t>(lines.Length()));
    }
  }
  CloseHandle(h);
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_EQ(total, 9);
  EXPECT_EQ(good, 9);
  // The fix walks at the pace asked for.
  sim::GpsOptions o;
  o.count = 3;
  o.rateHz = 10;
  o.walkMps = 2;
  sim::NmeaStream expected(o);
  std::string sent;
  for (sim::Chunk c; expected.Next(&c);) sent += c.bytes;
  EXPECT_EQ(received, sent);
  std::ifstream in(capture, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), command);
}

// The RZ56-MK2 answers what it is sent and logs every byte it received with its time.
TEST_F(SimPrograms, Rz56SimAnswersAndCapturesWhatItReceived) {
  const std::string capture = root_ + "/rz56.txt";
  {
    Child sim({INSTRUMENT_SIM_PATH, "--model", "rz56mk2", "--com", "7", "--devdir", plat::DeviceDir(), "--counts",
               "1,-2,0x7F7F,4", "--battery", "127", "--capture", capture});
    EXPECT_EQ(sim.Line().rfind("COM7 -> /dev/pts/", 0), 0u);
    HANDLE h = OpenCom(7, 10, 0, 10);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    auto read = [&](size_t n) {
      std::string s;
      for (int empty = 0; s.size() < n && empty < 100;) {
        char b;
        DWORD got = 0;
        if (!ReadFile(h, &b, 1, &got, nullptr) || got == 0) {
          ++empty;
        } else {
          s.push_back(b);
        }
      }
      return s;
    };
    ASSERT_TRUE(TransmitCommChar(h, 'H'));
    ASSERT_TRUE(TransmitCommChar(h, 'X'));
    EXPECT_EQ(read(2), "OK");
    ASSERT_TRUE(TransmitCommChar(h, 'A'));
    EXPECT_EQ(read(15), std::string("T\x00\x00\x01\xFF\xFE\x7F\x7F\x00\x04\x07\x08\x7F\x7F\x7F", 15));
    CloseHandle(h);
  }
  std::ifstream in(capture, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(10), " 48 H");
  EXPECT_EQ(lines[1].substr(10), " 58 X");
  EXPECT_EQ(lines[2].substr(10), " 41 A");
  EXPECT_LE(std::stod(lines[0]), std::stod(lines[2]));
}

// A refusal is one line on standard error, so that nothing scrolls it away: the tool, the problem
// with the value given, and where the options are told; exit code 2.
TEST_F(SimPrograms, BadOptionsAreRefused) {
  const std::string sim = INSTRUMENT_SIM_PATH, gps = GPS_SIM_PATH;
  const struct {
    std::vector<std::string> args;
    std::string line;  // without the tool's name and the pointer to --help
    std::vector<std::string> env = {};
  } cases[] = {
      {{sim, "--model", "RZ99", "--com", "1"},
       "unknown model RZ99; the models are RZ12, RZ27B, RZ27DD, RZ27, RZ45, RZ89, ZOL12, RZ27MK2 (or 0 to 7) and "
       "RZ56MK2"},
      {{sim, "--model", "RZ12"}, "--com is required"},
      {{sim, "--model", "RZ12", "--com", "0"}, "--com takes 1 to 255, not 0"},
      {{sim, "--model", "RZ12", "--com", "1", "--values", "1,2,3,4"},
       "--values of the RZ12 takes STATUS,FIELD1[,FIELD2], not 1,2,3,4"},
      {{sim, "--model", "ZOL12", "--com", "1", "--values", "1"},
       "--values of the ZOL12 takes THICKNESS,INPHASE, not 1"},
      {{sim, "--model", "RZ12", "--com", "1", "--trigger", "3/2"}, "--trigger takes K/N with 0 <= K <= N, not 3/2"},
      {{sim, "--model", "RZ12", "--com", "1", "--garbage", "2"}, "--garbage takes 0 to 1, not 2"},
      {{sim, "--model", "RZ12", "--com", "1", "--period", "fast"}, "--period takes ms above 0, not fast"},
      {{sim, "--model", "RZ12", "--com", "1", "--baud", "0"}, "--baud takes bits a second above 0, not 0"},
      {{sim, "--model", "RZ12", "--com", "1", "--script", "100 6 1 2 3 4 5 6"},
       "--script is for the RZ27MK2, not the RZ12"},
      {{sim, "--model", "RZ27MK2", "--com", "1", "--script", "100 6 1 2 3 4 5"},
       "--script: segment 1 \"100 6 1 2 3 4 5\": DURATION STATUS and six counts or the word line, then an optional "
       "marker 0 or 1"},
      {{sim, "--model", "RZ27MK2", "--com", "1", "--script", "100 6 1 2 3 4 5 6 1"},
       "--script: a pseudo-terminal has no marker line"},
      {{sim, "--model", "RZ12", "--model", "RZ56MK2"}, "--model RZ56MK2 after another --model: give one model"},
      {{sim, "--model", "RZ56MK2", "--com", "1", "--battery", "256"}, "--battery takes 0 to 255, not 256"},
      {{sim, "--model", "RZ56MK2", "--com", "1", "--counts", "1,2,3"}, "--counts takes four counts, not 1,2,3"},
      {{sim, "--model", "RZ56MK2", "--com", "1", "--current", "40000"},
       "--current takes a signed 16-bit count, not 40000"},
      {{sim, "--model", "RZ56MK2", "--com", "1", "--values", "1,2"}, "unknown option --values"},
      {{sim, "--model", "RZ56MK2", "--model", "RZ12"}, "--model RZ12 after --model RZ56MK2: give one model"},
      {{gps, "--com", "1", "--rate", "0"}, "--rate takes above 0 to 1000 Hz, not 0"},
      {{gps, "--com", "1", "--speed", "-1"}, "--speed takes 0 to 100 m/s, not -1"},
      {{gps, "--com", "1", "--speed", "slow"}, "--speed takes 0 to 100 m/s, not slow"},
      {{gps, "--com", "1", "--silence", "5"}, "--silence takes AT,FOR in ms, not 5"},
      {{gps, "--com"}, "--com needs a value"},
      {{gps, "--com", "1", "--frobnicate", "1"}, "unknown option --frobnicate"},
      {{gps, "--com", "1"}, "give --devdir, or set PLAT_DEVDIR or PLAT_ROOT", {"PLAT_DEVDIR=", "PLAT_ROOT="}},
  };
  for (const auto& c : cases) {
    Child tool(c.args, c.env, true);
    const std::string out = tool.Output();
    const std::string name = c.args[0].substr(c.args[0].rfind('/') + 1);
    EXPECT_EQ(tool.Wait(), 2) << c.line;
    EXPECT_EQ(out, name + ": " + c.line + " (--help lists the options)\n");
  }
}

// --help prints the usage on standard output and exits 0; a usage error names the program.
TEST_F(SimPrograms, HelpIsTheUsageOnStandardOutput) {
  struct Case {
    std::string command;
    const char* holds;
    int exitCode;
  } cases[] = {
      {std::string(INSTRUMENT_SIM_PATH) + " --help 2>/dev/null", "--baud N", 0},
      {std::string(INSTRUMENT_SIM_PATH) + " --model RZ56MK2 --help 2>/dev/null", "usage: instrument-sim", 0},
      {std::string(GPS_SIM_PATH) + " --help 2>/dev/null", "usage: gps-sim", 0},
      {std::string(GPS_SIM_PATH) + " --frobnicate 1 2>&1 >/dev/null", "gps-sim: ", 2},
      // -h is help; the line rate and the bits of a byte each have their line.
      {std::string(GPS_SIM_PATH) + " -h 2>/dev/null", "usage: gps-sim", 0},
      {std::string(GPS_SIM_PATH) + " --help 2>/dev/null", "\n  --baud N ", 0},
      {std::string(GPS_SIM_PATH) + " --help 2>/dev/null", "\n  --bits N ", 0},
      {std::string(INSTRUMENT_SIM_PATH) + " -h 2>/dev/null", "usage: instrument-sim", 0},
      // An option that is none is unknown, whatever follows it; a word without dashes unexpected.
      {std::string(GPS_SIM_PATH) + " --com 1 --bogus 2>&1 >/dev/null",
       "gps-sim: unknown option --bogus (--help lists the options)\n", 2},
      {std::string(INSTRUMENT_SIM_PATH) + " --model RZ12 --com 1 --bogus 3 2>&1 >/dev/null",
       "instrument-sim: unknown option --bogus (--help lists the options)\n", 2},
      {std::string(INSTRUMENT_SIM_PATH) + " --model RZ56MK2 --com 1 --bogus 2>&1 >/dev/null",
       "instrument-sim: unknown option --bogus (--help lists the options)\n", 2},
      {std::string(INSTRUMENT_SIM_PATH) + " --model RZ12 stray 2>&1 >/dev/null",
       "instrument-sim: unexpected argument stray (--help lists the options)\n", 2},
  };
  for (const Case& c : cases) {
    FILE* out = popen(c.command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
    const int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status)) << c.command;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.command;
    EXPECT_NE(text.find(c.holds), std::string::npos) << c.command << "\n" << text;
  }
}

}  // namespace
