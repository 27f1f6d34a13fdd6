/*
 * Sets up a live page controller on fakes and feeds it NVRs, texture events and saved positions.
 * The constructor hands the recorder and the scripted dialog to the controller and keeps both as
 * shared members, so a test sets their answers before it acts and reads their records afterwards.
 * NVRs go into the process-wide device manager, not into the struct. Texture events name their
 * device by its client handle alone, so the handle given when listing must be the one given to
 * show().
 */
#include "drop_selection_world.h"

#include <gtest/gtest.h>

#include "await_task.h"
#include "device/camera_device/camera_device.h"
#include "engine/encodable_value.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::live_logic_test {

QCoro::Task<bool> RecordingExtensions::routePreview(LiveExtensionPreviewRequest request) {
  routed.push_back(std::move(request));
  co_return routeAnswer;
}

// Pushes false so that activeTextureOnly stays in step with revealed, index by index, whichever
// reveal method was called.
QCoro::Task<bool> RecordingExtensions::revealStream(std::string deviceId, std::optional<int> channel) {
  revealed.emplace_back(std::move(deviceId), channel);
  activeTextureOnly.push_back(false);
  co_return revealAnswer;
}

QCoro::Task<bool> RecordingExtensions::revealSelectedStream(std::string deviceId, std::optional<int> channel,
                                                            bool matchChannel, bool activeOnly) {
  // A channel that is not to be matched is recorded as nullopt, so a test sees "any channel"
  // whatever number came along.
  revealed.emplace_back(std::move(deviceId), matchChannel ? channel : std::nullopt);
  activeTextureOnly.push_back(activeOnly);
  co_return revealAnswer;
}

QCoro::Task<LiveSavedPositionConflictResult> ScriptedConflictDialog::show() {
  ++shown;
  LiveSavedPositionConflictResult answer;
  // Answers are used up in order; once the script is empty, a default-constructed result is given,
  // and the call still counts in shown.
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  co_return answer;
}

DropSelectionWorld::DropSelectionWorld(player_binding::AppPlayerDesktop* player) {
  LivePageServices services;
  services.player = player;
  services.settingsBox = world.settings.get();
  services.extensions = extensions;
  world.controller = std::make_unique<AppVideoPreviewLogic>(services);
  // A plain pointer for short access; world owns the controller.
  controller = world.controller.get();
  controller->drops().savedPositionConflictDialog = dialog;
}

void DropSelectionWorld::listNvr(const std::string& id, int64_t clientPtr, int channelCount) {
  listNvrWithChannels(id, clientPtr, channelCount);
}

namespace {

std::shared_ptr<model::DeviceInfo> addNvrEntry(const std::string& id, int64_t clientPtr) {
  stores::NewDeviceEntry entry;
  entry.id = id;
  entry.password = "pw";
  entry.name = id;
  entry.type = "NVR";
  entry.model = "N1";
  entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000100000);
  auto added = std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
  // A handle of 0 leaves the new device's session untouched, which is how a test lists an NVR
  // without one.
  if (added && clientPtr > 0) added->device()->setClientPtr(clientPtr);
  return added;
}

}  // namespace

void listNvrWithChannels(const std::string& id, int64_t clientPtr, int channelCount) {
  auto& store = stores::DeviceManager::getInstance();
  // A failed ASSERT leaves this helper only; the calling test runs on.
  ASSERT_TRUE(addNvrEntry(id, clientPtr));
  stores::DeviceList::ChannelModels channels;
  for (int channel = 0; channel < channelCount; ++channel) {
    // Model ids join the NVR id and the channel: "NVR1" with two channels gives "NVR1_0" and
    // "NVR1_1".
    auto model = std::make_shared<model::DeviceModel>(id + "_" + std::to_string(channel), nullptr);
    model->nvrId = model->id;
    model->onLineStatus.set(model::DeviceOnLineState::online);
    model->connectState.set(model::DeviceConnectState::connected);
    channels.push_back(model);
  }
  store.addDeviceModelMap(id, channels);
}

void listNvrWithStoredChannels(const std::string& id, int64_t clientPtr,
                               const std::vector<nlohmann::ordered_json>& records) {
  auto& store = stores::DeviceManager::getInstance();
  auto added = addNvrEntry(id, clientPtr);
  ASSERT_TRUE(added);
  ASSERT_TRUE(store.saveOrderedNvrListInfoList(id, records));
  stores::DeviceList::ChannelModels channels;
  for (const auto& record : store.getNvrListInfoList(id)) {
    auto channel = model::DeviceModel::nvrChnListFromJson(record);
    ASSERT_TRUE(channel) << record.dump();
    channel->data = added;
    channels.push_back(channel);
  }
  // Catches records that the store dropped or merged on the way through.
  ASSERT_EQ(channels.size(), records.size());
  store.addDeviceModelMap(id, channels);
}

void DropSelectionWorld::show(int64_t clientPtr, int texture, int position, int channel) {
  // The listener reads a flat list by place, so the order must stay handle, event name, texture,
  // position, channel. The casts make the three ints 64-bit values, like the handle.
  engine::EncodableList items{engine::EncodableValue(clientPtr), engine::EncodableValue("LivePlayOK"),
                              engine::EncodableValue(int64_t{texture}), engine::EncodableValue(int64_t{position}),
                              engine::EncodableValue(int64_t{channel})};
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller->_onCommandListener(engine::EncodableValue(items))));
}

void DropSelectionWorld::save(const std::string& deviceId, std::vector<int32_t> positions) {
  ASSERT_TRUE(PackedInt32Dynamic(std::move(positions)).save(*world.settings, savedLivePositionKey(kUserId, deviceId)));
}

int DropSelectionWorld::position0Of(const std::string& deviceId) {
  const auto found = controller->state().previewPos.find(deviceId);
  // Without an entry for the device the answer is -1.
  return found == controller->state().previewPos.end() ? -1 : found->second.at(0);
}

}  // namespace pages::live_logic_test
