// What both programs' settings files share: the line reader, the version check of a load, and a
// save that writes "<name>.tmp" first and moves it over the file, so a failed save leaves the old
// file whole. Each program has its own place, version text and line list.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>

namespace survey {

// The bytes of a settings file as the reader takes them: an open file, read in blocks of 512
// bytes from its position on, or the same bytes in memory. Either gives the same lines.
class SettingsBytes {
 public:
  explicit SettingsBytes(HANDLE file) : file_(file) {}
  SettingsBytes(const void* bytes, size_t size) : data_(static_cast<const char*>(bytes)), end_(size) {}
  SettingsBytes(const SettingsBytes&) = delete;
  SettingsBytes& operator=(const SettingsBytes&) = delete;

  // The bytes at hand (refilled from the file when none are left); false at the end, and from a
  // file also once a read has failed.
  bool Peek(const char** bytes, size_t* n) {
    if (at_ == end_ && !Refill()) return false;
    *bytes = data_ + at_;
    *n = end_ - at_;
    return true;
  }
  // Moves past n of the bytes that Peek gave.
  void Take(size_t n) { at_ += n; }

 private:
  bool Refill();

  HANDLE file_ = INVALID_HANDLE_VALUE;  // none: the bytes are in memory
  const char* data_ = block_;
  size_t at_ = 0;
  size_t end_ = 0;
  char block_[512] = {};
};

// Reads one line into buf (size bytes) and returns its length, or -1 at the end. The byte before
// the line feed (the carriage return) is dropped; a last line without a line feed keeps its bytes,
// less a final carriage return. A longer line keeps its first size - 1 bytes and is consumed up to
// its line feed. The text ends with NUL.
int ReadLine(SettingsBytes& in, char* buf, int size);

// The end of a line reader's work: `stored` bytes kept of the line in buf, whether any byte was
// read, whether the line feed ended it and the last byte before it. Drops the carriage return,
// ends the text with NUL and returns its length, or -1 when nothing was read (end of file).
int EndLine(char* buf, int size, int stored, bool any, bool lineFeed, char last);

// Writes one text in one write; false unless all of it landed.
bool WriteText(HANDLE file, const char* text, int length);

// The length of an snprintf result, cut to what its buffer of `size` bytes holds.
int FittedLength(int n, int size);

using LineWriter = std::function<bool(HANDLE file)>;
using LineReader = std::function<void(SettingsBytes& in)>;

// Writes the version line and the value lines (writeLines) to "<path>.tmp" and moves it over the
// file. False when anything failed; the old file then stays as it was and the temporary one is
// removed.
bool ReplaceSettingsFile(const wchar_t* path, const char* version, const LineWriter& writeLines);

// Loads the file: with the same version line, readLines reads the value lines; a missing file or
// one of another version is written anew from the values in force (ReplaceSettingsFile), the
// latter said in one line on standard error (the values in force are the defaults at start-up,
// when the programs load). Any other failure to open (busy, denied) leaves the file and the values
// alone; a folder in the file's place, which no save can replace, is said in one line too, once
// for each place. The lines name the file by the program's path and by where it is on this
// machine. `lineMax` is the size of the buffer the version line is read into. True when the file
// was read or written anew.
bool LoadSettingsFile(const wchar_t* path, const char* version, int lineMax, const LineReader& readLines,
                      const LineWriter& writeLines);

}  // namespace survey
