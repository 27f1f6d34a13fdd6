// A fixed buffer the crash report is written into, with its own number formatting:
// everything here is safe inside a signal handler (no allocation, no C library
// formatting, no locale).
#pragma once

#include <cstddef>
#include <cstdint>

namespace runner::crash {

class CrashText {
 public:
  CrashText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) { Clear(); }

  void Clear();
  CrashText& Add(const char* text);
  CrashText& Add(const char* text, std::size_t length);
  CrashText& AddChar(char c);
  // Upper-case hexadecimal, at least `digits` digits (zero-filled).
  CrashText& AddHex(std::uint64_t value, int digits = 1);
  // Decimal, at least `digits` digits (zero-filled).
  CrashText& AddDec(std::int64_t value, int digits = 1);
  // Ends a line with CR LF.
  CrashText& EndLine();

  const char* data() const { return buffer_; }
  std::size_t size() const { return size_; }
  // Whether something was cut because the buffer was full.
  bool truncated() const { return truncated_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool truncated_ = false;
};

// A UTC-shifted moment split into calendar fields, without localtime.
struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
CivilTime CivilTimeFromEpoch(std::int64_t seconds);

// Length of a NUL-ended text; strlen is not on the async-signal-safe list.
std::size_t TextLength(const char* text);
bool StartsWith(const char* text, const char* prefix);
// Copies src into dst (capacity bytes, always NUL-ended); false when it was cut.
bool CopyText(char* dst, std::size_t capacity, const char* src);

}  // namespace runner::crash
