// What the local stores and the account provider ask of the message store: the day
// summaries emptied when a device's message data goes, the provider's list cleaned,
// the user's marks cleared at sign-out and pruned at sign-in. Installed with
// installMessageStoreHooks at start-up.
#pragma once

#include <string>

#include "stores/store_hooks.h"

namespace model {

class MessageStoreHooks final : public stores::IMessageStoreHooks {
 public:
  void clearMessageSummaries() override;
  void cleanMessage(const std::string& deviceId) override;
  void cleanUser(const std::string& uid) override;
  void cleanTimeOutReadMessage(const std::string& uid) override;
};

// Puts MessageStoreHooks into the device store, keeping its other hooks.
void installMessageStoreHooks();

}  // namespace model
