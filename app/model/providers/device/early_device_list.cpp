/*
 * Holds one pending request: asking launches it in the background to fill a shared answer, and
 * taking hands that answer over whether or not the reply has arrived.
 */
#include "model/providers/device/early_device_list.h"

#include "core/clock.h"
#include "core/coro.h"

namespace model {

namespace early_device_list {

// Sharing ownership of the answer lets the request finish even after asked_ was replaced or taken.
QCoro::Task<void> request(std::shared_ptr<EarlyDeviceList::Answer> answer, int64_t userId, std::string authKey) {
  auto sending = cloud_api::AppWebApi::getInstance()->requestDevice(userId, std::move(authKey), false);
  answer->set(co_await std::move(sending));
}

}  // namespace early_device_list

void EarlyDeviceList::ask(int64_t userId, const std::string& authKey) {
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  // An answer that is already there is not kept: asking again sends a new request.
  if (asked_ && asked_->userId == userId && !asked_->answer->ready() && now - asked_->at < kKept) return;
  asked_ = Asked{userId, now, std::make_shared<Answer>()};
  core::launch(early_device_list::request(asked_->answer, userId, authKey), "device list asked early");
}

std::shared_ptr<EarlyDeviceList::Answer> EarlyDeviceList::take(int64_t userId) {
  const std::optional<Asked> asked = std::exchange(asked_, std::nullopt);
  if (!asked || asked->userId != userId || core::Clock::instance().monotonic() - asked->at >= kKept) return nullptr;
  return asked->answer;
}

}  // namespace model
