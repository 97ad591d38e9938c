/*
 * Serves a simulated instrument on a pseudo-terminal master from one loop that applies requests
 * posted through atomic counters, asks the responder for wheel frames, writes queued bytes once
 * due and polls for input until the next deadline. Bytes read go through the responder, whose
 * timed answers join the same queue, and each can be logged to a capture file. The mutex guards
 * the responder and queue so other threads can read them while Run loops. Rz56PtyThread runs Run
 * on its own thread until Stop joins it.
 */
#include "sim/rz56_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

namespace sim {
namespace {
constexpr int kLookMs = 5;  // the longest poll, so that triggers and stops are seen soon
}  // namespace

Rz56PtyServer::Rz56PtyServer(int master, const Rz56Options& options, int captureFd)
    : master_(master), captureFd_(captureFd), responder_(options), start_(std::chrono::steady_clock::now()) {}

double Rz56PtyServer::NowMs() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

std::vector<Rz56Received> Rz56PtyServer::Received() const {
  std::lock_guard<std::mutex> lk(mu_);
  return responder_.Received();
}

long Rz56PtyServer::FramesSent() const {
  std::lock_guard<std::mutex> lk(mu_);
  return responder_.FramesSent();
}

std::string Rz56PtyServer::Frame(long i) const {
  std::lock_guard<std::mutex> lk(mu_);
  return responder_.Frame(i);
}

Rz56Mode Rz56PtyServer::Mode() const {
  std::lock_guard<std::mutex> lk(mu_);
  return responder_.Mode();
}

// Resumes after partial writes; a failing write drops the rest of the line.
void Rz56PtyServer::Capture(const Rz56Received& r) {
  if (captureFd_ < 0) return;
  const std::string line = Rz56CaptureLine(r) + "\n";
  size_t off = 0;
  while (off < line.size()) {
    const ssize_t w = ::write(captureFd_, line.data() + off, line.size() - off);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
}

// False when the master failed.
bool Rz56PtyServer::ReadInput(double now) {
  unsigned char buf[64];
  // At most 64 bytes per wakeup; the rest stays readable for the next poll.
  const ssize_t k = ::read(master_, buf, sizeof buf);
  // EIO: nobody has the slave open; EAGAIN: nothing there.
  if (k < 0) return errno == EIO || errno == EAGAIN || errno == EINTR;
  std::vector<Rz56Out> out;
  std::lock_guard<std::mutex> lk(mu_);
  for (ssize_t i = 0; i < k; ++i) {
    responder_.Receive(buf[i], now, &out);
    // Logs the record at the back of the responder's list, taken as this byte's.
    Capture(responder_.Received().back());
  }
  queue_.insert(queue_.end(), out.begin(), out.end());
  return true;
}

void Rz56PtyServer::WriteDue(double now) {
  std::lock_guard<std::mutex> lk(mu_);
  // One byte per write, each with its own due time; sending stops at the first byte not yet due.
  while (!queue_.empty() && queue_.front().atMs <= now) {
    const ssize_t w = ::write(master_, &queue_.front().byte, 1);
    if (w < 0 && errno == EAGAIN) return;  // the program is not reading: try again soon
    // Any other failure (no slave) drops the byte, as a line nobody listens to would.
    queue_.pop_front();
  }
}

Rz56PtyResult Rz56PtyServer::Run(const std::atomic<bool>* stop) {
  Rz56PtyResult r;
  // Non-blocking, so reads and writes return EAGAIN instead of stalling the loop.
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    r.failed = true;
    return r;
  }
  while (!(stop && stop->load())) {
    double now = NowMs();
    {
      std::vector<Rz56Out> out;
      std::lock_guard<std::mutex> lk(mu_);
      // exchange keeps posts made meanwhile for the next round; many presses, offs or releases act
      // once, while every trigger is replayed.
      if (coilPresses_.exchange(0) > 0) responder_.PressCoil(now);
      if (switchOffs_.exchange(0) > 0) responder_.SetOff(true);
      if (coilReleases_.exchange(0) > 0) responder_.ReleaseCoil(now);
      for (int n = triggers_.exchange(0); n > 0; --n) responder_.Trigger(now, &out);
      responder_.WheelDue(now, &out);
      queue_.insert(queue_.end(), out.begin(), out.end());
    }
    WriteDue(now);
    double next = now + kLookMs;
    {
      std::lock_guard<std::mutex> lk(mu_);
      if (!queue_.empty() && queue_.front().atMs < next) next = queue_.front().atMs;
      if (responder_.NextWheelMs() < next) next = responder_.NextWheelMs();
    }
    // Example: now 10.2 and next 12.0 give ceil(1.8) = 2 ms; a deadline already passed polls
    // without waiting.
    const int timeout = next <= now ? 0 : static_cast<int>(std::ceil(next - now));
    pollfd p{master_, POLLIN, 0};
    const int n = poll(&p, 1, timeout);
    if (n < 0 && errno != EINTR) {
      r.failed = true;
      break;
    }
    if (n > 0 && (p.revents & (POLLERR | POLLNVAL))) {
      r.failed = true;
      break;
    }
    // A fresh time, since poll may have slept for the whole timeout.
    if (n > 0 && (p.revents & POLLIN) && !ReadInput(NowMs())) {
      r.failed = true;
      break;
    }
    // The slave is closed: poll returns at once, so wait a little instead.
    if (n > 0 && (p.revents & POLLHUP)) usleep(1000);
  }
  std::lock_guard<std::mutex> lk(mu_);
  r.stopped = stop && stop->load();
  r.frames = responder_.FramesSent();
  r.received = static_cast<long>(responder_.Received().size());
  return r;
}

Rz56PtyThread::Rz56PtyThread(int master, const Rz56Options& options, int captureFd)
    : server_(master, options, captureFd) {
  // Started in the body, once server_ and stop_ exist; result_ is written only by this thread
  // before the join.
  thread_ = std::thread([this] { result_ = server_.Run(&stop_); });
}

Rz56PtyResult Rz56PtyThread::Stop() {
  stop_ = true;
  // A second Stop, as from the destructor, returns the stored result without joining again.
  if (thread_.joinable()) thread_.join();
  return result_;
}

}  // namespace sim
