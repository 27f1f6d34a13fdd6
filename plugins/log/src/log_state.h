// Process-wide state of the logging functions: threshold, FILE-level callback,
// P2P log file and its line template. Lives from load to the end of the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "kq_log/kq_log.h"

namespace kq_log {

inline constexpr int32_t kFileLevel = 4;
inline constexpr size_t kTemplateCapacity = 2048;  // 2047 characters and the terminator

// The callback's two halves always travel together, so a reader never pairs the
// context of one setting with the function of another.
struct FileCallback {
  void* context = nullptr;
  kq_print_file_callback function = nullptr;
};

class LogState {
 public:
  static LogState& Instance();

  int32_t threshold() const { return threshold_.load(std::memory_order_relaxed); }
  void set_threshold(int32_t level) { threshold_.store(level, std::memory_order_relaxed); }

  FileCallback file_callback() const;
  void set_file_callback(FileCallback callback);

  void set_kept_pointer(void* pointer) { kept_pointer_.store(pointer, std::memory_order_relaxed); }

  std::FILE* p2p_file() const { return p2p_file_.load(std::memory_order_acquire); }
  // Publishes `file` when no file is open yet; returns false (and leaves `file` to
  // the caller) when another file was published first.
  bool publish_p2p_file(std::FILE* file);

  // Copies the template into `out` (kTemplateCapacity bytes).
  void copy_template(char* out) const;
  // Keeps at most 2047 characters of `text`.
  void set_template(const char* text);

 private:
  LogState() = default;

  std::atomic<int32_t> threshold_{0};
  mutable std::mutex callback_mutex_;
  FileCallback callback_;
  std::atomic<void*> kept_pointer_{nullptr};
  std::atomic<std::FILE*> p2p_file_{nullptr};
  mutable std::mutex template_mutex_;
  char template_[kTemplateCapacity] = {};
};

}  // namespace kq_log
