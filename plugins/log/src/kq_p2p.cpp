// The P2P log file: opened once, written through the line template, emptied and
// flushed on request.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "bounded_text.h"
#include "kq_log/kq_log.h"
#include "log_state.h"

namespace {

using kq_log::BoundedText;
using kq_log::LogState;

constexpr size_t kP2pTextCapacity = 4096;

// Turns the template into a printf format whose only conversions are those of the
// caller's format: the template's first "%s" is replaced by that format, "%%"
// stays a percent sign, and any other percent sign is made literal.
void BuildP2pFormat(const char* line_template, const char* format, BoundedText& out) {
  bool message_placed = false;
  for (const char* p = line_template; *p != '\0'; ++p) {
    char piece[3] = {*p, '\0', '\0'};
    if (*p == '%' && p[1] == '%') {
      piece[1] = '%';
      ++p;
      out.Append(piece);
    } else if (*p == '%' && p[1] == 's' && !message_placed) {
      message_placed = true;
      ++p;
      out.Append(format);
    } else {
      out.AppendLiteral(piece);
    }
    if (out.cut()) break;
  }
  out.DropIncompleteConversion();
}

// Empties the open stream and puts its position back at the start. Text still in
// the stream's buffer is written first, then cut away with the rest.
void EmptyStream(std::FILE* file) {
  flockfile(file);
  std::fflush(file);
  if (ftruncate(fileno(file), 0) != 0) std::perror("kq_p2p: cannot empty the P2P log file");
  std::rewind(file);
  funlockfile(file);
}

}  // namespace

extern "C" void kq_printf_p2p(int32_t /*level*/, const char* /*tag*/, const char* /*file*/, uint32_t /*line*/,
                              const char* /*function*/, const char* format, ...) {
  LogState& state = LogState::Instance();
  std::FILE* file = state.p2p_file();
  if (file == nullptr) return;

  char line_template[kq_log::kTemplateCapacity];
  state.copy_template(line_template);
  char p2p_format_buffer[kq_log::kTemplateCapacity];
  BoundedText p2p_format(p2p_format_buffer, sizeof p2p_format_buffer);
  BuildP2pFormat(line_template, format, p2p_format);

  char text[kP2pTextCapacity];
  va_list arguments;
  va_start(arguments, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int expanded = std::vsnprintf(text, sizeof text, p2p_format.c_str(), arguments);
#pragma GCC diagnostic pop
  va_end(arguments);
  if (expanded <= 0) return;
  const size_t length = static_cast<size_t>(expanded) < sizeof text ? static_cast<size_t>(expanded) : sizeof text - 1;
  std::fwrite(text, 1, length, file);  // fwrite takes the stream's lock
}

extern "C" void kq_p2p_set_file(void* pointer) { LogState::Instance().set_kept_pointer(pointer); }

extern "C" void kq_p2p_set_file2(const char* path, const char* line_template) {
  LogState& state = LogState::Instance();
  if (line_template != nullptr) state.set_template(line_template);
  if (state.p2p_file() != nullptr || path == nullptr) return;

  std::FILE* file = std::fopen(path, "wbe");
  if (file == nullptr) return;
  EmptyStream(file);
  if (!state.publish_p2p_file(file)) std::fclose(file);
}

extern "C" void kq_p2p_reset(void) {
  std::fputs("kq_p2p_reset", stdout);
  if (std::FILE* file = LogState::Instance().p2p_file()) EmptyStream(file);
}

extern "C" void kq_p2p_fileFlash(void) {
  std::fputs("kq_p2p_fileFlash", stdout);
  std::FILE* file = LogState::Instance().p2p_file();
  std::fflush(file);  // a null stream flushes every open output stream
}
