// Loading the account's devices into the controller's lists, rebuilding the desktop
// entries, connecting dropped devices in batches and the NVRs, choosing the selected
// device, and the failure path of a list that cannot be loaded.
#include <QDir>
#include <QString>
#include <nlohmann/json.hpp>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/navigator.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "shell/startup/cross_platform_paths.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/ui_language_change.h"
#include "shell/utils/app_local_utils.h"
#include "stores/device_manager.h"
#include "stores/key_parts.h"
#include "translations/app_translation_service.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/device_list/device_list_hooks.h"

namespace widgets {
namespace device_list_loading {

using model::DeviceConnectState;
using model::DeviceOnLineState;

constexpr size_t kBatchSize = 4;
constexpr std::chrono::seconds kStandInLimit{8};
constexpr std::chrono::seconds kExitDelay{2};

bool isNvrModel(const model::DeviceModel& device) { return device.data && device.data->type() == "NVR"; }

bool isConnectingOrConnected(DeviceConnectState state) {
  return state == DeviceConnectState::connecting || state == DeviceConnectState::logging ||
         state == DeviceConnectState::connected;
}

// Completes with true when the task ended within `limit`, false when the clock ran
// out first (the task then runs on by itself). An error of the task is passed on.
QCoro::Task<bool> finishesWithin(QCoro::Task<void> task, std::chrono::milliseconds limit) {
  struct Race {
    bool ended = false;
    std::exception_ptr error;
  };
  auto race = std::make_shared<Race>();
  auto runner = [](QCoro::Task<void> inner, std::shared_ptr<Race> r) -> QCoro::Task<void> {
    try {
      co_await inner;
    } catch (...) {
      r->error = std::current_exception();
    }
    r->ended = true;
  };
  auto run = runner(std::move(task), race);
  constexpr std::chrono::milliseconds kStep{100};
  for (std::chrono::milliseconds waited{0}; !race->ended && waited < limit; waited += kStep)
    co_await core::sleepFor(kStep);
  if (race->error) std::rethrow_exception(race->error);
  co_return race->ended;
}

}  // namespace device_list_loading

bool AppDeviceLogic::_shouldReconnectP2p(const model::DeviceModel& model) {
  using model::DeviceConnectState;
  if (model.onLineStatus.value() != model::DeviceOnLineState::online || model.isUnknownSimCard.value()) return false;
  switch (model.connectState.value()) {
    case DeviceConnectState::timeout:
    case DeviceConnectState::disconnect:
    case DeviceConnectState::offline:
    case DeviceConnectState::none:
      return true;
    default:
      return false;
  }
}

std::optional<int> AppDeviceLogic::_parseNvrChannel(const std::string& channelId) {
  const auto at = channelId.find('_');
  if (at == std::string::npos) {
    KQLog::file("NVR通道ID格式异常: " + channelId, "device");
    return std::nullopt;
  }
  const auto rest = channelId.substr(at + 1);
  const auto second = rest.substr(0, rest.find('_'));
  bool ok = false;
  const int channel = QString::fromStdString(second).toInt(&ok, 10);
  if (!ok || channel < 0) {
    KQLog::file("NVR通道号异常: " + channelId, "device");
    return std::nullopt;
  }
  return channel;
}

QCoro::Task<std::string> AppDeviceLogic::_ensureCurrentUserCoverDirLive() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) throw std::runtime_error("no signed-in user");
  const std::string userId = std::to_string(user->id);
  if (!stores::isValidKeyPart(userId)) throw std::runtime_error("user id is not a valid folder name");
  if (d_->currentUserCoverDirLive && d_->currentUserCoverDirLiveUserId == userId) {
    co_return std::string(*d_->currentUserCoverDirLive);
  }
  const QString folder = QDir(shell::CrossPlatformPaths::getAppDataPath())
                             .filePath(QString::fromStdString(userId) + QStringLiteral("/cacheCover"));
  std::string path = QDir::cleanPath(folder).toStdString();
  d_->currentUserCoverDirLive = path;
  d_->currentUserCoverDirLiveUserId = userId;
  co_return path;
}

AppDeviceLogic::DesktopPtr AppDeviceLogic::_buildDesktopDevice(const ModelPtr& device, const ChannelModelMap& channels,
                                                               const std::string& coverDir,
                                                               const std::map<std::string, DesktopPtr>& previous) {
  const auto found = previous.find(device->id);
  const DesktopPtr old = found == previous.end() ? nullptr : found->second;
  auto entry = std::make_shared<model::DeviceDesktop>(device);
  if (old) entry->takeTasksFrom(*old);
  entry->coverDirLive = old ? old->coverDirLive : std::optional<std::string>(coverDir);
  entry->liveCoverRefreshTick.set(old ? old->liveCoverRefreshTick.value() : 0);
  if (!device_list_loading::isNvrModel(*device)) return entry;

  const bool folded = old ? old->ownDevice().isNvrRelayFold.value() : true;
  device->isNvrRelayFold.set(folded);
  entry->isExpandedNvr.set(!folded);
  entry->isNvr = true;
  if (old) {
    entry->livePlayMaskNvr.setValue(old->livePlayMaskNvr.value());
    entry->livePlayResolutionMaskNvr.setValue(old->livePlayResolutionMaskNvr.value());
    entry->liveNvrPlayAll.set(old->liveNvrPlayAll.value());
    entry->deviceLiveSelectedNvrChannel.set(old->deviceLiveSelectedNvrChannel.value());
    // The management page's selected channel too, or its row would fall back to the NVR.
    entry->deviceManageSelectedNvrChannel.set(old->deviceManageSelectedNvrChannel.value());
  }
  const auto held = channels.find(device->id);
  if (held == channels.end()) return entry;
  _fillNvrChannelSlots(*entry, held->second);
  for (const ModelPtr& channel : held->second) {
    if (!channel || channel->connectState.value() == model::DeviceConnectState::none) continue;
    core::launch(_refreshNvrChannelNetworkModeIfNeeded(channel), "refreshNvrChannelNetworkMode");
  }
  return entry;
}

void AppDeviceLogic::_fillNvrChannelSlots(model::DeviceDesktop& entry, const ModelList& channels) {
  for (const ModelPtr& channel : channels) {
    if (!channel || channel->connectState.value() == model::DeviceConnectState::none) continue;
    const auto index = _parseNvrChannel(channel->nvrId);
    if (index && static_cast<size_t>(*index) < entry.nvrList.size()) {
      entry.nvrList[static_cast<size_t>(*index)] = channel;
    } else if (index) {
      KQLog::file("NVR通道号超出范围: " + channel->nvrId + ", channel=" + std::to_string(*index) +
                      ", max=" + std::to_string(entry.nvrList.size() - 1),
                  "device");
    }
  }
}

std::map<std::string, AppDeviceLogic::DesktopPtr> AppDeviceLogic::_snapshotDesktopDevices() const {
  std::map<std::string, DesktopPtr> snapshot;
  for (const auto& entry : state().desktopDevices.value()) snapshot.emplace(entry->ownDevice().id, entry);
  return snapshot;
}

AppDeviceLogic::ChannelModelMap AppDeviceLogic::channelModelMap() const {
  ChannelModelMap map;
  auto& manager = stores::DeviceManager::getInstance();
  for (const auto& device : state().devices.value()) {
    const auto* held = manager.deviceModels(device->id);
    if (!held) continue;
    ModelList channels;
    for (const auto& channel : *held) {
      if (auto model = std::dynamic_pointer_cast<model::DeviceModel>(channel)) channels.push_back(std::move(model));
    }
    map.emplace(device->id, std::move(channels));
  }
  return map;
}

void AppDeviceLogic::rebuildDesktopDevices(const std::string& coverDir) {
  const ChannelModelMap channels = channelModelMap();
  const auto previous = _snapshotDesktopDevices();
  std::vector<DesktopPtr> entries;
  for (const auto& device : state().devices.value())
    entries.push_back(_buildDesktopDevice(device, channels, coverDir, previous));
  state().desktopDevices.assign(std::move(entries));
}

void AppDeviceLogic::_syncFilteredDevicesAfterDeviceSourceChanged() {
  updateFilteredDevices();
  state().filteredDevices.refresh();
}

QCoro::Task<void> AppDeviceLogic::loadDevices(bool fresh) {
  auto self = core::guard(this);
  d_->loadingDeviceList = true;
  state().isLoading.set(true);
  std::exception_ptr failure;
  try {
    co_await loadDeviceSteps(fresh);
  } catch (const std::exception& error) {
    failure = std::current_exception();
    qWarning().noquote() << QString::fromStdString("加载设备列表出错: " + std::string(error.what()));
  }
  CORE_GUARD_OR_RETURN(self);
  std::exception_ptr pathFailure;
  if (failure) {
    try {
      co_await loadFailurePath();
    } catch (...) {
      pathFailure = std::current_exception();
    }
    CORE_GUARD_OR_RETURN(self);
  }
  d_->loadingDeviceList = false;
  state().isLoading.set(false);
  core::launch(checkTurkishLimit(state().devices.value()), "checkTurkishLimit");
  if (pathFailure) std::rethrow_exception(pathFailure);
}

QCoro::Task<void> AppDeviceLogic::loadDeviceSteps(bool fresh) {
  auto self = core::guard(this);
  auto& provider = core::Locator::global().find<model::IDeviceProvider>();
  const bool apListStored = co_await provider.checkApLocalDevceHas();
  CORE_GUARD_OR_RETURN(self);
  const bool useCache = !apListStored && !fresh;
  const std::string coverDir = co_await _ensureCurrentUserCoverDirLive();
  CORE_GUARD_OR_RETURN(self);
  const ModelList list = co_await provider.loadDevices(useCache, shell::AppLocalUtils::getSupportAPCDevice(), true);
  CORE_GUARD_OR_RETURN(self);
  state().devices.assign(list);
  rebuildDesktopDevices(coverDir);
  _syncFilteredDevicesAfterDeviceSourceChanged();
  state().isLoading.set(false);

  ModelList reconnect;
  for (const auto& device : list) {
    if (!device_list_loading::isNvrModel(*device) && _shouldReconnectP2p(*device)) reconnect.push_back(device);
  }
  auto batches = _connectP2pDevicesInBatches(std::move(reconnect));
  auto status = provider.refreshDeviceState();
  co_await status;
  CORE_GUARD_OR_RETURN(self);
  co_await batches;
  CORE_GUARD_OR_RETURN(self);

  core::launch(_ensureInitialNvrConnections(list), "ensureInitialNvrConnections");
  _syncFilteredDevicesAfterDeviceSourceChanged();

  auto& s = state();
  if (list.empty()) {
    s.deviceModel.set(nullptr);
    co_return;
  }
  const ModelPtr first = list.front();
  if (s.deviceModel.value() && s.deviceModel.value()->id != first->id) s.deviceModel.set(nullptr);
  const bool online = getDeviceStatusText(first->onLineStatus.value(), first->connectState.value()) ==
                      shell::AppTranslationService::translate("在线");
  if (first->isLocalDevice.value().value_or(false)) core::launch(connectDevice(first), "connectDevice");
  if ((first->isAutoWakeUp.value().value_or(false) || online) &&
      first->onLineStatus.value() != model::DeviceOnLineState::poweroff && !first->isUnknownSimCard.value()) {
    s.deviceModel.set(first);
  }
}

QCoro::Task<void> AppDeviceLogic::loadFailurePath() {
  auto self = core::guard(this);
  if (auto& show = DeviceListHooks::instance().showLoadFailureDialog) {
    auto dialog = show(LoadFailureTexts());
    co_await std::move(dialog);
    CORE_GUARD_OR_RETURN(self);
  }
  auto& services = shell::StartupServices::instance();
  if (services.pageShareSession) {
    auto stop =
        services.pageShareSession->stopAllForLifecycle("设备列表异常退出前", shell::PageShareStopReason::logout);
    auto bounded = device_list_loading::finishesWithin(std::move(stop), device_list_loading::kStandInLimit);
    co_await std::move(bounded);
  }
  if (services.liveExtension) {
    try {
      auto bounded = device_list_loading::finishesWithin(services.liveExtension->closeAllExtensionWindows(),
                                                         device_list_loading::kStandInLimit);
      const bool ended = co_await std::move(bounded);
      if (!ended) KQLog::warn("设备列表异常退出前关闭直播扩展窗口失败: timed out after 8 s");
    } catch (const std::exception& error) {
      KQLog::warn(std::string("设备列表异常退出前关闭直播扩展窗口失败: ") + error.what());
    }
  }
  if (auto* users = core::tryFind<model::IUserProvider>()) core::launch(users->signOut(), "signOut");
  core::Clock::instance().singleShot(device_list_loading::kExitDelay, nullptr, [] { shell::endProcess(0); });
}

QCoro::Task<void> AppDeviceLogic::connectDevice(ModelPtr model) {
  if (!model || device_list_loading::isConnectingOrConnected(model->connectState.value())) co_return;
  auto& provider = core::Locator::global().find<model::IDeviceProvider>();
  co_await provider.connectDevice(model, true);
}

QCoro::Task<void> AppDeviceLogic::connectApDevice(ModelPtr model) {
  auto* navigator = core::Navigator::root();
  if (!model || !navigator || navigator->currentRoute() != QStringLiteral("/home")) co_return;
  auto& provider = core::Locator::global().find<model::IDeviceProvider>();
  co_await provider.connectApDevice(model);
}

QCoro::Task<void> AppDeviceLogic::_connectP2pDevicesInBatches(ModelList devices) {
  auto self = core::guard(this);
  for (size_t start = 0; start < devices.size(); start += device_list_loading::kBatchSize) {
    const size_t end = std::min(devices.size(), start + device_list_loading::kBatchSize);
    std::vector<QCoro::Task<void>> batch;
    for (size_t i = start; i < end; ++i) batch.push_back(connectDevice(devices[i]));
    for (size_t i = start; i < end; ++i) {
      try {
        co_await batch[i - start];
      } catch (const std::exception& error) {
        KQLog::file("首页自动连接设备失败: " + devices[i]->id + ", error=" + error.what(), "device");
      }
    }
    CORE_GUARD_OR_RETURN(self);
  }
}

QCoro::Task<void> AppDeviceLogic::_ensureInitialNvrConnections(ModelList devices) {
  std::vector<QCoro::Task<void>> connects;
  for (const auto& device : devices) {
    if (!device_list_loading::isNvrModel(*device)) continue;
    if (device_list_loading::isConnectingOrConnected(device->connectState.value())) continue;
    if (device->onLineStatus.value() == model::DeviceOnLineState::poweroff || device->isUnknownSimCard.value())
      continue;
    connects.push_back(connectDevice(device));
  }
  for (auto& connect : connects) co_await connect;
}

QCoro::Task<std::optional<bool>> AppDeviceLogic::isSupportTurkish(ModelList devices) {
  if (devices.empty()) co_return std::nullopt;
  auto& manager = stores::DeviceManager::getInstance();
  if (manager.getUserSelectedCountryCode() != "792") co_return true;
  std::vector<std::string> ids;
  for (const auto& device : devices) ids.push_back(device->id);
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return std::nullopt;
  auto api = cloud_api::AppWebApi::getInstance();
  auto query = api->queryTurkishLimitStatus(user->id, user->authKey, std::move(ids));
  const cloud_api::HttpAnswer answer = co_await std::move(query);
  KQLog::file("queryTurkishLimitStatus code:" + std::to_string(answer.statusCode) +
                  " data:" + answer.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
              "API");
  if (answer.statusCode != 200 || !answer.data.is_object()) co_return std::nullopt;
  const auto code = answer.data.find("code");
  const auto data = answer.data.find("data");
  if (code == answer.data.end() || *code != 200 || data == answer.data.end() || !data->is_object())
    co_return std::nullopt;
  const auto result = data->find("result");
  if (result == data->end() || !result->is_boolean()) co_return std::nullopt;
  co_return result->get<bool>();
}

QCoro::Task<void> AppDeviceLogic::checkTurkishLimit(ModelList devices) {
  auto self = core::guard(this);
  const std::optional<bool> answer = co_await isSupportTurkish(std::move(devices));
  CORE_GUARD_OR_RETURN(self);
  state().isSupportTurkish = answer;
  if (answer != false) co_return;
  // The locale as chosen: Turkish may be shown in English while its table is missing.
  const auto locale = shell::AppTranslationService::requestedLocale();
  if (!locale || locale->language != "tr") co_return;
  if (!shell::applyUiLanguage({"en", shell::UiLocale{"en", "", ""}})) KQLog::error("土耳其语受限, 切换英语失败");
}

}  // namespace widgets
