/*
 * Parses the simulators' command lines and starts their serial link. Args walks argv one word at a
 * time. ParseArgs offers each option first to the common options, then to the caller's flags, then
 * to the caller's valued callback, and returns the first problem as text for the caller to print.
 * StartLink runs after parsing: it checks --com, installs the stop signals whose flag g_stop a
 * main polls through the returned pointer, and opens the pty link.
 */
#include "sim/cli.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim::cli {
namespace {

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The handler does nothing but store to the atomic, and the static_assert above makes sure that
// store needs no lock.
void OnStop(int) { g_stop.store(true); }

}  // namespace

bool Args::Next(std::string* name) {
  // Cleared on every call so that an "=value" left unread after a flag option cannot become the
  // next option's value.
  hasInline_ = false;
  if (i_ >= argc_) return false;
  std::string a = argv_[i_++];
  // rfind anchored at position 0 only tests the start of the word. "-h" is the one single-dash
  // word taken as an option; any other word, "-x" included, comes back with option_ false.
  option_ = a.rfind("--", 0) == 0;
  if (!option_) {
    *name = a == "-h" ? "help" : a;
    option_ = a == "-h";
    return true;
  }
  // Only the first '=' splits, so "--devdir=a=b" gives the name "devdir" and the value "a=b"; a
  // bare "--" gives the empty name.
  a = a.substr(2);
  const size_t eq = a.find('=');
  if (eq != std::string::npos) {
    inlineValue_ = a.substr(eq + 1);
    hasInline_ = true;
    a = a.substr(0, eq);
  }
  *name = a;
  return true;
}

bool Args::Value(std::string* value) {
  if (hasInline_) {
    *value = inlineValue_;
    hasInline_ = false;
    return true;
  }
  // Without "=", the next argument is taken whatever it is, even one that starts with "--".
  if (i_ >= argc_) return false;
  *value = argv_[i_++];
  return true;
}

int Usage(const char* program, const std::string& problem) {
  fprintf(stderr, "%s: %s (--help lists the options)\n", program, problem.c_str());
  return 2;
}

std::string Not(const std::string& value) { return ", not " + value; }

int Help(const char* usage) {
  fputs(usage, stdout);
  return 0;
}

bool ParseLong(const std::string& s, long* out) {
  // Checked first because strtol on "" consumes nothing yet leaves *end at the terminator, which
  // would pass as 0.
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets strtol pick the base from the prefix: "0x74" is hex, a leading 0 is octal,
  // anything else decimal. errno catches overflow and *end catches trailing text, so "12k" fails.
  const long v = strtol(s.c_str(), &end, 0);
  if (errno != 0 || *end != 0) return false;
  *out = v;
  return true;
}

bool ParseDouble(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = strtod(s.c_str(), &end);
  // Besides overflow and trailing text, this also refuses "inf" and "nan", which strtod accepts.
  if (errno != 0 || *end != 0 || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseList(const std::string& s, std::vector<long>* out, char sep) {
  out->clear();
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    long v = 0;
    // Every piece goes through ParseLong, so an empty piece fails: "1,,2", "1," and "" are all
    // refused, and on failure *out keeps the pieces read so far. "2/5" with sep '/' gives {2, 5}.
    if (!ParseLong(s.substr(start, at == std::string::npos ? std::string::npos : at - start), &v)) return false;
    out->push_back(v);
    if (at == std::string::npos) return true;
    start = at + 1;
  }
}

const std::atomic<bool>* InstallStopSignals() {
  // The braces value-initialise sa, so sa_flags is 0. Without SA_RESTART, a blocking call
  // interrupted by one of these signals returns EINTR, which lets a loop see the flag.
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // With SIGPIPE ignored, writing to a closed peer fails with EPIPE instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  return &g_stop;
}

namespace {

// Takes the option when it is one of the common ones: 1 taken, 0 not one of them, -1 a bad or
// missing value (the reason in *problem).
int ParseCommon(const std::string& name, Args& args, CommonOptions* o, std::string* problem) {
  if (name == "paced") {
    o->paced = true;
    return 1;
  }
  if (name == "no-wait") {
    o->wait = false;
    return 1;
  }
  // Only these four take a value; any other name is left to the caller's lists.
  if (name != "com" && name != "devdir" && name != "seed" && name != "baud") return 0;
  std::string v;
  if (!args.Value(&v)) {
    *problem = "--" + name + " needs a value";
    return -1;
  }
  long n = 0;
  if (name == "devdir") {
    o->devDir = v;
    return 1;
  }
  const bool number = ParseLong(v, &n);
  if (name == "com" && number && n >= 1 && n <= 255) {
    o->com = n;
  } else if (name == "seed" && number) {
    // Any long is taken, and a negative one wraps, so -1 becomes the largest uint64_t.
    o->seed = static_cast<uint64_t>(n);
  } else if (name == "baud" && number && n > 0) {
    o->baud = n;
  } else {
    *problem = (name == "com"    ? "--com takes 1 to 255"
                : name == "seed" ? "--seed takes a whole number"
                                 : "--baud takes bits a second above 0") +
               Not(v);
    return -1;
  }
  return 1;
}

}  // namespace

std::string Unknown(const Args& args, const std::string& name) {
  return args.IsOption() ? "unknown option --" + name : "unexpected argument " + name;
}

std::string ParseArgs(int argc, char** argv, CommonOptions* common, std::initializer_list<Flag> flags,
                      std::initializer_list<const char*> valuedNames,
                      const std::function<std::string(const std::string&, const std::string&)>& valued) {
  Args args(argc, argv);
  std::string name, value, problem;
  while (args.Next(&name)) {
    // A bare word ends parsing at once, because no positional arguments exist.
    if (!args.IsOption()) return Unknown(args, name);
    if (name == "help") return "help";
    const int taken = ParseCommon(name, args, common, &problem);
    if (taken < 0) return problem;
    if (taken > 0) continue;
    bool flag = false;
    // Every flag with this name is set, so a name listed twice sets both bools.
    for (const Flag& f : flags) {
      if (name == f.name) {
        *f.value = true;
        flag = true;
      }
    }
    if (flag) continue;
    // A name in neither list is refused before its value is read, so the reply names the option
    // rather than the word after it.
    if (std::find(valuedNames.begin(), valuedNames.end(), name) == valuedNames.end()) return Unknown(args, name);
    if (!args.Value(&value)) return "--" + name + " needs a value";
    problem = valued(name, value);
    if (!problem.empty()) return problem;
  }
  return "";
}

int StartLink(const char* program, const CommonOptions& o, Started* out) {
  // 0 is CommonOptions' default, and ParseCommon never stores it, so 0 means --com was not given.
  if (o.com == 0) return Usage(program, "--com is required");
  out->folder = DeviceFolder(o.devDir.c_str());
  if (out->folder.empty()) return Usage(program, "give --devdir, or set PLAT_DEVDIR or PLAT_ROOT");
  out->stop = InstallStopSignals();
  std::string error;
  if (!CreatePtyLink(out->folder.c_str(), static_cast<int>(o.com), &out->link, &error)) {
    fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
  }
  printf("COM%ld -> %s (%s)\n", o.com, out->link.slavePath.c_str(), out->link.linkPath.c_str());
  // Flushed so that a reader on a pipe sees the link line at once, since stdout is fully buffered
  // when it is not a terminal.
  fflush(stdout);
  return 0;
}

}  // namespace sim::cli
