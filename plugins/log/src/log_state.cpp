/*
 * Holds the settings the logging functions share: the callback and the template are copied whole
 * under separate mutexes, while the P2P file pointer is set once, atomically.
 */
#include "log_state.h"

#include <cstring>

namespace kq_log {

LogState& LogState::Instance() {
  static LogState state;
  return state;
}

FileCallback LogState::file_callback() const {
  std::lock_guard lock(callback_mutex_);
  return callback_;
}

void LogState::set_file_callback(FileCallback callback) {
  std::lock_guard lock(callback_mutex_);
  callback_ = callback;
}

bool LogState::publish_p2p_file(std::FILE* file) {
  std::FILE* expected = nullptr;
  // The exchange succeeds only while the pointer is null, so of two racing openers one gets false.
  return p2p_file_.compare_exchange_strong(expected, file, std::memory_order_acq_rel);
}

void LogState::copy_template(char* out) const {
  std::lock_guard lock(template_mutex_);
  std::memcpy(out, template_, kTemplateCapacity);
}

void LogState::set_template(const char* text) {
  std::lock_guard lock(template_mutex_);
  const size_t length = strnlen(text, kTemplateCapacity - 1);
  std::memcpy(template_, text, length);
  template_[length] = '\0';
}

}  // namespace kq_log
