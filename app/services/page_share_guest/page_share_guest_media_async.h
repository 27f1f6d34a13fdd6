// What the media session's parts share for the library's callbacks: a value one side
// completes on the UI thread and coroutines await, the hop onto the UI thread, and the
// error texts of a step.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "page_share/page_share_error.h"

namespace services {

// The log tag of the media session and its parts.
inline constexpr const char* kPageShareGuestMediaLogTag = "PageShareGuestMedia";

// Held by shared pointer; the awaiter holds it by plain pointer (GCC 12 destroys a
// temporary awaiter twice).
template <typename T>
struct PageShareGuestReply {
  std::optional<T> value;
  std::vector<std::coroutine_handle<>> waiters;

  void finish(T result) {
    if (value) return;
    value = std::move(result);
    for (std::coroutine_handle<> waiter : std::exchange(waiters, {})) waiter.resume();
  }
  struct Awaiter {
    PageShareGuestReply* reply;
    bool await_ready() const { return reply->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { reply->waiters.push_back(handle); }
    T await_resume() const { return *reply->value; }
  };
};

// Brings `work` onto the UI thread of `context`; dropped when the context is gone.
template <typename F>
void pageShareGuestOnUiThread(QObject* context, F work) {
  if (context == nullptr) return;
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

inline page_share::PageShareCheck pageShareGuestStateError(std::string message) {
  return page_share::PageShareCheck::failure(page_share::PageShareError::state(std::move(message)));
}
inline std::string pageShareGuestErrorText(const page_share::PageShareCheck& check) {
  return check.error ? check.error->message : std::string();
}
// The library's message, or what failed when it gave none.
inline std::string pageShareGuestLibraryMessage(const std::string& message, const char* step) {
  return message.empty() ? std::string(step) + " failed" : message;
}

}  // namespace services
