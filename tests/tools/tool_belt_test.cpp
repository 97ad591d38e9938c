// The tool belt as a newcomer meets it: --help prints the usage on standard output and exits 0; a
// usage error is one "name: message" line on standard error with exit code 2, the last line the
// tool prints; the demo refuses a bad command line, and an output folder it cannot use, before it
// installs or builds anything; comlink says when it makes the device folder.
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

struct Ran {
  int exitCode = -1;
  std::string out;
};

// Runs a shell command line; `out` is what it printed on the stream the line leaves on the pipe.
Ran Shell(const std::string& command) {
  Ran r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(ToolBelt, HelpIsTheUsageOnStandardOutputAndExitsZero) {
  const struct {
    std::string tool;
    const char* holds;
  } cases[] = {
      {ICECURVES_PATH, "usage: icecurves"},
      {SURVEY_DRIVER_PATH, "--readings N"},
      {COMLINK_PATH, "comlink [-d DEVDIR | -a APP] COMn=DEVICE"},
      {SURVEY_DEMO_PATH, "--out DIR"},
      {SCRIPTS_DIR "/demo", "--out DIR"},
      {SCRIPTS_DIR "/test", "usage: scripts/test"},
      {SCRIPTS_DIR "/fuzz-smoke", "usage: scripts/fuzz-smoke"},
  };
  for (const auto& c : cases) {
    for (const char* help : {" --help", " -h"}) {
      const Ran r = Shell(Quoted(c.tool) + help + " 2>/dev/null");
      EXPECT_EQ(r.exitCode, 0) << c.tool << help;
      EXPECT_NE(r.out.find(c.holds), std::string::npos) << c.tool << help << "\n" << r.out;
    }
  }
  // The driver lists only the apps it drives.
  const Ran driver = Shell(Quoted(SURVEY_DRIVER_PATH) + " --help");
  for (const char* app : {"zol12xp", "rz56xp", "rz27mk2xp-monitor"}) {
    EXPECT_EQ(driver.out.find(app), std::string::npos) << app << "\n" << driver.out;
  }
  EXPECT_NE(driver.out.find("rz56mk2xp"), std::string::npos) << driver.out;
}

// Each refusal: exit code 2 and one line on standard error, the tool's name and the problem, with
// the value given where it is one, and a pointer to --help; no usage text scrolls it away.
TEST(ToolBelt, UsageErrorsNameTheToolAndExitTwo) {
  const std::string help = " (--help lists the options)\n";
  const struct {
    std::string command;
    std::string line;
  } cases[] = {
      {Quoted(ICECURVES_PATH) + " --tables", "icecurves: unknown option --tables" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --readings", "survey-driver: --readings needs a value" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --readings 0", "survey-driver: --readings takes 1 to 100000, not 0" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --second=many",
       "survey-driver: --second takes 1 to 100000, not many" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --qc-coil me", "survey-driver: --qc-coil takes a process id, not me" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --model=rz99wm", "survey-driver: no app is called rz99wm" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --bogus", "survey-driver: unknown option --bogus" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --bogus 3", "survey-driver: unknown option --bogus" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " stray", "survey-driver: unexpected argument stray" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --model zol12xp",
       "survey-driver: cannot drive zol12xp: the desktop ZOL12 branch is partial: its logging window takes no "
       "ice-thickness reading, so a run records and draws nothing" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --model rz56xp",
       "survey-driver: cannot drive rz56xp: the plain RZ56 branch is partial: a run starts no instrument reader and "
       "records nothing" + help},
      {Quoted(SURVEY_DRIVER_PATH) + " --model rz27mk2xp-monitor",
       "survey-driver: cannot drive rz27mk2xp-monitor: the RZ27-MK2 monitoring build has Data File disabled: it "
       "records nothing" + help},
      {Quoted(COMLINK_PATH) + " -d", "comlink: -d needs a value" + help},
      {Quoted(SCRIPTS_DIR "/test") + " ci", "test: takes no arguments (--help tells what it does)\n"},
  };
  for (const auto& c : cases) {
    const Ran r = Shell(c.command + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exitCode, 2) << c.command;
    EXPECT_EQ(r.out, c.line) << c.command;
  }
}

// The demo checks its whole command line, --out included, before it installs or builds: each
// refusal is one line of its own (listing the valid names where there are some) and nothing else.
TEST(ToolBelt, TheDemoRefusesABadCommandLineBeforeBuilding) {
  const std::string root = plat::test::UseTempRoot();
  const std::string file = root + "/a-file";
  std::ofstream(file) << "not a folder\n";
  const std::string earlier = root + "/earlier";
  std::filesystem::create_directories(earlier + "/root/Storage");
  const std::string apps =
      "rz12wm, zolwm, rz27bwm, rz27ddwm, rz27wm, rz45wm, rz89wm, zol12wm, rz27mk2wm, rz12xp, rz27bxp, rz27ddxp, rz27xp, "
      "rz45xp, rz89xp, rz27mk2xp, rz56mk2xp, rz12xp-gpssim, rz12xp-small";
  const struct {
    std::string args;
    std::string line;
  } cases[] = {
      {"--model", "--model needs an app: " + apps},
      {"--model --headless", "--model needs an app: " + apps},  // an option is no value
      {"--model rz99wm", "no app of the demo is called rz99wm; the apps are " + apps},
      {"--model=rz99wm", "no app of the demo is called rz99wm; the apps are " + apps},
      // The desktop apps it cannot drive, each with why.
      {"--model zol12xp", "the demo cannot drive zol12xp: the desktop ZOL12 branch is partial: its logging window "
                          "takes no ice-thickness reading, so a run records and draws nothing; the apps are " + apps},
      {"--model rz56xp", "the demo cannot drive rz56xp: the plain RZ56 branch is partial: a run starts no instrument "
                         "reader and records nothing; the apps are " + apps},
      {"--model rz27mk2xp-monitor", "the demo cannot drive rz27mk2xp-monitor: the RZ27-MK2 monitoring build has Data "
                                    "File disabled: it records nothing; the apps are " + apps},
      {"--readings=0", "--readings takes a whole number above 0, not 0"},
      {"--readings", "--readings needs a whole number above 0"},
      {"--headless=yes", "--headless takes no value"},
      {"--frobnicate", "unknown option --frobnicate; the options are --model NAME, --readings N, --gps FILE, "
                       "--headless, --out DIR, --help"},
      {"--gps " + root + "/none.nmea", "cannot read the GPS capture " + root + "/none.nmea"},
      {"--out " + file, "--out " + file + " is not a folder"},
      {"--out " + file + "/inside", "cannot make the folder " + file + "/inside"},
      {"--out /proc", "cannot write in the folder /proc"},
      {"--out=" + earlier, earlier + " already holds a survey (" + earlier + "/root); give another --out or "
                                      "remove that one"},
  };
  for (const auto& c : cases) {
    const Ran r = Shell(Quoted(SCRIPTS_DIR "/demo") + " " + c.args + " 2>&1");
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_EQ(r.out, "survey-demo: " + c.line + "\n") << c.args;
  }
  // The earlier survey is left as it was.
  EXPECT_TRUE(std::filesystem::is_directory(earlier + "/root/Storage"));
  plat::test::Reset();
}

// comlink checks its whole command line before it makes anything: an app name that is none, or a
// bad link among good ones, is refused in one line, and no device folder or link is made.
TEST(ToolBelt, ComlinkMakesNothingForABadCommandLine) {
  const std::string home = plat::test::UseTempRoot() + "/home";
  std::filesystem::create_directories(home);
  const std::string env = "env -u PLAT_DEVDIR -u PLAT_ROOT -u XDG_DATA_HOME HOME=" + Quoted(home) + " ";
  const struct {
    std::string args;
    std::string line;
  } cases[] = {
      {"-a rz12w COM1=/dev/null",
       "comlink: no app is called rz12w; the apps are rz12wm, zolwm, rz27bwm, rz27ddwm, rz27wm, rz45wm, rz89wm, "
       "zol12wm, rz27mk2wm, rz12xp, rz27bxp, rz27ddxp, rz27xp, rz45xp, rz89xp, zol12xp, rz27mk2xp, rz56mk2xp, rz56xp, "
       "rz12xp-gpssim, rz12xp-small, rz27mk2xp-monitor (--help lists the options)\n"},
      {"-a rz12wm COM1=/dev/null COM0=/dev/null", "comlink: 'COM0' is not COM1 to COM255 (--help lists the options)\n"},
      {"-a rz12wm COM1=/dev/null COM2", "comlink: expected COMn=DEVICE, got 'COM2' (--help lists the options)\n"},
  };
  for (const auto& c : cases) {
    const Ran r = Shell(env + Quoted(COMLINK_PATH) + " " + c.args + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_EQ(r.out, c.line) << c.args;
    EXPECT_TRUE(std::filesystem::is_empty(home)) << c.args << ": something was made";
  }
  plat::test::Reset();
}

// A device folder that does not exist, a mistyped -d say, is made for the first link and a line
// says so, so that the links are not left unnoticed where no program reads them; a folder that
// exists, and a removal alone, make and say nothing of the kind.
TEST(ToolBelt, ComlinkSaysWhenItMakesTheDeviceFolder) {
  const std::string root = plat::test::UseTempRoot();
  const std::string typo = root + "/rooot/dev";
  const std::string other = root + "/other/dev";
  const struct {
    std::string args;
    std::string out;
  } steps[] = {
      {"-d " + typo + " COM1=/dev/null",
       "made the device folder " + typo + " (it did not exist)\nCOM1 -> /dev/null\n"},
      {"-d " + typo + " COM2=/dev/null", "COM2 -> /dev/null\n"},
      {"-d " + other + " COM2=", "COM2 removed\n"},
  };
  for (const auto& c : steps) {
    const Ran r = Shell(Quoted(COMLINK_PATH) + " " + c.args + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(typo + "/COM1"));
  EXPECT_FALSE(std::filesystem::exists(root + "/other")) << "a removal made a folder";
  plat::test::Reset();
}

// A second handheld program on the drive root of a running one brings that one to the front and
// ends, saying so in one line.
TEST(ToolBelt, ASecondHandheldProgramSaysAnotherRunsThere) {
  const std::string root = plat::test::UseTempRoot();
  const std::string env = "PLAT_ROOT=" + Quoted(root) + " PLAT_DISPLAY=headless ";
  const Ran first = Shell(env + Quoted(RZ12WM_PATH) + " >/dev/null 2>&1 & echo $!");
  const std::string pid = first.out.substr(0, first.out.find('\n'));
  ASSERT_FALSE(pid.empty());
  // The first holds the root once its main window is up, and then writes its settings file.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(root + "/Storage/VLQINI/RZ12.INI") && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A second that found none would run on: the time-out ends it.
  const Ran second = Shell("timeout 60 env " + env + Quoted(RZ12WM_PATH) + " 2>&1 >/dev/null");
  Shell("kill " + pid);
  EXPECT_EQ(second.exitCode, 255);
  EXPECT_EQ(second.out, "platform: another program of this kind runs on the drive root " + root +
                            "; it was brought to the front\n");
  plat::test::Reset();
}

}  // namespace
