// The local time's offset from UTC at any moment of a long run, for a signal handler
// that may not call localtime: the offsets and their changes over the coming years are
// read once, in normal context, from the C library's local time (TZ included) into a
// fixed table, which the handler only reads.
#pragma once

#include <cstddef>
#include <ctime>

namespace runner::crash {

class ZoneOffsets {
 public:
  // Reads the offsets from a day before `from` to about fifteen years after it.
  void Prepare(std::time_t from);
  // The offset at `moment` in seconds east of UTC; before the table, its first offset,
  // after it, its last. Async-signal-safe.
  long OffsetAt(std::time_t moment) const;
  // How many changes the table holds (the tests read it).
  std::size_t changes() const { return count_; }

 private:
  struct Change {
    std::time_t at;  // the first second with the new offset
    long offset;
  };
  static constexpr std::size_t kCapacity = 96;

  long first_offset_ = 0;
  Change changes_[kCapacity] = {};
  std::size_t count_ = 0;
};

}  // namespace runner::crash
