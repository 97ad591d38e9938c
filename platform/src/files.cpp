// File handles: CreateFile, reads, writes, positions, deleting and renaming.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "core.h"
#include "paths.h"

namespace plat::detail {
namespace {

// The handle-table entry for one regular file that CreateFileCore opened. canRead and canWrite
// record what the caller asked for through GENERIC_READ and GENERIC_WRITE, not how the descriptor
// was opened. A read-only CREATE_ALWAYS request gets an O_RDWR descriptor but canWrite false, so
// WriteFile on it is still refused.
struct FileObject : Object {
  FileObject(int f, bool r, bool w) : Object(Kind::File), fd(f), canRead(r), canWrite(w) {}
  // The descriptor (and with it the flock) lives until the last in-flight call has left.
  ~FileObject() override { close(fd); }
  std::mutex mu;  // one call at a time per handle: position moves stay whole
  // Owned by this object and closed in the destructor. It also carries the flock taken in
  // CreateFileCore.
  const int fd;
  const bool canRead;
  const bool canWrite;
};

// ---- Fault injection -------------------------------------------------------------------------

struct CreateFault {
  // Matched against the requested path through WildcardMatch. An entry whose count has reached
  // zero stays in the list but never matches again.
  CodePoints glob;
  DWORD error;
  int count;
};

// Guards every fault variable below. Both the harness hooks and the Take* functions lock it.
std::mutex g_faultMutex;
std::vector<CreateFault> g_createFaults;
// When on, g_writeBudget is one total shared by every write through WriteAll on any handle, not a
// per-call limit.
bool g_writeBudgetOn = false;
uint64_t g_writeBudget = 0;
DWORD g_writeError = ERROR_DISK_FULL;
// How many of the next FlushFileBuffers calls fail with g_flushError.
int g_flushFaults = 0;
DWORD g_flushError = ERROR_GEN_FAILURE;

// Walks the entries in insertion order, and the first one with count left whose glob matches is
// used. It consumes one count and sets the last error, so CreateFileCore fails before it touches
// the disk. With count 2, two matching opens fail and the third proceeds normally.
bool TakeCreateFault(const CodePoints& path) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  for (auto& f : g_createFaults) {
    if (f.count > 0 && WildcardMatch(f.glob, path, false)) {
      --f.count;
      SetLastError(f.error);
      return true;
    }
  }
  return false;
}

// How much of a write of n bytes may land; *error gets the code for the rest.
size_t TakeWriteAllowance(size_t n, DWORD* error) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  // With the budget off, *error is left untouched; the caller ignores it because allowed equals n.
  if (!g_writeBudgetOn) return n;
  // allowed is the smaller of the budget and n. With budget 100 and n 150, allowed is 100, the
  // budget drops to 0, and every later nonempty write is allowed 0 bytes.
  size_t allowed = g_writeBudget < n ? static_cast<size_t>(g_writeBudget) : n;
  g_writeBudget -= allowed;
  *error = g_writeError;
  return allowed;
}

// Whether this flush is to fail; *error gets the code.
bool TakeFlushFault(DWORD* error) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  // A count of zero or below means flushes run normally.
  if (g_flushFaults <= 0) return false;
  --g_flushFaults;
  *error = g_flushError;
  return true;
}

// ---- Helpers ---------------------------------------------------------------------------------

// Writes all of p (looping over partial writes) at the descriptor's position.
bool WriteAll(int fd, const uint8_t* p, size_t n, size_t* done) {
  DWORD faultError = ERROR_SUCCESS;
  // The allowance is taken from the budget up front, before any byte is written.
  size_t allowed = TakeWriteAllowance(n, &faultError);
  *done = 0;
  // Only the allowed prefix is written; anything beyond it is never attempted.
  while (*done < allowed) {
    ssize_t w = write(fd, p + *done, allowed - *done);
    if (w < 0) {
      // An interrupted write is retried without counting anything as written.
      if (errno == EINTR) continue;
      SetLastError(ErrnoToError(errno));
      return false;
    }
    // write returning 0 for a nonzero count makes no progress, so it is reported as a full disk
    // rather than looping forever.
    if (w == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    *done += static_cast<size_t>(w);
  }
  // A budget cut: the allowed bytes have landed and *done says so, then the call fails with the
  // configured error. For n 150 and allowance 100, *done is 100 and the result is false.
  if (allowed < n) {
    SetLastError(faultError);
    return false;
  }
  return true;
}

// Fills up to n bytes. With offset set it uses pread at *offset plus the bytes already read,
// leaving the descriptor's position alone. With offset null it uses read, which moves the
// position. Hitting the end of the file is a success with *done below n, and n of 0 returns true
// at once.
bool ReadAll(int fd, uint8_t* p, size_t n, size_t* done, const int64_t* offset) {
  *done = 0;
  while (*done < n) {
    ssize_t r = offset ? pread(fd, p + *done, n - *done, *offset + static_cast<int64_t>(*done))
                       : read(fd, p + *done, n - *done);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrnoToError(errno));
      return false;
    }
    // Short reads before the end simply loop again.
    if (r == 0) break;  // end of file
    *done += static_cast<size_t>(r);
  }
  return true;
}

// The returned shared_ptr keeps the object, and so its descriptor, alive for as long as the caller
// holds it.
std::shared_ptr<FileObject> LookupFile(HANDLE h) { return Lookup<FileObject>(h, Kind::File); }

// Moves the position; a result below 0 or above maxPos fails and keeps the position.
bool Seek(FileObject& f, int64_t dist, DWORD method, int64_t maxPos, int64_t* newPos) {
  // FILE_BEGIN keeps base at 0.
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    // lseek returns -1 on failure; that is caught by the base check below.
    base = lseek(f.fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    // FILE_END measures from the current size; -1 marks a failed fstat.
    base = fstat(f.fd, &st) == 0 ? st.st_size : -1;
  } else if (method != FILE_BEGIN) {
    return Fail(ERROR_INVALID_PARAMETER, false);
  }
  // errno still comes from the failed lseek or fstat.
  if (base < 0) return Fail(ErrnoToError(errno), false);
  int64_t pos;
  // For example, a base of INT64_MAX-1 with dist 5 overflows and is refused.
  if (__builtin_add_overflow(base, dist, &pos)) return Fail(ERROR_INVALID_PARAMETER, false);
  // On a 10-byte file, FILE_END with dist -11 gives -1, which is ERROR_NEGATIVE_SEEK. The position
  // has not moved yet at this point.
  if (pos < 0) return Fail(ERROR_NEGATIVE_SEEK, false);
  if (pos > maxPos) return Fail(ERROR_INVALID_PARAMETER, false);
  // All checks come before this line, so a refused seek leaves the position unchanged.
  if (lseek(f.fd, pos, SEEK_SET) < 0) return Fail(ErrnoToError(errno), false);
  *newPos = pos;
  return true;
}

// Windows forbids deleting a file that is open: an open handle holds a flock on it.
bool FileIsOpen(const std::string& path) {
  // Opens a separate description of its own; O_NONBLOCK keeps a FIFO from stalling the probe.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  // The new description cannot get LOCK_EX while any handle holds LOCK_SH or LOCK_EX. Any other
  // failure, including a failed open, counts as not open. A lock that succeeds is released by the
  // close.
  bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return busy;
}

// Runs its steps in order: the fault check, comm-port names, the disposition range, path mapping,
// root and directory checks, open, the regular-file check, lock, truncate, and finally handle
// insertion. Every failure closes whatever was opened and returns INVALID_HANDLE_VALUE with the
// last error set.
HANDLE CreateFileCore(const CodePoints& path, DWORD access, DWORD share, DWORD disposition) {
  if (TakeCreateFault(path)) return INVALID_HANDLE_VALUE;
  // Comm names go to OpenCommPort before the disposition is checked.
  if (int port = ParseCommName(ToUtf8(path).c_str())) return OpenCommPort(port, access, share, disposition);
  // The Windows dispositions CREATE_NEW through TRUNCATE_EXISTING are the contiguous values 1 to
  // 5, so one range test rejects everything else.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  MappedPath m;
  if (!MapPath(path, MapMode::Plain, &m)) return INVALID_HANDLE_VALUE;
  // If an existing directory is named, the result is access denied. Otherwise the root gives
  // path-not-found and a trailing separator gives invalid-name.
  if (m.isRoot || m.trailingSep) {
    struct stat st;
    if (stat(m.linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
    return Fail(m.isRoot ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
  }
  if (!m.parentExists) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);

  const bool canRead = access & GENERIC_READ;
  const bool canWrite = access & GENERIC_WRITE;
  // Truncating an existing file requires that the caller asked for write access.
  if (disposition == TRUNCATE_EXISTING && !canWrite) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  // Truncating needs a writable descriptor even when the caller asked for reading only.
  const bool openWrite = canWrite || disposition == CREATE_ALWAYS;
  // A GENERIC_READ request with CREATE_ALWAYS gets openWrite true, so O_RDWR is used, while
  // canWrite stays false.
  int flags = (canRead && openWrite) ? O_RDWR : openWrite ? O_WRONLY : O_RDONLY;
  // O_NONBLOCK keeps a FIFO in the root from blocking the open; cleared for regular files.
  flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const char* p = m.linuxPath.c_str();

  int fd = -1;
  bool existed = false;
  if (disposition == CREATE_NEW) {
    // If the file is present, O_EXCL fails with EEXIST, which PathErrno maps.
    fd = open(p, flags | O_CREAT | O_EXCL, 0666);
  } else if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
    // Tell "created" from "opened" without a race: exclusive create first, then open.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
      // The loop creates the file exclusively and, on EEXIST, opens the existing one. If that open
      // gets ENOENT because the file vanished in between, it retries, up to 8 times. existed is
      // true only when the plain open succeeded.
      fd = open(p, flags | O_CREAT | O_EXCL, 0666);
      if (fd >= 0 || errno != EEXIST) break;
      fd = open(p, flags);
      existed = fd >= 0;
      // Any error other than ENOENT ends the loop with fd below 0.
      if (fd < 0 && errno != ENOENT) break;
    }
  } else {
    // OPEN_EXISTING and TRUNCATE_EXISTING open without O_CREAT, so a missing file fails here.
    fd = open(p, flags);
    existed = fd >= 0;
  }
  // PathErrno turns errno into a Windows code using the mapped path.
  if (fd < 0) return Fail(PathErrno(errno, m), INVALID_HANDLE_VALUE);

  struct stat st;
  // Directories, FIFOs and devices are refused with access denied after the descriptor is closed.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  // The descriptor is known to be a regular file now, so reads and writes go back to blocking.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // flock belongs to the open file description: it excludes other handles in this process and
  // opens in other processes alike.
  if (flock(fd, (share == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // EWOULDBLOCK means a conflicting lock is held. A share of 0 asks for LOCK_EX and any nonzero
    // share asks for LOCK_SH, so only zero versus nonzero matters.
    int err = errno;
    close(fd);
    return Fail(err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrnoToError(err), INVALID_HANDLE_VALUE);
  }
  // Truncate only once the lock is held, so a refused open never empties another's file.
  if ((disposition == CREATE_ALWAYS && existed) || disposition == TRUNCATE_EXISTING) {
    // A file created just now is already empty, so only an existing file under CREATE_ALWAYS, or
    // TRUNCATE_EXISTING, is cut to 0.
    if (ftruncate(fd, 0) != 0) {
      int err = errno;
      close(fd);
      return Fail(ErrnoToError(err), INVALID_HANDLE_VALUE);
    }
  }
  // From here the handle table owns the object, and the descriptor closes when the last reference
  // drops.
  HANDLE h = InsertHandle(std::make_shared<FileObject>(fd, canRead, canWrite));
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
    // For other dispositions the last error is left as it was.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  }
  return h;
}

// Uses lstat so a symlink is judged by itself, not by its target. Directories give access denied.
// A file that any handle holds locked gives a sharing violation through the FileIsOpen probe. Only
// then is the file unlinked.
BOOL DeleteFileCore(const CodePoints& path) {
  MappedPath m;
  if (!MapPath(path, MapMode::Plain, &m)) return FALSE;
  struct stat st;
  if (m.isRoot || lstat(m.linuxPath.c_str(), &st) != 0) {
    return Fail(m.isRoot ? ERROR_ACCESS_DENIED : PathErrno(errno, m), FALSE);
  }
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (FileIsOpen(m.linuxPath)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  if (unlink(m.linuxPath.c_str()) != 0) return Fail(PathErrno(errno, m), FALSE);
  return TRUE;
}

BOOL MoveFileCore(const CodePoints& from, const CodePoints& to, DWORD flags) {
  MappedPath src, dst;
  if (!MapPath(from, MapMode::Plain, &src) || !MapPath(to, MapMode::Plain, &dst)) return FALSE;
  struct stat sst, dstSt;
  // The source must exist, checked without following symlinks, and must not be the root.
  if (src.isRoot || lstat(src.linuxPath.c_str(), &sst) != 0) {
    return Fail(src.isRoot ? ERROR_ACCESS_DENIED : PathErrno(errno, src), FALSE);
  }
  if (dst.isRoot) return Fail(ERROR_ACCESS_DENIED, FALSE);
  // The destination's parent directory must already exist.
  if (!dst.parentExists) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  std::string target = dst.linuxPath;
  if (lstat(target.c_str(), &dstSt) == 0) {
    // Same device and inode means the destination resolves to the source itself. The rename then
    // targets the parent plus the leaf as spelled in the request. If that equals the source path,
    // nothing changes and the call succeeds.
    if (dstSt.st_dev == sst.st_dev && dstSt.st_ino == sst.st_ino) {
      // The target names the source itself (case-insensitively): a change of spelling.
      target = dst.parent + "/" + dst.leafSpelled;
      if (target == src.linuxPath) return TRUE;
    } else if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      return Fail(ERROR_ALREADY_EXISTS, FALSE);
    } else if (S_ISDIR(dstSt.st_mode)) {
      return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
  }
  // rename(2) replaces atomically; without the flag the target must not appear meanwhile.
  int rc = (flags & MOVEFILE_REPLACE_EXISTING)
               ? rename(src.linuxPath.c_str(), target.c_str())
               : renameat2(AT_FDCWD, src.linuxPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  // EINVAL from renameat2 triggers a retry with plain rename, which can replace a target that
  // appeared in the meantime.
  if (rc != 0 && errno == EINVAL && !(flags & MOVEFILE_REPLACE_EXISTING)) {
    rc = rename(src.linuxPath.c_str(), target.c_str());  // file system without RENAME_NOREPLACE
  }
  if (rc != 0) {
    int err = errno;
    // EEXIST becomes already-exists, ENOENT becomes path-not-found, and other errors go through
    // ErrnoToError.
    return Fail(err == EEXIST ? ERROR_ALREADY_EXISTS : err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToError(err),
                FALSE);
  }
  return TRUE;
}

}  // namespace

// ---- Harness hooks ---------------------------------------------------------------------------

void AddCreateFileFault(const CodePoints& glob, DWORD error, int count) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  // Appended entries are consulted in insertion order by TakeCreateFault.
  g_createFaults.push_back({glob, error, count});
}

// Turns the budget on with bytes as the total for all later writes. With 0, every nonempty write
// fails having written 0 bytes, while a zero-byte write still succeeds.
void SetWriteBudget(uint64_t bytes, DWORD error) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_writeBudgetOn = true;
  g_writeBudget = bytes;
  g_writeError = error;
}

void SetFlushFaults(int count, DWORD error) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  // Replaces the pending count rather than adding to it.
  g_flushFaults = count;
  g_flushError = error;
}

void ClearFileFaults() {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  // Restores every fault variable to the value it starts with.
  g_createFaults.clear();
  g_flushFaults = 0;
  g_flushError = ERROR_GEN_FAILURE;
  g_writeBudgetOn = false;
  g_writeBudget = 0;
  g_writeError = ERROR_DISK_FULL;
}

}  // namespace plat::detail

using plat::detail::Fail;
using plat::detail::FileObject;
using plat::detail::LookupFile;

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
  // The security attributes, flags-and-attributes and template arguments are accepted but not
  // used.
  if (!path) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  return plat::detail::CreateFileCore(plat::detail::FromWide(path), access, share, disposition);
}

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  // The narrow path is converted through FromCp1252 before the shared core runs.
  return plat::detail::CreateFileCore(plat::detail::FromCp1252(path), access, share, disposition);
}

namespace {

// The file behind a looked-up handle; nullptr with ERROR_INVALID_HANDLE for any other kind.
std::shared_ptr<plat::detail::FileObject> FileOf(const std::shared_ptr<plat::detail::Object>& obj) {
  // The kind is checked first, so static_pointer_cast only ever runs on a File object.
  if (obj && obj->kind == plat::detail::Kind::File) return std::static_pointer_cast<plat::detail::FileObject>(obj);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// got is optional and zeroed first, so every failure reports 0 bytes. Overlapped I/O is refused.
// Port handles go to CommReadFile before any file check runs.
BOOL ReadFileCore(HANDLE h, LPVOID buf, DWORD n, LPDWORD got, LPOVERLAPPED ov) {
  DWORD ignored = 0;
  if (!got) got = &ignored;
  *got = 0;
  if (ov) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto obj = plat::detail::FindHandle(h);
  if (obj && obj->kind == plat::detail::Kind::Port) return plat::detail::CommReadFile(*obj, buf, n, got);
  auto f = FileOf(obj);
  if (!f) return FALSE;
  if (!f->canRead) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!buf && n) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // Held across the whole read loop, so concurrent reads on one handle cannot interleave their
  // position moves.
  std::lock_guard<std::mutex> lock(f->mu);
  size_t done = 0;
  bool ok = plat::detail::ReadAll(f->fd, static_cast<uint8_t*>(buf), n, &done, nullptr);
  *got = static_cast<DWORD>(done);
  return ok ? TRUE : FALSE;
}

// Mirrors ReadFileCore for writes, with port handles going to CommWriteFile.
BOOL WriteFileCore(HANDLE h, LPCVOID buf, DWORD n, LPDWORD put, LPOVERLAPPED ov) {
  DWORD ignored = 0;
  if (!put) put = &ignored;
  *put = 0;
  if (ov) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto obj = plat::detail::FindHandle(h);
  if (obj && obj->kind == plat::detail::Kind::Port) return plat::detail::CommWriteFile(*obj, buf, n, put);
  auto f = FileOf(obj);
  if (!f) return FALSE;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!buf && n) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard<std::mutex> lock(f->mu);
  size_t done = 0;
  // On failure, *put still reports the bytes that did land, for instance the allowed part under a
  // write budget.
  bool ok = plat::detail::WriteAll(f->fd, static_cast<const uint8_t*>(buf), n, &done);
  *put = static_cast<DWORD>(done);
  return ok ? TRUE : FALSE;
}

}  // namespace

BOOL ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD got, LPOVERLAPPED ov) {
  // ParkPoint runs on both sides of the core call, so every early return inside ReadFileCore still
  // passes the second one.
  plat::detail::ParkPoint();
  BOOL ok = ReadFileCore(h, buf, n, got, ov);
  plat::detail::ParkPoint();
  return ok;
}

BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD put, LPOVERLAPPED ov) {
  plat::detail::ParkPoint();
  BOOL ok = WriteFileCore(h, buf, n, put, ov);
  plat::detail::ParkPoint();
  return ok;
}

// With distHigh the two halves form a 64-bit distance, so dist -1 with high 0 means +4294967295.
// Without distHigh, dist is sign-extended, so -1 stays -1.
DWORD SetFilePointer(HANDLE h, LONG dist, PLONG distHigh, DWORD method) {
  auto f = LookupFile(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  int64_t d = distHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distHigh)) << 32) |
                                              static_cast<uint32_t>(dist))
                       : static_cast<int64_t>(dist);
  // Without a high part the result must fit the 32-bit return value.
  int64_t maxPos = distHigh ? INT64_MAX : static_cast<int64_t>(UINT32_MAX - 1);
  // Capping at UINT32_MAX-1 keeps a successful 32-bit result from ever equalling
  // INVALID_SET_FILE_POINTER.
  std::lock_guard<std::mutex> lock(f->mu);
  int64_t pos = 0;
  if (!plat::detail::Seek(*f, d, method, maxPos, &pos)) return INVALID_SET_FILE_POINTER;
  if (distHigh) {
    *distHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    // A low part equal to the failure value: the caller tells success by the cleared code.
    if (static_cast<uint32_t>(pos) == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  }
  return static_cast<DWORD>(pos);
}

// Seeks over the full 64-bit range; newPos is optional.
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER dist, PLARGE_INTEGER newPos, DWORD method) {
  auto f = LookupFile(h);
  if (!f) return FALSE;
  std::lock_guard<std::mutex> lock(f->mu);
  int64_t pos = 0;
  if (!plat::detail::Seek(*f, dist.QuadPart, method, INT64_MAX, &pos)) return FALSE;
  if (newPos) newPos->QuadPart = pos;
  return TRUE;
}

// Reads the size with fstat and does not take the handle mutex. Without a high pointer the size is
// cut to its low 32 bits, so 5 GiB (0x140000000) returns 0x40000000, with 1 as the high part when
// one is asked for.
DWORD GetFileSize(HANDLE h, LPDWORD high) {
  auto f = LookupFile(h);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return Fail(plat::detail::ErrnoToError(errno), INVALID_FILE_SIZE);
  auto size = static_cast<uint64_t>(st.st_size);
  if (high) {
    *high = static_cast<DWORD>(size >> 32);
    // A low part that equals the failure value is marked as success by clearing the error code.
    if (static_cast<uint32_t>(size) == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  }
  return static_cast<DWORD>(size);
}

// The file ends at the current position. ftruncate cuts the file there or, if the position lies
// past the end, extends it with zeros.
BOOL SetEndOfFile(HANDLE h) {
  auto f = LookupFile(h);
  if (!f) return FALSE;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  std::lock_guard<std::mutex> lock(f->mu);
  off_t pos = lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd, pos) != 0) return Fail(plat::detail::ErrnoToError(errno), FALSE);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = LookupFile(h);
  if (!f) return FALSE;
  DWORD faultError = ERROR_SUCCESS;
  // An injected fault wins before fdatasync is tried.
  if (plat::detail::TakeFlushFault(&faultError)) return Fail(faultError, FALSE);
  // fdatasync writes the data, and only the metadata needed to read it, to storage.
  if (fdatasync(f->fd) != 0) return Fail(plat::detail::ErrnoToError(errno), FALSE);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return plat::detail::DeleteFileCore(plat::detail::FromWide(path));
}

BOOL DeleteFileA(LPCSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return plat::detail::DeleteFileCore(plat::detail::FromCp1252(path));
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return plat::detail::MoveFileCore(plat::detail::FromWide(from), plat::detail::FromWide(to), flags);
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return plat::detail::MoveFileCore(plat::detail::FromCp1252(from), plat::detail::FromCp1252(to), flags);
}

// Flag 0 means an existing target is never replaced.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, 0); }
BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, 0); }

namespace plat {

// Reads at an absolute offset with pread, so the handle's position does not move. The check
// requires offset plus n to stay within INT64_MAX: offset INT64_MAX-10 with n 20 is refused.
BOOL ReadAt(HANDLE h, uint64_t offset, LPVOID buf, DWORD n, LPDWORD got) {
  DWORD ignored = 0;
  if (!got) got = &ignored;
  *got = 0;
  auto f = LookupFile(h);
  if (!f) return FALSE;
  if (!f->canRead) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if ((!buf && n) || offset > static_cast<uint64_t>(INT64_MAX) - n) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // The position is untouched, but the mutex still serialises this read with other calls on the
  // same handle.
  std::lock_guard<std::mutex> lock(f->mu);
  size_t done = 0;
  auto at = static_cast<int64_t>(offset);
  bool ok = detail::ReadAll(f->fd, static_cast<uint8_t*>(buf), n, &done, &at);
  *got = static_cast<DWORD>(done);
  return ok ? TRUE : FALSE;
}

// Seeks to the end and writes under the handle mutex, so no other call on this handle can move the
// position between the two steps. Other handles are not held off by that mutex. *at receives the
// offset where the data begins, and the position ends just past the bytes written.
BOOL AppendAtEnd(HANDLE h, LPCVOID buf, DWORD n, LPDWORD put, uint64_t* at) {
  DWORD ignored = 0;
  if (!put) put = &ignored;
  *put = 0;
  auto f = LookupFile(h);
  if (!f) return FALSE;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!buf && n) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard<std::mutex> lock(f->mu);
  const off_t end = lseek(f->fd, 0, SEEK_END);
  if (end < 0) return Fail(detail::ErrnoToError(errno), FALSE);
  if (at) *at = static_cast<uint64_t>(end);
  size_t done = 0;
  bool ok = detail::WriteAll(f->fd, static_cast<const uint8_t*>(buf), n, &done);
  *put = static_cast<DWORD>(done);
  return ok ? TRUE : FALSE;
}

}  // namespace plat
