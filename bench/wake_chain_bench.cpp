// The floor under the reading-path benchmarks: the same hand-over with no program work. A reader
// thread waits in a one-byte ReadFile on the virtual port of COM1 (the instrument port's 10 ms read
// time-outs) and hands each byte over with SendMessage to a window of the UI thread, whose handler
// only counts it. The time runs from the byte's feed until the count shows it, measured as the
// reading-path benchmarks measure a frame; read_p50_us is its first link alone, until the reader
// has the byte. The argument is the time in ms added to the 300 us gap before each byte, over which
// both threads sleep: 0 as the meter benchmarks feed their frames, 200 as the RZ56-MK2 requests
// come at the default reading interval.
#include <benchmark/benchmark.h>
#include <plat/test_comm.h>
#include <plat/testing.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "frame_latency.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kByteMessage = WM_USER + 1;
constexpr COMMTIMEOUTS kReaderTimeouts{10, 0, 10, 0, 0};

std::shared_ptr<plat::test::VirtualPort> g_port;
std::atomic<HWND> g_window{nullptr};
std::atomic<HANDLE> g_com{INVALID_HANDLE_VALUE};
std::atomic<uint64_t> g_handled{0};
std::atomic<Clock::rep> g_readAt{0};  // when the reader's ReadFile brought the byte
bool g_ready = false;

LRESULT CALLBACK ChainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kByteMessage) {
    g_handled.fetch_add(1, std::memory_order_release);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

DWORD WINAPI ChainReader(LPVOID) {
  const HANDLE com = g_com.load();
  for (;;) {
    unsigned char b = 0;
    DWORD got = 0;
    if (!ReadFile(com, &b, 1, &got, nullptr)) return 0;
    if (got != 1) continue;
    g_readAt.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    SendMessageA(g_window.load(), kByteMessage, 0, 0);
  }
}

int WINAPI ChainMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ChainWndProc;
  wc.hInstance = instance;
  wc.lpszClassName = "WakeChain";
  if (RegisterClassA(&wc) == 0) return 1;
  HWND window = CreateWindowExA(0, "WakeChain", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr);
  const HANDLE com = CreateFileA("COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (window == nullptr || com == INVALID_HANDLE_VALUE) return 1;
  COMMTIMEOUTS t = kReaderTimeouts;
  SetCommTimeouts(com, &t);
  g_com = com;
  g_window = window;
  if (CreateThread(nullptr, 0, ChainReader, nullptr, 0, nullptr) == nullptr) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

bool StartChain() {
  plat::test::Reset(plat::Profile::Desktop);
  g_port = plat::test::AttachVirtualPort(1);
  plat::test::RunProgram(ChainMain, plat::Profile::Desktop);
  const auto limit = Clock::now() + std::chrono::seconds(10);
  while (g_window.load() == nullptr && Clock::now() < limit) plat::test::WaitIdle(10);
  return g_window.load() != nullptr;
}

void BM_WakeChain(benchmark::State& state) {
  if (!g_ready) {
    state.SkipWithError("the wake chain did not start");
    return;
  }
  const auto sleepy = std::chrono::milliseconds(state.range(0));
  bench::FrameLatencies latencies;
  std::vector<double> readUs;
  for (auto _ : state) {
    // Spun out, as the RZ56-MK2 benchmark waits for its request.
    const auto until = Clock::now() + sleepy;
    while (Clock::now() < until) {
    }
    Clock::time_point t0;
    const bool handled = latencies.Measure(
        state, [] { return g_handled.load(std::memory_order_acquire); },
        [&t0] {
          t0 = Clock::now();
          g_port->Feed("A");
          return t0;
        },
        1);
    if (!handled) break;
    const Clock::time_point read{Clock::duration(g_readAt.load(std::memory_order_acquire))};
    readUs.push_back(std::chrono::duration<double, std::micro>(read - t0).count());
  }
  latencies.Report(state);
  // The first link of the chain alone: from the feed until the reader has the byte.
  if (!readUs.empty()) {
    std::sort(readUs.begin(), readUs.end());
    state.counters["read_p50_us"] = readUs[readUs.size() / 2];
  }
}
// 2000 bytes 300 us apart, as the meter benchmarks; 300 bytes 200 ms apart, a minute, as the RZ56-MK2.
BENCHMARK(BM_WakeChain)->Arg(0)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WakeChain)->Arg(200)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { bench::RunOnProgram(argc, argv, StartChain, g_ready); }
