// The live page's covers: the page's side of LiveCoverCapture (the player's snapshot,
// the signed-in user's cover folder, and the list entries to redraw).
#include <set>

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/parts/live_covers.h"
#include "player_binding/app_player_desktop.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

namespace app_video_preview_covers {

widgets::AppDeviceLogic* runningDeviceList() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<widgets::AppDeviceLogic>() ? locator.tryFind<widgets::AppDeviceLogic>() : nullptr;
}

}  // namespace app_video_preview_covers

LiveCovers::LiveCovers(player_binding::AppPlayerDesktop& player) : player_(player) {}

LiveCovers::~LiveCovers() = default;

void LiveCovers::close() {
  closed_ = true;
  if (capture_) capture_->clear();
}

LiveCoverCapture& LiveCovers::capture() {
  if (capture_) return *capture_;
  LiveCoverCapture::Hooks hooks;
  hooks.snapshot = [this](int64_t clientPtr, int channel, std::string path) -> QCoro::Task<bool> {
    auto& player = player_;
    if (player.isInit() != true) co_return false;
    const auto reply = co_await player.snapshot(clientPtr, 0, channel, std::move(path), 1.0, false);
    co_return player_binding::isTrue(reply);
  };
  hooks.userCoverFolder = []() -> QCoro::Task<std::optional<std::string>> {
    auto* list = app_video_preview_covers::runningDeviceList();
    if (list == nullptr) co_return std::nullopt;
    std::string folder;
    try {
      folder = co_await list->_ensureCurrentUserCoverDirLive();
    } catch (const std::exception& error) {
      KQLog::file(std::string("初始化直播封面目录失败: err=") + error.what(), "livePLAY");
    }
    if (folder.empty()) co_return std::nullopt;
    co_return folder;
  };
  hooks.notify = [this](model::DeviceDesktop& entry, int channel, const std::string& file) {
    _notifyLiveCoverUpdated(entry, channel, file);
  };
  capture_ = std::make_unique<LiveCoverCapture>(std::move(hooks));
  return *capture_;
}

QCoro::Task<void> LiveCovers::updateLiveCover(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr,
                                              int channel, bool refresh, bool validateExtensionCover) {
  if (closed_ || !entry) co_return;
  // The device list's own entry shares the folder once it is known.
  if (auto* list = app_video_preview_covers::runningDeviceList()) {
    auto current = list->getDModelById(entry->ownDevice().id);
    if (current && current != entry && !entry->coverDirLive && current->coverDirLive)
      entry->coverDirLive = current->coverDirLive;
  }
  QCoro::Task<void> scheduled =
      capture().updateLiveCover(std::move(entry), clientPtr, channel, refresh, validateExtensionCover);
  co_await std::move(scheduled);
}

void LiveCovers::_notifyLiveCoverUpdated(model::DeviceDesktop& entry, int channel, const std::string& file) {
  std::vector<model::DeviceDesktop*> entries{&entry};
  if (auto* list = app_video_preview_covers::runningDeviceList()) {
    const std::string id = entry.ownDevice().id;
    if (auto current = list->getDModelById(id)) entries.push_back(current.get());
    for (const auto& shown : list->state().filteredDevices.value()) {
      if (shown && shown->ownDevice().id == id) entries.push_back(shown.get());
    }
  }
  std::set<model::DeviceDesktop*> done;
  for (auto* target : entries) {
    if (!done.insert(target).second) continue;
    if (!target->coverDirLive) target->coverDirLive = entry.coverDirLive;
    if (target->isNvr && channel >= 0 && channel < static_cast<int>(target->nvrList.size())) {
      if (const auto& model = target->nvrList[static_cast<size_t>(channel)]) {
        // The cover keeps its file name: observers are told even when it is the same.
        model->backgroundImage.update([&](std::optional<std::string>& image) { image = file; });
      }
    }
    target->liveCoverRefreshTick.set(target->liveCoverRefreshTick.value() + 1);
  }
}

}  // namespace pages
