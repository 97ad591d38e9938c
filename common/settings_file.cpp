#include "common/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace survey {

int EndLine(char* buf, int size, int stored, bool any, bool lineFeed, char last) {
  if (!any) {
    buf[0] = 0;
    return -1;
  }
  int length;
  if (lineFeed) {
    length = stored > 0 ? stored - 1 : 0;
  } else {
    length = stored > 0 && last == '\r' ? stored - 1 : stored;
  }
  if (length > size - 1) length = size - 1;
  buf[length] = 0;
  return length;
}

bool SettingsBytes::Refill() {
  if (file_ == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  if (!ReadFile(file_, block_, sizeof block_, &got, nullptr) || got == 0) {
    file_ = INVALID_HANDLE_VALUE;  // nothing more is read after the end or a failure
    return false;
  }
  at_ = 0;
  end_ = got;
  return true;
}

int ReadLine(SettingsBytes& in, char* buf, int size) {
  int stored = 0;
  bool any = false;
  bool lineFeed = false;
  char last = 0;  // the last byte before the line feed or the end, kept or not
  const char* bytes = nullptr;
  size_t n = 0;
  while (!lineFeed && in.Peek(&bytes, &n)) {
    any = true;
    const auto* feed = static_cast<const char*>(memchr(bytes, '\n', n));
    const size_t part = feed ? static_cast<size_t>(feed - bytes) : n;
    const size_t kept = std::min(part, static_cast<size_t>(size - stored));
    memcpy(buf + stored, bytes, kept);
    stored += static_cast<int>(kept);
    if (part > 0) last = bytes[part - 1];
    lineFeed = feed != nullptr;
    in.Take(feed ? part + 1 : part);
  }
  return EndLine(buf, size, stored, any, lineFeed, last);
}

bool WriteText(HANDLE file, const char* text, int length) {
  DWORD put = 0;
  return WriteFile(file, text, static_cast<DWORD>(length), &put, nullptr) && put == static_cast<DWORD>(length);
}

int FittedLength(int n, int size) { return n < 0 ? 0 : (n >= size ? size - 1 : n); }

bool ReplaceSettingsFile(const wchar_t* path, const char* version, const LineWriter& writeLines) {
  wchar_t tmp[MAX_PATH];
  const int n = swprintf(tmp, MAX_PATH, L"%ls.tmp", path);
  if (n < 0 || n >= MAX_PATH) return false;
  HANDLE file = CreateFileW(tmp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<char> line(strlen(version) + 3);
  const int length = FittedLength(snprintf(line.data(), line.size(), "%s\r\n", version), static_cast<int>(line.size()));
  bool ok = WriteText(file, line.data(), length) && writeLines(file) && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  if (ok && MoveFileExW(tmp, path, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(tmp);
  return false;
}

namespace {

// The settings file as a line on standard error names it: the program's own path, and where that
// is on this machine.
std::string SaidName(const wchar_t* path) {
  std::string name;
  for (const wchar_t* p = path; *p != 0; ++p) name += *p < 0x80 ? static_cast<char>(*p) : '?';
  char host[4096];
  if (plat::HostPath(path, host, sizeof host)) name += std::string(" (on this machine ") + host + ")";
  return name;
}

// True when a folder stands where the file should be.
bool IsFolder(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool LoadSettingsFile(const wchar_t* path, const char* version, int lineMax, const LineReader& readLines,
                      const LineWriter& writeLines) {
  HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return ReplaceSettingsFile(path, version, writeLines);
    }
    // A folder where the file should be: no save can replace it, so the operator is told, once a
    // run (the programs load more than once), that this run's settings stay in memory only.
    static std::string saidFolder;
    if (IsFolder(path)) {
      const std::string name = SaidName(path);
      if (name != saidFolder) {
        std::fprintf(stderr, "settings: %s is a folder; the settings of this run will not be saved\n", name.c_str());
        saidFolder = name;
      }
    }
    return false;
  }
  std::vector<char> line(static_cast<size_t>(lineMax > 1 ? lineMax : 2));
  SettingsBytes in(file);
  const int length = ReadLine(in, line.data(), static_cast<int>(line.size()));
  const bool sameVersion =
      length == static_cast<int>(strlen(version)) && memcmp(line.data(), version, static_cast<size_t>(length)) == 0;
  if (sameVersion) readLines(in);
  CloseHandle(file);
  if (sameVersion) return true;
  // Another program version or build: nothing is read, the values in force replace it, and the
  // operator is told on standard error, once, that the file's settings are gone.
  std::fprintf(stderr, "settings: %s holds no settings of this version (its first line is not \"%s\"); written anew "
               "with the defaults\n", SaidName(path).c_str(), version);
  return ReplaceSettingsFile(path, version, writeLines);
}

}  // namespace survey
