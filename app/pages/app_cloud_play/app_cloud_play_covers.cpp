// The cloud tab's covers: the snapshot of a started replay, and the picture of a
// message whose video starts.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <chrono>
#include <filesystem>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_cover_file.h"
#include "pages/app_cloud_play/cloud_message_cover.h"
#include "pages/app_cloud_play/cloud_message_detail.h"
#include "player_binding/app_player_desktop.h"

namespace pages {
namespace app_cloud_play_covers {

constexpr std::chrono::seconds kSnapshotDelay{1};

// A copy beside the cover put in its place, so that a failed copy keeps the old cover.
bool copyIntoCover(const QString& source, const QString& cover) {
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(cover).canonicalFilePath()) return true;
  if (!QDir().mkpath(QFileInfo(cover).absolutePath())) return false;
  const QString part = cover + QStringLiteral(".copy");
  QFile::remove(part);
  if (!QFile::copy(source, part)) return false;
  std::error_code error;
  std::filesystem::rename(part.toStdString(), cover.toStdString(), error);
  if (error) QFile::remove(part);
  return !error;
}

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

QCoro::Task<void> AppCloudPlayLogic::_updateCloudCoverFromMessage(std::shared_ptr<model::DeviceDesktop> desktop,
                                                                 std::shared_ptr<model::MessageModel> message,
                                                                 int channel) {
  auto self = core::guard(this);
  if (!desktop || !message) co_return;
  const auto cover = cloud_play::cloudCoverFileOf(*desktop, channel);
  if (!cover || !cloud_play::messageHasImageSource(*message)) co_return;
  const std::string key = message->key;
  if (const auto local = message->imageFile.value(); local && QFileInfo(QString::fromStdString(*local)).isFile()) {
    if (!copyIntoCover(QString::fromStdString(*local), *cover)) {
      KQLog::file("消息云回放封面更新失败: " + key + ", err=copy " + *local, "cloudPLAY");
      co_return;
    }
  } else {
    auto resolving = cloud_play::resolveMessageCoverUrl(message, channel);
    const std::optional<std::string> first = co_await std::move(resolving);
    CORE_GUARD_OR_RETURN(self);
    if (!first || first->empty()) co_return;
    auto fetching = cloud_play::downloadMessageCoverFile(*first, *cover);
    bool written = co_await std::move(fetching);
    CORE_GUARD_OR_RETURN(self);
    if (!written && message->isUniteFile) {
      auto asking = cloud_play::requestMessageUniteCoverUrl(message, channel);
      const std::optional<std::string> unite = co_await std::move(asking);
      CORE_GUARD_OR_RETURN(self);
      if (unite && *unite != *first) {
        auto again = cloud_play::downloadMessageCoverFile(*unite, *cover);
        written = co_await std::move(again);
        CORE_GUARD_OR_RETURN(self);
      }
    }
    if (!written) co_return;
  }
  const QFileInfo written(*cover);
  if (!written.isFile() || written.size() <= 0) co_return;
  desktop->liveCoverRefreshTick.set(desktop->liveCoverRefreshTick.value() + 1);
}

int AppCloudPlayLogic::_cloudCoverChannelForPlaybackUrls(const model::DeviceDesktop& desktop,
                                                         const std::vector<std::string>& urls) {
  return cloud_play::cloudCoverChannelForPlaybackUrls(desktop.isNvr, urls);
}

}  // namespace pages
