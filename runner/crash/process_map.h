// The process's memory map as /proc/self/maps gives it, read with read(2) into a
// fixed buffer and split into modules (one per mapped file). Async-signal-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace runner::crash {

struct MappedModule {
  std::uint64_t base = 0;  // start of the file's lowest mapping
  std::uint64_t end = 0;   // end of its highest mapping
  const char* path = nullptr;  // inside the map's buffer, NUL-ended
  std::size_t path_length = 0;

  // The file name after the last '/'.
  const char* ShortName() const;
};

class ProcessMap {
 public:
  // Reads the map of the running process; false when it cannot be read.
  bool Read();
  // Reads a map text given by the caller (tests); the text is copied.
  bool ReadText(const char* text, std::size_t length);

  int module_count() const { return module_count_; }
  const MappedModule& module(int index) const { return modules_[index]; }
  // The module whose range holds the address, or null.
  const MappedModule* FindModule(std::uint64_t address) const;
  // Whether the address lies in no mapping or in one without any access (a guard page).
  bool IsUnmappedOrGuard(std::uint64_t address) const;

 private:
  struct Region {
    std::uint64_t start;
    std::uint64_t end;
    bool accessible;
  };
  void Parse();

  static constexpr std::size_t kTextCapacity = 1u << 20;
  static constexpr int kMaxModules = 1024;
  static constexpr int kMaxRegions = 8192;
  char text_[kTextCapacity];
  std::size_t length_ = 0;
  MappedModule modules_[kMaxModules];
  int module_count_ = 0;
  Region regions_[kMaxRegions];
  int region_count_ = 0;
};

}  // namespace runner::crash
