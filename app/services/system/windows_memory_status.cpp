/*
 * Turns the text of /proc/meminfo into byte counts and a whole-number load percentage. current()
 * reads the file into a string and passes it to fromProcMeminfo, which walks the lines, lets
 * bytesOf pick out the two it needs and checks them against each other before filling a status.
 * Failure at each stage gives an empty optional, so a half-filled status is not returned.
 */
#include "services/system/windows_memory_status.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace services {

namespace windows_memory_status {

// /proc/meminfo is a few kilobytes; a longer text is not it.
constexpr size_t kMaxText = 64 * 1024;

// The kilobytes of a line "Name:   12345 kB" as bytes; none when unreadable.
std::optional<int64_t> bytesOf(std::string_view line, std::string_view name) {
  if (line.substr(0, name.size()) != name) return std::nullopt;
  std::string_view rest = line.substr(name.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  int64_t kilobytes = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kilobytes);
  // Parsing stops at the first character that is not a digit: "16384 kB" gives 16384, and the unit
  // is not looked at.
  if (error != std::errc() || end == rest.data() || kilobytes < 0) return std::nullopt;
  // Keeps the multiplication by 1024 below from overflowing, which is undefined for signed
  // integers.
  if (kilobytes > std::numeric_limits<int64_t>::max() / 1024) return std::nullopt;
  return kilobytes * 1024;
}

}  // namespace windows_memory_status

std::optional<WindowsMemoryStatus> WindowsMemoryStatus::fromProcMeminfo(std::string_view text) {
  using namespace windows_memory_status;
  if (text.size() > kMaxText) return std::nullopt;
  std::optional<int64_t> total;
  std::optional<int64_t> available;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (auto bytes = bytesOf(line, "MemTotal:")) total = bytes;
    if (auto bytes = bytesOf(line, "MemAvailable:")) available = bytes;
  }
  // Together with the sign check in bytesOf this keeps the used part between 0 and the total, and
  // the divisor above zero.
  if (!total || !available || *total <= 0 || *available > *total) return std::nullopt;
  WindowsMemoryStatus status;
  status.totalPhysicalBytes = *total;
  status.availablePhysicalBytes = *available;
  // used x 100 / total (in floating point only where the product would overflow).
  const int64_t used = *total - *available;
  // The fraction is dropped: 16000 kB in total with 5900 kB available is 63.125, stored as 63.
  status.memoryLoadPercent = used <= std::numeric_limits<int64_t>::max() / 100
                                 ? static_cast<uint32_t>(used * 100 / *total)
                                 : static_cast<uint32_t>(static_cast<double>(used) / static_cast<double>(*total) * 100.0);
  return status;
}

std::optional<WindowsMemoryStatus> WindowsMemoryStatus::current() {
  std::ifstream file("/proc/meminfo");
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  // The temporary string lives until the call returns, so the view into it stays valid.
  return fromProcMeminfo(text.str());
}

}  // namespace services
