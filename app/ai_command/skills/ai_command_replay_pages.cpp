#include "ai_command/skills/ai_command_replay_pages.h"

#include <QCoroTask>
#include <QDateTime>

#include "ai_command/skills/ai_command_skill_services.h"
#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_replay_command_result.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_replay_command_result.h"
#include "pages/home/app_home_logic.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"

namespace ai_command {
namespace {

template <typename Result>
ReplayPageAnswer answerOf(const Result& result) {
  return ReplayPageAnswer{result.ok, result.code, result.message, result.data};
}

// A play time (an instant) as the local date-time the pages take, to the millisecond.
QDateTime localPlayTime(core::PreciseTime time) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

QObject* registeredPage(ReplayPageKind kind) {
  if (kind == ReplayPageKind::cloud) return registeredService<pages::AppCloudPlayLogic>();
  return registeredService<pages::AppLocalPlayLogic>();
}

}  // namespace

AiCommandReplayPage::AiCommandReplayPage(ReplayPageKind kind, AiCommandDeviceMatch match)
    : kind_(kind), match_(std::move(match)), devices_(registeredService<widgets::AppDeviceLogic>()) {}

const char* AiCommandReplayPage::notReadyMessage() const {
  return kind_ == ReplayPageKind::cloud ? shell::trNoop("云回放模块尚未初始化，请先进入主界面后重试。")
                                        : shell::trNoop("本地回放模块尚未初始化，请先进入主界面后重试。");
}

QCoro::Task<bool> AiCommandReplayPage::open() {
  if (auto* home = registeredService<pages::AppHomeLogic>()) {
    auto switching = home->updateCurrPage(kind_ == ReplayPageKind::cloud ? pages::kCloudPlayTab : pages::kLocalPlayTab);
    co_await std::move(switching);
  }
  auto& clock = core::Clock::instance();
  const auto deadline = clock.monotonic() + kReplayPageWait;
  while (clock.monotonic() < deadline) {
    if ((page_ = registeredPage(kind_))) co_return true;
    co_await core::sleepFor(kReplayPagePoll);
  }
  page_ = registeredPage(kind_);
  co_return !page_.isNull();
}

std::optional<ReplayPageAnswer> AiCommandReplayPage::gone() const {
  const OrderedJson data = AiCommandDeviceMatcher::deviceResultData(match_);
  if (!page_ || registeredPage(kind_) != page_.data()) return ReplayPageAnswer{false, "app_not_ready", notReadyMessage(), data};
  auto* devices = registeredService<widgets::AppDeviceLogic>();
  if (!devices_ || devices != devices_.data()) return ReplayPageAnswer{false, "app_not_ready", kMainNotReady, data};
  if (AiCommandDeviceMatcher::stillListed(*devices, *match_.entry)) return std::nullopt;
  return ReplayPageAnswer{false, "device_not_found", shell::trNoop("未找到设备 ID: ") + match_.entry->ownDevice().id,
                          data};
}

template <typename Result>
QCoro::Task<ReplayPageAnswer> AiCommandReplayPage::settled(QCoro::Task<Result> call) {
  const Result result = co_await std::move(call);
  if (auto failed = gone()) co_return *failed;
  co_return answerOf(result);
}

pages::AppCloudPlayLogic& AiCommandReplayPage::cloudPage() const {
  return *static_cast<pages::AppCloudPlayLogic*>(page_.data());
}

pages::AppLocalPlayLogic& AiCommandReplayPage::localPage() const {
  return *static_cast<pages::AppLocalPlayLogic*>(page_.data());
}

QCoro::Task<ReplayPageAnswer> AiCommandReplayPage::play(std::shared_ptr<model::DeviceModel> target, core::PreciseTime at,
                                                        widgets::ReplayTimelineLoadPolicy policy) {
  if (auto failed = gone()) co_return *failed;
  if (kind_ == ReplayPageKind::cloud) {
    auto playing = settled(cloudPage().playDeviceCloudReplayAt(std::move(target), localPlayTime(at), policy));
    co_return co_await std::move(playing);
  }
  auto playing = settled(localPage().playDeviceLocalReplayAt(std::move(target), localPlayTime(at), policy));
  co_return co_await std::move(playing);
}

QCoro::Task<ReplayPageAnswer> AiCommandReplayPage::stop(std::shared_ptr<model::DeviceModel> target, bool unselect) {
  if (auto failed = gone()) co_return *failed;
  if (kind_ == ReplayPageKind::cloud) {
    auto stopping = settled(cloudPage().stopDeviceCloudReplay(std::move(target), unselect));
    co_return co_await std::move(stopping);
  }
  auto stopping = settled(localPage().stopDeviceLocalReplay(std::move(target), unselect));
  co_return co_await std::move(stopping);
}

QCoro::Task<ReplayPageAnswer> AiCommandReplayPage::applyAudio(std::shared_ptr<model::DeviceModel> target,
                                                              std::optional<bool> enabled,
                                                              std::optional<int> volumePercent) {
  if (auto failed = gone()) co_return *failed;
  if (kind_ == ReplayPageKind::cloud) {
    auto applying = settled(cloudPage().applyDeviceCloudReplayAudioForAi(std::move(target), enabled, volumePercent));
    co_return co_await std::move(applying);
  }
  auto applying = settled(localPage().applyDeviceLocalReplayAudioForAi(std::move(target), enabled, volumePercent));
  co_return co_await std::move(applying);
}

std::shared_ptr<model::DeviceModel> _resolveLocalReplayTargetDevice(const model::DeviceDesktop& entry,
                                                                    std::optional<int64_t> channel) {
  if (!entry.isNvr) return entry.ownDeviceModel();
  if (!channel || *channel < 0 || *channel >= int64_t(entry.nvrList.size())) return nullptr;
  return entry.nvrList[size_t(*channel)];
}

}  // namespace ai_command
