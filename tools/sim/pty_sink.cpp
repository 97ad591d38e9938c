/*
 * Creates a pseudo-terminal pair linked under a device folder, and plays a Stream's chunks into
 * its master in real time on the steady clock. StreamToPty drives a Player whose Serve both waits
 * for a deadline and drains what the program writes back into the capture, so the program's output
 * is read while the player waits and while Write waits for room. The master is non-blocking for
 * the run and gets its old flags back on return, and Finish turns the last wait's outcome into the
 * result's flags.
 */
#include "sim/pty_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

enum class Wait { kReady, kStopped, kFailed };

bool Stopped(const PtyOptions& o) { return o.stop && o.stop->load(); }

void SleepMs(int ms) {
  // Splits the milliseconds into seconds and nanoseconds: 1500 gives {1, 500000000}.
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

// Creates each prefix ending before a '/' (a leading '/' is skipped) and then the whole path, so
// "a/b/c" makes "a", "a/b" and "a/b/c"; a folder that already exists is not an error.
bool MakeDirs(const std::string& path) {
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      part = path.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

class Player {
 public:
  Player(int master, const PtyOptions& o) : master_(master), o_(o) {}

  PtyResult& Result() { return r_; }

  // Serves the master until `deadline`, copying the program's bytes to the capture. With
  // untilOpen, serves it until the slave is open instead.
  Wait Serve(Clock::time_point deadline, bool untilOpen) {
    for (;;) {
      if (Stopped(o_)) return Wait::kStopped;
      const auto now = Clock::now();
      if (!untilOpen && now >= deadline) return Wait::kReady;
      // Polls for at most 50 ms so the stop flag is checked often; with a deadline the time left
      // is rounded up by 1 ms (12.4 ms left gives 13), so the loop does not spin on a zero timeout
      // just short of the deadline.
      int timeout = 50;
      if (!untilOpen) {
        const double left = Ms(deadline - now).count();
        timeout = left < 50 ? static_cast<int>(left) + 1 : 50;
      }
      pollfd p{master_, POLLIN, 0};
      const int n = poll(&p, 1, timeout);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Wait::kFailed;
      }
      if (n == 0) {
        // A closed slave makes poll report POLLHUP at once, so a quiet poll means the slave is
        // open.
        if (untilOpen) return Wait::kReady;
        continue;
      }
      if (p.revents & (POLLERR | POLLNVAL)) return Wait::kFailed;
      if (p.revents & POLLIN) Capture();
      // Bytes are captured before the hang-up is handled, so output the program wrote just before
      // closing is still kept.
      if (p.revents & POLLHUP) {
        // Nobody has the slave open: poll would return at once, so wait a little instead.
        SleepMs(timeout < 5 ? timeout : 5);
      } else if (untilOpen) {
        // No hang-up came with this event, so the slave is open.
        return Wait::kReady;
      }
    }
  }

  bool HungUp() {
    pollfd p{master_, POLLIN, 0};
    // A zero-timeout poll: true only while the master reports a hang-up, that is, while nobody has
    // the slave open.
    return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
  }

  Wait Write(const char* p, size_t n) {
    while (n > 0) {
      // Writes until all n bytes are taken, counting each in the result; a stop or failure during
      // a wait for room ends the write with that outcome and the rest unsent.
      const ssize_t k = ::write(master_, p, n);
      if (k > 0) {
        p += k;
        n -= static_cast<size_t>(k);
        r_.bytes += k;
        continue;
      }
      if (k < 0 && errno == EINTR) continue;
      if (k < 0 && errno == EAGAIN) {
        // The program is not reading: wait for room.
        const Wait w = Serve(Clock::now() + std::chrono::milliseconds(10), false);
        if (w != Wait::kReady) return w;
        continue;
      }
      return Wait::kFailed;
    }
    return Wait::kReady;
  }

 private:
  void Capture() {
    char buf[512];
    // Reads at most 512 bytes per event; they are counted even without a capture file, and a
    // failed write to the capture drops the rest of that read.
    const ssize_t k = ::read(master_, buf, sizeof buf);
    if (k <= 0) return;
    r_.captured += k;
    if (o_.captureFd < 0) return;
    ssize_t off = 0;
    while (off < k) {
      const ssize_t w = ::write(o_.captureFd, buf + off, static_cast<size_t>(k - off));
      if (w <= 0) break;
      off += w;
    }
  }

  int master_;
  // A reference: the options passed to StreamToPty must outlive the Player.
  const PtyOptions& o_;
  PtyResult r_;
};

PtyResult Finish(Player& player, Wait w) {
  PtyResult& r = player.Result();
  r.stopped = w == Wait::kStopped;
  r.failed = w == Wait::kFailed;
  return r;
}

}  // namespace

bool CreatePtyLink(const char* devDir, int comNumber, PtyLink* out, std::string* error) {
  // Each failure sets the message from the current errno, closes the master if it was opened and
  // leaves it at -1.
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + strerror(errno);
    if (out->master >= 0) ::close(out->master);
    out->master = -1;
    return false;
  };
  *out = PtyLink{};
  if (comNumber < 1 || comNumber > 255) {
    errno = EINVAL;
    return fail("COM number outside 1 to 255");
  }
  out->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (out->master < 0) return fail("posix_openpt");
  char name[128];
  if (grantpt(out->master) != 0 || unlockpt(out->master) != 0 || ptsname_r(out->master, name, sizeof name) != 0) {
    return fail("pty slave");
  }
  out->slavePath = name;
  // The slave is opened only to set its mode, non-blocking so the open cannot wait, and closed
  // again.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) return fail(name);
  termios t;
  bool ok = tcgetattr(slave, &t) == 0;
  if (ok) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // VMIN and VTIME of 0 make reads return at once with whatever has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ok = tcsetattr(slave, TCSANOW, &t) == 0;
  }
  // Closing the slave may change errno, so the error of tcgetattr or tcsetattr is kept for the
  // message.
  const int saved = errno;
  ::close(slave);
  errno = saved;
  if (!ok) return fail("raw mode");
  if (!MakeDirs(devDir)) return fail(devDir);
  // Any entry at the link's path is removed first, since symlink fails when the path exists.
  out->linkPath = std::string(devDir) + "/COM" + std::to_string(comNumber);
  ::unlink(out->linkPath.c_str());
  if (symlink(name, out->linkPath.c_str()) != 0) return fail(out->linkPath.c_str());
  return true;
}

void RemovePtyLink(PtyLink* link) {
  if (!link->linkPath.empty()) {
    char target[PATH_MAX];
    // Leaves one byte for the terminator that readlink does not write; a link that now names
    // another slave is left in place.
    const ssize_t n = readlink(link->linkPath.c_str(), target, sizeof target - 1);
    if (n > 0) {
      target[n] = 0;
      if (link->slavePath == target) ::unlink(link->linkPath.c_str());
    }
  }
  if (link->master >= 0) ::close(link->master);
  link->master = -1;
}

PtyResult StreamToPty(int master, Stream& stream, const PtyOptions& o) {
  Player player(master, o);
  const int flags = fcntl(master, F_GETFL);
  // The master is made non-blocking so Write can serve the program while it waits for room;
  // Restore puts the old flags back on every later return.
  if (flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) return Finish(player, Wait::kFailed);
  struct Restore {
    int fd, flags;
    ~Restore() { fcntl(fd, F_SETFL, flags); }
  } restore{master, flags};

  // Milliseconds per byte on the line: 10 bits at 9600 baud give about 1.042 ms.
  const double byteMs = 1000.0 * (o.bitsPerByte > 0 ? o.bitsPerByte : 10) / (o.baud > 0 ? o.baud : 9600);
  Wait w = Wait::kReady;
  // With nobody on the slave yet, waits for the open before taking the start time, so the clock
  // starts at the first open.
  if (o.waitForOpen && player.HungUp()) w = player.Serve({}, true);
  auto start = Clock::now();
  auto lineFree = start;
  Chunk c;
  while (w == Wait::kReady && stream.Next(&c)) {
    if (o.waitForOpen && player.HungUp()) {
      w = player.Serve({}, true);
      if (w != Wait::kReady) break;
      // Resume with this chunk at once.
      const auto now = Clock::now();
      // Moves the start back so this chunk's atMs falls at now, and frees the line, so the chunk
      // goes at once.
      start = now - std::chrono::duration_cast<Clock::duration>(Ms(c.atMs));
      lineFree = now;
    }
    auto at = start + std::chrono::duration_cast<Clock::duration>(Ms(c.atMs));
    // A chunk never starts before the previous one has left the line.
    if (at < lineFree) at = lineFree;
    // A stall before or during the wait (a SIGSTOP, say) that overran the chunk's time by more
    // than a period moves the clock on, and the wait begins again.
    for (;;) {
      w = player.Serve(at, false);
      // After a stall, say with period 47 and the chunk 200 ms late, the shift is 247 ms, so the
      // chunk becomes due 47 ms from now and the wait runs again.
      const double shiftMs = StallShiftMs(Ms(at - Clock::now()).count(), o.periodMs);
      if (w != Wait::kReady || shiftMs == 0) break;
      const auto shift = std::chrono::duration_cast<Clock::duration>(Ms(shiftMs));
      start += shift;
      at += shift;
    }
    if (w != Wait::kReady) break;
    if (!o.paced) {
      w = player.Write(c.bytes.data(), c.bytes.size());
      // Unpaced, the line is free as soon as the write returns.
      lineFree = Clock::now();
    } else {
      // Paced, each group of up to fifoBytes bytes is written when its last byte has come off the
      // line, and a short tail 4 byte times later; at 9600 baud with fifoBytes 14, a 12-byte chunk
      // goes as one write about 15 byte times (15.6 ms) after its time.
      const size_t group = o.fifoBytes > 1 ? static_cast<size_t>(o.fifoBytes) : 1;
      for (size_t j = 0; j < c.bytes.size() && w == Wait::kReady; j += group) {
        const size_t k = std::min(group, c.bytes.size() - j);
        const double dueMs = byteMs * static_cast<double>(j + k - 1) + (k < group ? 4 * byteMs : 0);
        w = player.Serve(at + std::chrono::duration_cast<Clock::duration>(Ms(dueMs)), false);
        if (w == Wait::kReady) w = player.Write(&c.bytes[j], k);
      }
      // The line's busy time is reckoned from the chunk's time at the line rate, not from when the
      // writes returned.
      lineFree = at + std::chrono::duration_cast<Clock::duration>(Ms(byteMs * static_cast<double>(c.bytes.size())));
    }
    if (w == Wait::kReady) ++player.Result().chunks;
  }
  // After the last chunk, keeps serving for lingerMs so late replies from the program are still
  // captured.
  if (w == Wait::kReady) w = player.Serve(Clock::now() + std::chrono::milliseconds(o.lingerMs), false);
  return Finish(player, w);
}

double StallShiftMs(double dueInMs, double periodMs) {
  // A chunk late by 40 ms with period 47 gives 0 and goes at once; late by 100 ms it gives 147,
  // which puts it 47 ms from now.
  if (periodMs <= 0 || dueInMs >= -periodMs) return 0;
  return periodMs - dueInMs;
}

// Returns "" rather than a default folder when none is given or set.
std::string DeviceFolder(const char* devDir) {
  if (devDir && *devDir) return devDir;
  const char* dev = getenv("PLAT_DEVDIR");
  if (dev && *dev) return dev;
  const char* root = getenv("PLAT_ROOT");
  if (root && *root) return std::string(root) + "/dev";
  return "";
}

}  // namespace sim
