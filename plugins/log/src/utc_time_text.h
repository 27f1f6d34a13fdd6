// The time stamp of native log lines: current UTC time with milliseconds,
// "YYYY-MM-DD hh:mm:ss.mmm".
#pragma once

#include <cstddef>

namespace kq_log {

inline constexpr size_t kTimeTextCapacity = 32;

void FormatUtcNow(char (&out)[kTimeTextCapacity]);

}  // namespace kq_log
