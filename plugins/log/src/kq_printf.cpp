// kq_printf and its threshold and FILE-level callback.
#include <array>
#include <cstdarg>
#include <cstdio>

#include "bounded_text.h"
#include "kq_log/kq_log.h"
#include "log_state.h"
#include "utc_time_text.h"

namespace {

using kq_log::BoundedText;
using kq_log::LogState;

constexpr size_t kLineFormatCapacity = 1024;
constexpr size_t kLineCapacity = 4096;

constexpr std::array<const char*, 5> kLevelNames = {" INFO", "DEBUG", " WARN", "ERROR", " FILE"};

// Levels outside the table, such as -1 or 5, get an empty name and print as "[]". The sign test
// comes first, as the cast would turn -1 into a huge index.
const char* LevelName(int32_t level) {
  return level >= 0 && static_cast<size_t>(level) < kLevelNames.size() ? kLevelNames[static_cast<size_t>(level)]
                                                                          : "";
}

}  // namespace

extern "C" void kq_printf(int32_t level, const char* tag, const char* file, uint32_t line, const char* function,
                          const char* format, ...) {
  LogState& state = LogState::Instance();
  // The threshold governs standard output only: with a threshold of 5, a level 4 line is not
  // printed but can still go to the callback.
  const bool to_stdout = level >= state.threshold();
  kq_log::FileCallback callback;
  if (level == kq_log::kFileLevel) callback = state.file_callback();
  // Leaves before the clock is read and the text is built when nobody would receive the line.
  if (!to_stdout && callback.function == nullptr) return;

  char time[kq_log::kTimeTextCapacity];
  kq_log::FormatUtcNow(time);

  // The head goes into the format literally, so a percent sign in a tag, file or
  // function name is printed as it stands.
  char line_format_buffer[kLineFormatCapacity];
  BoundedText line_format(line_format_buffer, sizeof line_format_buffer);
  line_format.AppendLiteral(time);
  line_format.Append(" [");
  line_format.AppendLiteral(LevelName(level));
  line_format.Append("] [");
  line_format.AppendLiteral(file);
  line_format.Append(":");
  line_format.AppendLiteral(line);
  line_format.Append("] ");
  line_format.AppendLiteral(function);
  line_format.Append(" :[");
  line_format.AppendLiteral(tag);
  line_format.Append("] ");
  line_format.Append(format);
  line_format.Append("\n");
  // A format cut at its capacity can end inside a conversion such as "%5d", which vsnprintf must
  // not be given.
  line_format.DropIncompleteConversion();

  char text[kLineCapacity];
  va_list arguments;
  va_start(arguments, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int expanded = std::vsnprintf(text, sizeof text, line_format.c_str(), arguments);
#pragma GCC diagnostic pop
  va_end(arguments);
  if (expanded < 0) return;
  // vsnprintf returns the length the full text would have had. For 5000 characters the buffer
  // holds 4095 and the terminator, so 4095 is written.
  const size_t length = static_cast<size_t>(expanded) < sizeof text ? static_cast<size_t>(expanded) : sizeof text - 1;

  // This is a local copy of the setting, so no lock of LogState is held while the callback runs.
  // The text lives on this stack frame, and a receiver that keeps it must copy it.
  if (callback.context != nullptr && callback.function != nullptr) callback.function(callback.context, text);
  if (to_stdout) {
    // The line goes out in a single call, and stdio locks the stream for each call, so lines of
    // concurrent callers do not mix.
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
  }
}

extern "C" void kq_print_set_level(int32_t level) { LogState::Instance().set_threshold(level); }

extern "C" void kq_print_set_file(void* context, kq_print_file_callback callback) {
  LogState::Instance().set_file_callback({context, callback});
}
