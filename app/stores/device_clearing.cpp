// The DeviceManager operations that forget a device's or a user's values.
#include "stores/device_manager.h"
#include "stores/label_store.h"

namespace stores {

namespace {
// The advertisement start controls reset at sign-out (user id + "_" + name).
constexpr std::string_view kAdStartControls[] = {"ad_Start", "ad_Binner", "ad_Video"};
}  // namespace

bool DeviceManager::cleanAboutMessage(std::string_view did) {
  {
    // The inner block ends the group before the message hooks below are called.
    Batch group(*preferences_);
    (void)setDoNotDisturbDeadline(did, std::nullopt);
    (void)setAutoWakeUpFlag(did, std::nullopt);
    (void)deleteCloudValidDay(did);
  }
  hooks_.messages->clearMessageSummaries();
  hooks_.messages->cleanMessage(std::string(did));
  return true;
}

// The two per-user values can only be addressed with a signed-in user; without one they are
// skipped and the pet hook still runs.
bool DeviceManager::onDeviceDelete(std::string_view did) {
  if (const auto uid = preferences_->currentUserId()) {
    Batch group(*preferences_);
    (void)preferences_->remove(keys::deviceCardFeedType, *uid, did);
    (void)preferences_->remove(keys::eatingChartSelectPet, *uid, did);
  }
  return hooks_.pets->onFeederDeviceDelete(std::string(did));
}

void DeviceManager::clear() {
  // The list is already empty and its listeners told before any session is destroyed. The local
  // copy keeps the entries alive through the loop.
  const Entries former = takeAll();
  Batch group(*preferences_);
  for (const auto& entry : former) {
    if (!entry) continue;
    // The id is copied out first because the removals after destroySession() still need it.
    const std::string id = entry->id();
    (void)deleteCloudValidDay(id);
    entry->destroySession();
    (void)setValue(id, keys::cloudTry, std::nullopt);
    (void)preferences_->remove(keys::serverFirmware, id);
    (void)setValue(id, keys::supportAudio16k, std::nullopt);
  }
}

bool DeviceManager::deleteMqttInfo(std::string_view uid) {
  Batch group(*preferences_);
  bool ok = true;
  for (const auto& block : labelBlocks()) {
    LabelStore::of(block.block).forget();
    // The removal stands before && ok so that one failure does not stop the remaining blocks from
    // being removed.
    ok = preferences_->remove(block.key, uid) && ok;
  }
  // These controls are reset by storing 0, not by removing the key.
  for (const auto name : kAdStartControls) ok = preferences_->set(keys::mqttOriganControl, uid, name, 0) && ok;
  return group.commit() && ok;
}

}  // namespace stores
