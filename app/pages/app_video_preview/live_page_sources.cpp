#include "pages/app_video_preview/live_page_sources.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_channel_count.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

widgets::DeviceVideoSyncService& LivePageSources::sync() {
  return core::Locator::global().find<widgets::DeviceVideoSyncService>();
}

std::optional<LiveCellStream> LivePageSources::streamOfTexture(int textureId) const {
  auto state = sync().getVideoControlState(widgets::kLivePlayType, textureId);
  if (!state) return std::nullopt;
  return LiveCellStream{state->did.value().toStdString(), state->channel.value()};
}

std::vector<int> LivePageSources::liveTexturesOf(const std::string& deviceId) const {
  const auto* list = sync().deviceIdToVideoMapLivePlay.find(deviceId);
  if (!list) return {};
  return std::vector<int>(list->begin(), list->end());
}

int LivePageSources::liveChannelCount(const std::string& deviceId) const {
  auto wrapper = services_.devices->getDModelById(deviceId);
  auto model = wrapper ? wrapper->device() : nullptr;
  return model ? normalLiveChannelCount(*model) : 1;
}

bool LivePageSources::extensionPlays(const std::string& deviceId) const {
  return services_.extensions->contexts().hasStreamOwner(deviceId);
}

const LiveExtensionWindowContext* LivePageSources::extensionContextFor(int position) const {
  return services_.extensions->contexts().contextForPosition(position);
}

QCoro::Task<bool> LivePageSources::routePreview(LiveExtensionPreviewRequest request) {
  return services_.extensions->routePreview(std::move(request));
}

std::optional<int64_t> LivePageSources::signedInUserId() const {
  auto user = platform::UserManager::getInstance().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

std::vector<SavedPositionDevice> LivePageSources::desktopDevices() const {
  std::vector<SavedPositionDevice> list;
  for (const auto& wrapper : services_.devices->desktopDevices()) {
    auto model = wrapper->device();
    if (model) list.push_back({model->id, wrapper->isNvr});
  }
  return list;
}

QCoro::Task<void> LivePageSources::hydrateNvrChannels(std::string deviceId) {
  if (auto nvr = services_.devices->getDModelById(deviceId)) {
    (void)pages::hydrateNvrChannels(*nvr, stores::DeviceManager::getInstance());
  }
  co_return;
}

bool LivePageSources::isNvrChannelUnavailable(const std::string& deviceId, int channel) const {
  auto nvr = services_.devices->getDModelById(deviceId);
  if (!nvr || !nvr->isNvr || channel < 0 || channel >= static_cast<int>(nvr->nvrList.size())) return false;
  const auto& model = nvr->nvrList[static_cast<size_t>(channel)];
  return model && nvrChannelAvailability(model.get(), &nvr->ownDevice()) == NvrChannelAvailability::unavailable;
}

void LivePageSources::holdSavedNvrChannel(const std::string& deviceId, int channel, int position) {
  auto nvr = services_.devices->getDModelById(deviceId);
  if (!nvr || !nvr->isNvr || channel < 0 || channel >= static_cast<int>(nvr->nvrList.size())) return;
  const NvrChannelAvailability availability =
      nvrChannelAvailability(nvr->nvrList[static_cast<size_t>(channel)].get(), &nvr->ownDevice());
  if (availability != NvrChannelAvailability::waitingForWake &&
      availability != NvrChannelAvailability::waitingForConnection) {
    return;
  }
  if (holdWaitingNvrChannel) holdWaitingNvrChannel(*nvr, channel, position, availability);
}

}  // namespace pages
