// Cancels the requests that carry it: they end with an error of type Cancel, which
// the API clients answer as status 0. UI thread only.
#pragma once

#include <functional>
#include <map>

namespace cloud_api::http {

class CancelToken {
 public:
  // Cancels every request carrying this token, now and later. Repeating is harmless.
  void cancel();
  bool isCancelled() const { return cancelled_; }

  // Called once at cancel (at once when already cancelled); returns an id for unsubscribe.
  int subscribe(std::function<void()> callback);
  void unsubscribe(int id);

 private:
  bool cancelled_ = false;
  int nextId_ = 1;
  std::map<int, std::function<void()>> callbacks_;
};

}  // namespace cloud_api::http
