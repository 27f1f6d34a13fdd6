// The cloud tab's covers: the snapshot of a started replay, and the hooks of the
// message pictures.
#include <QDir>
#include <QFileInfo>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_cover_file.h"
#include "player_binding/app_player_desktop.h"

namespace pages {
namespace app_cloud_play_covers {

constexpr std::chrono::seconds kSnapshotDelay{1};
constexpr int kCloudMode = 2;

}  // namespace app_cloud_play_covers

using namespace app_cloud_play_covers;

void AppCloudPlayLogic::updateCloudCover(std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle,
                                         int64_t channel) {
  if (!desktop || channel < 0 || channel > INT32_MAX) return;
  const auto cover = cloud_play::cloudCoverFileOf(*desktop, static_cast<int>(channel));
  if (!cover) return;
  if (!QDir().mkpath(QFileInfo(*cover).absolutePath())) {
    KQLog::file("更新云回放封面失败: " + cover->toStdString(), "cloudPLAY");
    return;
  }
  std::erase_if(coverDelays_, [](const core::TimerHandle& delay) { return !delay.isActive(); });
  const QString path = *cover;
  coverDelays_.push_back(core::Clock::instance().singleShot(kSnapshotDelay, this, [this, desktop, handle, channel, path] {
    core::launch(
        [](AppCloudPlayLogic* controller, std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle,
           int64_t channel, QString path) -> QCoro::Task<void> {
          auto self = core::guard(controller);
          auto taking = controller->player_.snapshot(handle, kCloudMode, channel, path.toStdString(), 1.0);
          const player_binding::PlayerReply reply = co_await std::move(taking);
          CORE_GUARD_OR_RETURN(self);
          if (!player_binding::isTrue(reply)) {
            KQLog::file("更新云回放封面失败: " + path.toStdString(), "cloudPLAY");
            co_return;
          }
          KQLog::file("更新云回放封面成功: " + path.toStdString(), "cloudPLAY");
          desktop->liveCoverRefreshTick.set(desktop->liveCoverRefreshTick.value() + 1);
        }(this, desktop, handle, channel, path),
        "cloud replay cover");
  }));
}

QCoro::Task<void> AppCloudPlayLogic::_updateCloudCoverFromMessage(std::shared_ptr<model::DeviceDesktop>,
                                                                 std::shared_ptr<model::MessageModel>, int) {
  co_return;
}

int AppCloudPlayLogic::_cloudCoverChannelForPlaybackUrls(const model::DeviceDesktop& desktop,
                                                         const std::vector<std::string>& urls) {
  return cloud_play::cloudCoverChannelForPlaybackUrls(desktop.isNvr, urls);
}

}  // namespace pages
