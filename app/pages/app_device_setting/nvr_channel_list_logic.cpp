#include "pages/app_device_setting/nvr_channel_list_logic.h"

#include <QWidget>

#include "basedeps/durations.h"
#include "core/coro.h"
#include "device/device_event_bus.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/add_nvr_channel_dialog.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {

using namespace app_device_setting;

NvrChannelListLogic::NvrChannelListLogic(AppDeviceSettingState& state, Actions actions)
    : state_(state), actions_(std::move(actions)) {}

NvrChannelListLogic::~NvrChannelListLogic() {
  // The page went with the dialog still open: the NVR stops adding as on a close.
  if (dialogOpen_) stopAdding(dialogNvr_);
}

std::shared_ptr<model::DeviceModel> NvrChannelListLogic::shownNvr() const {
  const auto desktop = state_.deviceModel.value();
  return desktop ? desktop->ownDeviceModel() : nullptr;
}

void NvrChannelListLogic::getCnlModelList() {
  std::vector<std::shared_ptr<model::DeviceModel>> channels;
  const auto nvr = shownNvr();
  const auto* held = nvr ? stores::DeviceManager::getInstance().deviceModels(nvr->id) : nullptr;
  if (held) {
    for (const auto& entry : *held) {
      auto channel = std::dynamic_pointer_cast<model::DeviceModel>(entry);
      if (channel && channel->connectState.value() != model::DeviceConnectState::none) channels.push_back(channel);
    }
  }
  state_.cnlModelList.assign(std::move(channels));
}

int64_t NvrChannelListLogic::cachedChannelCount() const {
  const auto nvr = shownNvr();
  const auto* held = nvr ? stores::DeviceManager::getInstance().deviceModels(nvr->id) : nullptr;
  return held ? static_cast<int64_t>(held->size()) : kUnknownChannelCount;
}

QCoro::Task<void> NvrChannelListLogic::goAddChild(QWidget* context) {
  const auto nvr = shownNvr();
  if (!nvr) co_return;
  if (nvr->connectState.value() != model::DeviceConnectState::connected) {
    settingToast(shell::trNoop("设备不在线,无法添加子设备"));
    co_return;
  }
  co_await showAddNvrChannelDialog(context);
}

QCoro::Task<void> NvrChannelListLogic::showAddNvrChannelDialog(QWidget* context) {
  auto self = core::guard(this);
  const auto nvr = shownNvr();
  QWidget* host = widgets::dialogHostOf(context);
  if (!nvr || !host || dialogOpen_) co_return;
  dialogOpen_ = true;
  dialogNvr_ = nvr;
  core::launch(autoAdd(), "NVR automatic adding");
  nvrListen();
  auto* dialog = new AddNvrChannelDialog(host, *this, state_.cnlModelList, nvr->maxChns.value());
  (void)co_await widgets::askDialog<bool>(dialog, context);
  CORE_GUARD_OR_RETURN(self);
  stopAdding(nvr);
}

QCoro::Task<void> NvrChannelListLogic::autoAdd() {
  auto self = core::guard(this);
  auto* devices = deviceProvider();
  const auto nvr = dialogNvr_;
  if (!devices || !nvr) co_return;
  timer.cancel();
  (void)co_await devices->nvrRelayAutoAdd(model::Json(true), nvr);  // unconfirmed: the repeat goes on
  CORE_GUARD_OR_RETURN(self);
  // A dialog closed meanwhile keeps no repeat.
  if (!dialogOpen_ || dialogNvr_ != nvr) co_return;
  timer.cancel();
  timer = core::Clock::instance().repeating(basedeps::clientDuration("nvrAutoAddRepeatMs"), this, [nvr] {
    if (auto* provider = deviceProvider()) core::launch(provider->nvrRelayAutoAdd(model::Json(true), nvr), "NVR automatic adding");
  });
}

void NvrChannelListLogic::nvrListen() {
  auto& bus = device::uiEventBus();
  QPointer<NvrChannelListLogic> guarded(this);
  _refreshSubscription1 = bus.subscribe<device::EventRefreshNvr>([guarded](const device::EventRefreshNvr&) {
    if (!guarded) return;
    core::launch([](QPointer<NvrChannelListLogic> logic) -> QCoro::Task<void> {
      if (logic->actions_.reload) co_await logic->actions_.reload();
      if (!logic) co_return;
      auto* devices = deviceProvider();
      if (const auto nvr = logic->shownNvr(); nvr && devices)
        core::launch(devices->getNVRListInfo(nvr), "NVR channel table");
    }(guarded), "NVR refresh");
  });
  _refreshSubscription2 = bus.subscribe<device::EventRefreshNvrChns>([guarded](const device::EventRefreshNvrChns&) {
    if (guarded && guarded->actions_.reload) core::launch(guarded->actions_.reload(), "NVR channel count");
  });
}

void NvrChannelListLogic::stopAdding(const std::shared_ptr<model::DeviceModel>& nvr) {
  dialogOpen_ = false;
  dialogNvr_.reset();
  timer.cancel();
  if (auto* devices = deviceProvider(); devices && nvr)
    core::launch(devices->nvrRelayAutoAdd(model::Json(false), nvr), "NVR automatic adding off");
  _refreshSubscription1.cancel();
  _refreshSubscription2.cancel();
}

QCoro::Task<void> NvrChannelListLogic::showNoFindDevice(QWidget* context) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return;
  (void)co_await widgets::askDialog<bool>(new NoFindDeviceSheet(host), context);
}

void NvrChannelListLogic::rename(const std::shared_ptr<model::DeviceModel>& channel) const {
  if (channel && actions_.rename) actions_.rename(channel);
}

void NvrChannelListLogic::remove(int64_t channel) const {
  if (actions_.remove) core::launch(actions_.remove(channel), "NVR channel deletion");
}

std::vector<ShownChannel> shownChannels(const std::vector<std::shared_ptr<model::DeviceModel>>& entries) {
  std::vector<ShownChannel> shown;
  for (const auto& entry : entries)
    if (entry)
      shown.push_back({entry.get(), static_cast<int>(entry->onLineStatus.value()),
                       entry->backgroundImage.value()});
  return shown;
}

}  // namespace pages
