// Marks the symbols that libkq_log_plugin.so exports; everything else is hidden.
#pragma once

#if defined(__GNUC__)
#define KQ_LOG_EXPORT __attribute__((visibility("default")))
#else
#define KQ_LOG_EXPORT
#endif
