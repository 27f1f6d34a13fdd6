// The account's device list asked for as soon as a sign-in succeeded, while the home page
// is still being built: the first fetch of the same user within a short while takes this
// answer instead of asking the cloud again. The request is the one the fetch would send
// (a fresh list); the answer is taken once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cloud_api/app_web_api/app_web_api.h"
#include "platform/shared_reply.h"

namespace model {

class EarlyDeviceList {
 public:
  using Answer = platform::SharedReply<cloud_api::HttpAnswer>;
  // How long an early answer waits for its fetch.
  static constexpr std::chrono::milliseconds kKept{10'000};

  // Sends the request for this user (a request already on its way for them is kept).
  void ask(int64_t userId, const std::string& authKey);
  // The early answer for this user when one was asked for within kKept (taken: a second
  // call answers none); none otherwise, and any other user's answer is dropped.
  std::shared_ptr<Answer> take(int64_t userId);

 private:
  struct Asked {
    int64_t userId = 0;
    std::chrono::milliseconds at{0};
    std::shared_ptr<Answer> answer;
  };
  std::optional<Asked> asked_;
};

}  // namespace model
