/*
 * Passes the stores' requests about messages on to two places: the MessageManager singleton, which
 * is called directly, and the IMessageProvider found in the service locator, whose clean-up runs
 * as a coroutine. The device store reaches this object through the hook that
 * installMessageStoreHooks sets.
 */
#include "model/providers/messages/message_store_hooks.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_message_provider.h"
#include "model/providers/messages/message_manager.h"
#include "stores/device_manager.h"

namespace model {

void MessageStoreHooks::clearMessageSummaries() {
  MessageManager& manager = MessageManager::getInstance();
  manager.summaryList.clear();
  manager.summaryDeviceList.clear();
}

void MessageStoreHooks::cleanMessage(const std::string&) {
  // With no provider registered nothing happens. Otherwise the clean is launched and not awaited,
  // so the list may still hold messages when this returns.
  if (auto* messages = core::tryFind<IMessageProvider>()) core::launch(messages->cleanMessage(), "cleanMessage");
}

void MessageStoreHooks::cleanUser(const std::string& uid) { MessageManager::getInstance().clean(uid); }

void MessageStoreHooks::cleanTimeOutReadMessage(const std::string& uid) {
  MessageManager::getInstance().cleanTimeOutReadMessage(uid);
}

void installMessageStoreHooks() {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  // The present hooks are read first and written back whole, so that only the messages hook
  // changes.
  stores::StoreHooks hooks = devices.hooks();
  hooks.messages = std::make_shared<MessageStoreHooks>();
  devices.setHooks(std::move(hooks));
}

}  // namespace model
