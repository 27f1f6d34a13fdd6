// Hex dump to standard output: 16 bytes a line, each line with an INFO head.
#include <cstdio>

#include "basedeps/log_site.h"
#include "kq_log/kq_log.h"
#include "utc_time_text.h"

namespace {
constexpr uint64_t kBytesPerLine = 16;
}  // namespace

extern "C" void kq_print_hex(const char* tag, const unsigned char* data, uint64_t count) {
  if (data == nullptr || count == 0) return;
  char time[kq_log::kTimeTextCapacity];
  kq_log::FormatUtcNow(time);
  if (tag == nullptr) tag = "";

  // One lock for the whole dump, so that other threads' lines do not land inside it.
  flockfile(stdout);
  for (uint64_t i = 0; i < count; ++i) {
    if (i % kBytesPerLine == 0) {
      if (i != 0) std::fputc('\n', stdout);
      std::fprintf(stdout, "%s [ INFO] [%s:%u] %s :[%s] ", time, basedeps::sourceBaseName(__FILE__), __LINE__,
                   "kq_print_hex", tag);
    }
    std::fprintf(stdout, "0x%02X ", data[i]);
  }
  std::fputc('\n', stdout);
  funlockfile(stdout);
}
