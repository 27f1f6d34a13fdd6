#include "cloud_api/http/cancel_token.h"

#include <utility>

namespace cloud_api::http {

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& [id, callback] : callbacks) callback();
}

int CancelToken::subscribe(std::function<void()> callback) {
  if (cancelled_) {
    callback();
    return 0;
  }
  const int id = nextId_++;
  callbacks_.emplace(id, std::move(callback));
  return id;
}

void CancelToken::unsubscribe(int id) { callbacks_.erase(id); }

}  // namespace cloud_api::http
