// The virtual backend: an in-process device that a test attaches to a COM number. It behaves like
// a port through the same handle calls, and all its waiting goes through KernelWait, so feeds
// scheduled on the platform clock and the time-outs step together with a virtual clock.
#include "comm_port.h"

#include <algorithm>
#include <map>

namespace plat::detail {

// The single open connection to a VirtualDevice. Every member takes KernelMutex, which also guards
// the device's fields, so the connection and the device change together. The device points back at
// it through conn_, which Open sets and OnClose clears.
class VirtualConn final : public CommPort {
 public:
  VirtualConn(int com, std::shared_ptr<VirtualDevice> dev) : CommPort(com), dev_(std::move(dev)) {}

  // conn_ is cleared only while it still names this connection. Kick follows MarkClosed so that
  // blocked waits test their condition again, see Closed() and return Wake::Closed.
  void OnClose() override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    MarkClosed();
    if (dev_->conn_ == this) dev_->conn_ = nullptr;
    ++dev_->closes_;
    Kick();
  }

  // baud_ is kept on the device, so the next Open builds its initial DCB from the last baud
  // applied (see Open).
  DWORD ApplyDcb(const DCB& d) override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->lastDcb_ = d;
    dev_->haveDcb_ = true;
    dev_->baud_ = d.BaudRate;
    return 0;
  }

  void TimeoutsApplied(const COMMTIMEOUTS& t) override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->lastTimeouts_ = t;
    dev_->haveTimeouts_ = true;
  }

  // Pump runs first so feeds whose due time has passed are already in input_. The read takes at
  // most what is queued, returns 0 on an empty queue and never waits.
  size_t ReadNow(unsigned char* p, size_t n) override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->Pump(NowMs());
    return TakeLocked(p, std::min(n, dev_->input_.size()));
  }

  // All or nothing: either n bytes are taken or none are, so a short queue leaves input_
  // untouched.
  bool TakeHeld(unsigned char* p, size_t n) override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->Pump(NowMs());
    return dev_->input_.size() >= n && TakeLocked(p, n) == n;
  }

  Wake WaitInput(uint64_t deadline) override {
    std::unique_lock<std::mutex> lk(KernelMutex());
    return WaitUntil(lk, deadline, [this] { return !dev_->input_.empty(); });
  }

  // The condition is never true, so this returns only on the close (Wake::Closed) or at the
  // deadline (Wake::Timeout).
  Wake WaitClosed(uint64_t deadline) override {
    std::unique_lock<std::mutex> lk(KernelMutex());
    return WaitUntil(lk, deadline, [] { return false; });
  }

  // While output is held, nothing is accepted and 0 is returned. Otherwise all n bytes go to
  // output_ for TakeOutput. The responder is copied under the lock and then called outside it.
  long WriteNow(const unsigned char* p, size_t n) override {
    std::function<void(unsigned char)> responder;
    {
      std::lock_guard<std::mutex> lk(KernelMutex());
      if (dev_->held_) return 0;
      dev_->output_.append(reinterpret_cast<const char*>(p), n);
      responder = dev_->responder_;
    }
    // The responder runs on the writer's thread, unlocked, so it may feed the port.
    if (responder) {
      for (size_t i = 0; i < n; ++i) responder(p[i]);
    }
    return static_cast<long>(n);
  }

  // Ready once HoldOutput(false) has released the output; Kick in HoldOutput wakes this wait.
  Wake WaitOutput(uint64_t deadline) override {
    std::unique_lock<std::mutex> lk(KernelMutex());
    return WaitUntil(lk, deadline, [this] { return !dev_->held_; });
  }

  // Every flags value is recorded, including 0. A receive purge pumps first, so feeds already due
  // are discarded while later scheduled ones survive. A transmit purge leaves output_ as it is.
  DWORD Purge(DWORD flags) override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->purges_.push_back(flags);
    if (flags & PURGE_RXCLEAR) {
      dev_->Pump(NowMs());
      dev_->input_.clear();
    }
    return 0;
  }

  // Raising gen_ makes any WaitEvent in progress return 0 without an event. Clearing latched_
  // means only edges after the new mask count.
  void SetMask(DWORD mask) override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->masks_.push_back(mask);
    mask_ = mask;
    ++gen_;
    latched_ = 0;
    Kick();
  }

  DWORD Mask() override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    return mask_;
  }

  // There is no deadline: the wait ends only on the close, a new mask or a hit. Example: the mask
  // holds a line event and EV_RXCHAR, that line's edge is latched and two bytes are queued. evt
  // gets both bits and the latch is cleared, but EV_RXCHAR is reported again on the next call
  // while the bytes remain.
  DWORD WaitEvent(DWORD* evt) override {
    std::unique_lock<std::mutex> lk(KernelMutex());
    if (mask_ == 0) return ERROR_INVALID_PARAMETER;
    const uint64_t gen = gen_;
    DWORD hit = 0;
    // EV_RXCHAR is a level (any byte queued); the line events are latched edges.
    const Wake w = WaitUntil(lk, kNoDeadline, [&] {
      if (gen_ != gen) return true;
      hit = latched_ & mask_;
      if ((mask_ & EV_RXCHAR) && !dev_->input_.empty()) hit |= EV_RXCHAR;
      return hit != 0;
    });
    if (w == Wake::Closed) return ERROR_OPERATION_ABORTED;
    if (gen_ != gen) return 0;  // the mask was set again: TRUE with no event
    latched_ &= ~hit;
    *evt = hit;
    return 0;
  }

  // Pumping first applies line changes that were scheduled for now or earlier.
  DWORD ModemStatus() override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->Pump(NowMs());
    return dev_->lines_;
  }

  // Escape functions have no effect on the virtual device and always succeed.
  DWORD Escape(DWORD /*func*/) override { return 0; }

  DWORD InQueue() override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    dev_->Pump(NowMs());
    return static_cast<DWORD>(dev_->input_.size());
  }

  bool OutputHeld() override {
    std::lock_guard<std::mutex> lk(KernelMutex());
    return dev_->held_;
  }

  // Called with KernelMutex held, from SetLines.
  void LatchLines(DWORD edges) { latched_ |= edges & mask_; }

 private:
  // The first k queued bytes, with KernelMutex held.
  size_t TakeLocked(unsigned char* p, size_t k) {
    // The caller passes k no larger than input_.size().
    std::copy_n(dev_->input_.begin(), k, p);
    dev_->input_.erase(dev_->input_.begin(), dev_->input_.begin() + static_cast<std::ptrdiff_t>(k));
    return k;
  }

  // Waits with KernelMutex held until ready(), the close, or the deadline. Scheduled feeds are
  // deadlines of the wait too, so a virtual clock steps to each of them.
  Wake WaitUntil(std::unique_lock<std::mutex>& lk, uint64_t deadline, const std::function<bool()>& ready) {
    // Each pass sleeps only until the earlier of the deadline and the next scheduled feed.
    // Example: with a deadline of 100 and a feed due at 40, the first sleep ends at 40, Pump
    // queues the bytes and ready() ends the wait. If a feed scheduled during the sleep falls due
    // before until, the inner wait ends so the outer loop can recompute until.
    for (;;) {
      dev_->Pump(NowMs());
      if (Closed()) return Wake::Closed;
      if (ready()) return Wake::Ready;
      if (NowMs() >= deadline) return Wake::Timeout;
      const uint64_t until = std::min(deadline, dev_->NextDue());
      KernelWait(lk, until, [&] {
        dev_->Pump(NowMs());
        return Closed() || ready() || dev_->NextDue() < until;
      });
    }
  }

  const std::shared_ptr<VirtualDevice> dev_;
  // The event latch, under KernelMutex.
  DWORD mask_ = 0;
  uint64_t gen_ = 0;
  DWORD latched_ = 0;
};

// Entries are applied in due order up to now. Line entries go through ApplyLines so their edges
// are latched like live changes.
void VirtualDevice::Pump(uint64_t now) {
  while (!scheduled_.empty() && scheduled_.front().due <= now) {
    const Scheduled& due = scheduled_.front();
    if (due.isLines) {
      ApplyLines(due.lines);
    } else {
      input_.insert(input_.end(), due.bytes.begin(), due.bytes.end());
    }
    scheduled_.pop_front();
  }
}

// Edges are latched only when a connection is open, but lines_ is updated either way. A later open
// therefore sees the current lines without old edges.
void VirtualDevice::ApplyLines(DWORD lines) {
  lines &= kModemBits;
  if (conn_) conn_->LatchLines(LineEdges(lines_, lines));
  lines_ = lines;
}

// upper_bound places the new entry after all entries with the same due time. Example: with dues
// 10, 20 and 20, a new 20 goes at index 3.
void VirtualDevice::Schedule(Scheduled entry) {
  // Entries due at the same time take effect in the order they were given.
  auto at = std::upper_bound(scheduled_.begin(), scheduled_.end(), entry.due,
                             [](uint64_t due, const Scheduled& s) { return due < s.due; });
  scheduled_.insert(at, std::move(entry));
}

// The loop repeats until NowMs reads the same before and after GetTickCount, so both values come
// from the same clock millisecond.
uint64_t VirtualDevice::DueAtTick(DWORD tick) {
  // The tick and the platform clock read at the same instant; a tick already passed means now.
  uint64_t now = 0;
  DWORD tickNow = 0;
  do {
    now = NowMs();
    tickNow = GetTickCount();
  } while (NowMs() != now);
  // The signed difference survives tick wrap-around. Example: tick 5 with tickNow 0xFFFFFFFE gives
  // ahead 7. A tick in the past gives a negative value, which means now.
  const auto ahead = static_cast<int32_t>(tick - tickNow);
  return ahead > 0 ? now + static_cast<uint64_t>(ahead) : now;
}

uint64_t VirtualDevice::NextDue() const { return scheduled_.empty() ? kNoDeadline : scheduled_.front().due; }

// An empty feed is ignored. A due time at or before now is appended at once, after Pump, so it
// lands behind earlier feeds that are already due.
void VirtualDevice::Feed(std::string_view bytes, uint64_t dueMs) {
  if (bytes.empty()) return;
  std::lock_guard<std::mutex> lk(KernelMutex());
  const uint64_t now = NowMs();
  Pump(now);
  if (dueMs <= now) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
  } else {
    Schedule(Scheduled{dueMs, std::string(bytes)});
  }
  Kick();
}

void VirtualDevice::FeedAtTick(std::string_view bytes, DWORD tick) { Feed(bytes, DueAtTick(tick)); }

std::string VirtualDevice::TakeOutput() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  std::string out;
  out.swap(output_);
  return out;
}

// Pumping first applies earlier scheduled line changes, so this change's edges are taken against
// them.
void VirtualDevice::SetLines(DWORD lines) {
  std::lock_guard<std::mutex> lk(KernelMutex());
  Pump(NowMs());
  ApplyLines(lines);
  Kick();
}

void VirtualDevice::SetLinesAtTick(DWORD lines, DWORD tick) {
  const uint64_t due = DueAtTick(tick);
  std::lock_guard<std::mutex> lk(KernelMutex());
  const uint64_t now = NowMs();
  Pump(now);
  if (due <= now) {
    ApplyLines(lines);
  } else {
    Schedule(Scheduled{due, std::string(), true, lines});
  }
  Kick();
}

void VirtualDevice::HoldOutput(bool hold) {
  std::lock_guard<std::mutex> lk(KernelMutex());
  held_ = hold;
  Kick();
}

// A negative count counts as 0. The next count Open calls fail with error and still count as
// attempts.
void VirtualDevice::FailOpens(int count, DWORD error) {
  std::lock_guard<std::mutex> lk(KernelMutex());
  failOpens_ = std::max(count, 0);
  failError_ = error;
}

void VirtualDevice::OnByte(std::function<void(unsigned char)> responder) {
  std::lock_guard<std::mutex> lk(KernelMutex());
  responder_ = std::move(responder);
}

bool VirtualDevice::IsOpen() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  return conn_ != nullptr;
}

int VirtualDevice::Opens() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  return opens_;
}

int VirtualDevice::Closes() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  return closes_;
}

int VirtualDevice::OpenAttempts() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  return attempts_;
}

bool VirtualDevice::LastDcb(DCB* out) {
  std::lock_guard<std::mutex> lk(KernelMutex());
  if (haveDcb_ && out) *out = lastDcb_;
  return haveDcb_;
}

bool VirtualDevice::LastTimeouts(COMMTIMEOUTS* out) {
  std::lock_guard<std::mutex> lk(KernelMutex());
  if (haveTimeouts_ && out) *out = lastTimeouts_;
  return haveTimeouts_;
}

std::vector<DWORD> VirtualDevice::Purges() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  return purges_;
}

std::vector<DWORD> VirtualDevice::Masks() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  return masks_;
}

size_t VirtualDevice::InputQueued() {
  std::lock_guard<std::mutex> lk(KernelMutex());
  Pump(NowMs());
  return input_.size();
}

// attempts_ counts every call. Forced failures are used up before the busy check. Only one
// connection exists at a time, and a second open gets ERROR_ACCESS_DENIED.
HANDLE VirtualDevice::Open() {
  std::shared_ptr<VirtualConn> conn;
  DWORD baud = CBR_9600;
  {
    std::lock_guard<std::mutex> lk(KernelMutex());
    ++attempts_;
    if (failOpens_ > 0) {
      --failOpens_;
      SetLastError(failError_);
      return nullptr;
    }
    if (conn_) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    // The connection holds the device through shared_from_this, so the device outlives
    // DetachVirtualDevice while the connection is open.
    conn = std::make_shared<VirtualConn>(com_, shared_from_this());
    conn_ = conn.get();
    ++opens_;
    baud = baud_;
  }
  conn->StoreDcb(InitialDcb(baud));
  return InsertHandle(std::move(conn));
}

namespace {

std::mutex g_devicesMutex;
std::map<int, std::shared_ptr<VirtualDevice>> g_devices;

}  // namespace

// COM numbers outside 1 to 255 give null. A repeated attach returns the device already made for
// that number, so its recorded state carries over.
std::shared_ptr<VirtualDevice> AttachVirtualDevice(int com) {
  if (com < 1 || com > 255) return nullptr;
  std::lock_guard<std::mutex> lock(g_devicesMutex);
  auto& dev = g_devices[com];
  if (!dev) dev = std::make_shared<VirtualDevice>(com);
  return dev;
}

// Only the map entry goes. A connection that is still open keeps its device alive through its own
// pointer.
void DetachVirtualDevice(int com) {
  std::lock_guard<std::mutex> lock(g_devicesMutex);
  g_devices.erase(com);
}

std::shared_ptr<VirtualDevice> FindVirtualDevice(int com) {
  std::lock_guard<std::mutex> lock(g_devicesMutex);
  auto it = g_devices.find(com);
  return it == g_devices.end() ? nullptr : it->second;
}

void ResetVirtual() {
  std::lock_guard<std::mutex> lock(g_devicesMutex);
  g_devices.clear();
}

}  // namespace plat::detail
