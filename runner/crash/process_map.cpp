/*
 * Reads the process's mappings into one text buffer and cuts it up in place, so that addresses can
 * be matched to files and guard pages. Read and ReadText both fill the buffer, reset the counts
 * and call Parse, which fills the region and module tables that the lookups search. Module paths
 * point into that buffer, so another read invalidates them.
 */
#include "crash/process_map.h"

#include <fcntl.h>
#include <unistd.h>

namespace runner::crash {
namespace {

// Moves p past the digits and stops at the first other character; with no digits the result is 0.
std::uint64_t ParseHex(const char*& p, const char* end) {
  std::uint64_t value = 0;
  for (; p < end; ++p) {
    const char c = *p;
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

bool SamePath(const MappedModule& module, const char* path, std::size_t length) {
  if (module.path_length != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (module.path[i] != path[i]) return false;
  }
  return true;
}

}  // namespace

const char* MappedModule::ShortName() const {
  const char* name = path;
  for (std::size_t i = 0; i < path_length; ++i) {
    if (path[i] == '/') name = path + i + 1;
  }
  return name;
}

bool ProcessMap::Read() {
  // Reset before the open, so a failed read leaves an empty map: FindModule finds nothing and
  // every address counts as unmapped.
  length_ = 0;
  module_count_ = 0;
  region_count_ = 0;
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel hands the map out in pieces, so reading goes on until the end, an error or a full
  // buffer. One byte is kept for the NUL.
  while (length_ + 1 < kTextCapacity) {
    const ssize_t got = read(fd, text_ + length_, kTextCapacity - 1 - length_);
    if (got <= 0) break;
    length_ += static_cast<std::size_t>(got);
  }
  close(fd);
  text_[length_] = '\0';
  Parse();
  return length_ > 0;
}

bool ProcessMap::ReadText(const char* text, std::size_t length) {
  length_ = length < kTextCapacity - 1 ? length : kTextCapacity - 1;
  for (std::size_t i = 0; i < length_; ++i) text_[i] = text[i];
  text_[length_] = '\0';
  module_count_ = 0;
  region_count_ = 0;
  Parse();
  return length_ > 0;
}

// Lines: "start-end perms offset dev inode   path". Each line's end becomes the
// NUL that ends its path.
void ProcessMap::Parse() {
  char* line = text_;
  char* const text_end = text_ + length_;
  while (line < text_end) {
    // A last line without a newline ends at text_end, where the reserved byte takes its NUL.
    char* line_end = line;
    while (line_end < text_end && *line_end != '\n') ++line_end;
    *line_end = '\0';
    const char* p = line;
    const std::uint64_t start = ParseHex(p, line_end);
    if (p < line_end && *p == '-') ++p;
    const std::uint64_t end = ParseHex(p, line_end);
    while (p < line_end && *p == ' ') ++p;
    // "r-xp" is accessible, "---p" is not; the fourth letter only tells private from shared.
    const bool accessible = p + 3 <= line_end && (p[0] != '-' || p[1] != '-' || p[2] != '-');
    // Skip perms, offset, dev and inode: four fields.
    for (int field = 0; field < 4; ++field) {
      while (p < line_end && *p != ' ') ++p;
      while (p < line_end && *p == ' ') ++p;
    }
    if (region_count_ < kMaxRegions) regions_[region_count_++] = Region{start, end, accessible};
    // Only paths starting with '/' become modules; entries such as "[stack]" are kept as regions
    // alone.
    if (p < line_end && *p == '/') {
      const std::size_t path_length = static_cast<std::size_t>(line_end - p);
      MappedModule* found = nullptr;
      // Searches from the newest module, since a file's mappings usually follow one another.
      for (int i = module_count_ - 1; i >= 0 && !found; --i) {
        if (SamePath(modules_[i], p, path_length)) found = &modules_[i];
      }
      if (found) {
        // Widens the range: 0x1000-0x2000 and 0x3000-0x4000 of one file become 0x1000-0x4000.
        if (start < found->base) found->base = start;
        if (end > found->end) found->end = end;
      } else if (module_count_ < kMaxModules) {
        modules_[module_count_++] = MappedModule{start, end, p, path_length};
      }
    }
    line = line_end + 1;
  }
}

const MappedModule* ProcessMap::FindModule(std::uint64_t address) const {
  for (int i = 0; i < module_count_; ++i) {
    if (address >= modules_[i].base && address < modules_[i].end) return &modules_[i];
  }
  return nullptr;
}

bool ProcessMap::IsUnmappedOrGuard(std::uint64_t address) const {
  for (int i = 0; i < region_count_; ++i) {
    if (address >= regions_[i].start && address < regions_[i].end) return !regions_[i].accessible;
  }
  return true;
}

}  // namespace runner::crash
