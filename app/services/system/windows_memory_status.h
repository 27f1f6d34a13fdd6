// How much physical memory the computer has and how much is free, read from the
// system on every call. Linux form: /proc/meminfo ("MemTotal", "MemAvailable"), the
// load being the used part of the total in percent.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace services {

struct WindowsMemoryStatus {
  int64_t totalPhysicalBytes = 0;
  int64_t availablePhysicalBytes = 0;
  uint32_t memoryLoadPercent = 0;  // 0 to 100

  // None when the status cannot be read.
  static std::optional<WindowsMemoryStatus> current();
  // The status in the text of /proc/meminfo; none without both lines, with a total
  // of 0 or an available part above the total.
  static std::optional<WindowsMemoryStatus> fromProcMeminfo(std::string_view text);
};

}  // namespace services
