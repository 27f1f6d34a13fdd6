/*
 * Raises a one-way flag before notifying the subscribers, so a callback that cancels again returns
 * at once.
 */
#include "cloud_api/http/cancel_token.h"

#include <utility>

namespace cloud_api::http {

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  callbacks_.notify();
}

core::Subscription CancelToken::subscribe(std::function<void()> callback) {
  if (cancelled_) {
    callback();
    return {};
  }
  return callbacks_.listen(std::move(callback));
}

}  // namespace cloud_api::http
