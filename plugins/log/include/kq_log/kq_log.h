// Logging entry points of the native log plugin, for native code.
//
// kq_printf writes one line to standard output:
//   "<UTC time with milliseconds> [<level name>] [<file>:<line>] <function> :[<tag>] <message>"
// when its level is at or above the threshold (0 at load). Level 4 (FILE) lines also go
// to the callback set with kq_print_set_file, whatever the threshold.
// The P2P log file receives only what kq_printf_p2p writes, through the line template.
#pragma once

#include <stdint.h>

#include "kq_log/kq_log_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Receives the finished text of every FILE-level line (context as given to kq_print_set_file).
typedef void (*kq_print_file_callback)(void* context, const char* line);

KQ_LOG_EXPORT void kq_printf(int32_t level, const char* tag, const char* file, uint32_t line,
                             const char* function, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

// Same parameters as kq_printf; only the format and its arguments are used.
KQ_LOG_EXPORT void kq_printf_p2p(int32_t level, const char* tag, const char* file, uint32_t line,
                                 const char* function, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

KQ_LOG_EXPORT void kq_print_hex(const char* tag, const unsigned char* data, uint64_t count);

KQ_LOG_EXPORT void kq_print_set_level(int32_t level);

// Either half may be null; the callback is called only when both are set.
KQ_LOG_EXPORT void kq_print_set_file(void* context, kq_print_file_callback callback);

// Keeps the pointer; nothing in the library reads it.
KQ_LOG_EXPORT void kq_p2p_set_file(void* pointer);

// Replaces the line template (when not null) and opens the P2P log file at `path`
// when none is open yet. In the template, the first "%s" stands for the message
// and "%%" for a percent sign; everything else is written as it stands.
KQ_LOG_EXPORT void kq_p2p_set_file2(const char* path, const char* line_template);

// Empties the P2P log file; the next text starts at its beginning.
KQ_LOG_EXPORT void kq_p2p_reset(void);

KQ_LOG_EXPORT void kq_p2p_fileFlash(void);

#ifdef __cplusplus
}
#endif
