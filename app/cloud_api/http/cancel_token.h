// Cancels the requests that carry it: they end with an error of type Cancel, which
// the API clients answer as status 0. UI thread only.
#pragma once

#include <functional>

#include "core/subscription.h"

namespace cloud_api::http {

class CancelToken {
 public:
  // Cancels every request carrying this token, now and later. Repeating is harmless.
  void cancel();
  bool isCancelled() const { return cancelled_; }

  // Called once at cancel (at once when already cancelled) unless the returned handle
  // went first.
  [[nodiscard]] core::Subscription subscribe(std::function<void()> callback);

 private:
  bool cancelled_ = false;
  core::Subscribers<> callbacks_;
};

}  // namespace cloud_api::http
