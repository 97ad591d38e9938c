// What the kernel says a thread of this process is doing, for tests that must act only once
// another thread is blocked inside a call.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace test_support {

inline pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The state letter of /proc/self/task/TID/stat ('R' running, 'S' sleeping, 'D' in a device wait),
// '?' when the thread is gone.
inline char ThreadState(pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return '?';
  char line[512] = {};
  const size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  const char* paren = std::strrchr(line, ')');  // the name may hold spaces; the state follows it
  return paren != nullptr && paren[1] == ' ' ? paren[2] : '?';
}

// Returns once the thread sleeps (S) or waits on a device (D), seen twice 10 ms apart so that a
// thread only passing through a lock on its way in is not taken for blocked; false when it is gone.
inline bool WaitUntilAsleep(pid_t tid) {
  for (int asleep = 0; asleep < 2;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const char state = ThreadState(tid);
    if (state == '?') return false;
    asleep = (state == 'S' || state == 'D') ? asleep + 1 : 0;
  }
  return true;
}

}  // namespace test_support
