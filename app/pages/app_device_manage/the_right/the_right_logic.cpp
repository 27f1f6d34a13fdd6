/*
 * Turns a click in the device list into a selected, connected and loaded device. Selecting first
 * publishes the choice to the shared management state, then connects, wakes the channel, raises
 * the revision other controllers listen to, and reads the settings one after another. The waits
 * make several selections overlap, so the token taken at the start decides which of them may still
 * write the shared state. The smaller actions run without waiting and work on the entry or text
 * they are given.
 */
#include "pages/app_device_manage/the_right/the_right_logic.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/global_data.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::app_device_manage {
namespace the_right_logic {
namespace {

using namespace std::chrono_literals;
constexpr auto kCopyNoticeDuration = 2000ms;

// Both lookups may give null, and callers look the provider up again for each read instead of
// holding the pointer across a wait.
model::IDeviceSettingProvider* settings() { return core::tryFind<model::IDeviceSettingProvider>(); }
model::IDeviceProvider* devices() { return core::tryFind<model::IDeviceProvider>(); }

bool isConnected(const model::DeviceModel& model) {
  return model.connectState.value() == model::DeviceConnectState::connected;
}

}  // namespace
}  // namespace the_right_logic

using namespace the_right_logic;

// The state is kept as a plain reference and must outlive this controller; the device logic sits
// in a QPointer, which turns null when that object is destroyed, hence the checks before each use.
TheRightLogic::TheRightLogic(widgets::AppDeviceManageState& state, widgets::AppDeviceLogic& deviceLogic)
    : state_(state), deviceLogic_(&deviceLogic),
      searchController_(std::make_shared<widgets::DeviceSearchController>()) {}

TheRightLogic::~TheRightLogic() = default;

QCoro::Task<void> TheRightLogic::onDeviceSelected(Entry entry, int index, std::optional<int> subChannel,
                                                  ModelPtr subDevice) {
  // An empty entry leaves the token alone, so a load already running goes on.
  if (!entry) co_return;
  auto self = core::guard(this);
  // Raised before the first wait: if selection 1 is still connecting when selection 2 starts, the
  // token is 2 and selection 1 stops at its next check.
  const int64_t token = ++_selectionToken;
  const ModelPtr host = entry->ownDeviceModel();
  if (subChannel) {
    device::GlobalData::instance().nvrCurrentData[host->id] = *subChannel;
    // Only an existing slot is replaced: with four channels, 3 stores the sub-device while 4 or -1
    // leaves the list alone. The channel number is recorded either way.
    if (*subChannel >= 0 && static_cast<size_t>(*subChannel) < entry->nvrList.size()) {
      entry->nvrList[static_cast<size_t>(*subChannel)] = subDevice;
    }
    entry->deviceManageSelectedNvrChannel.set(*subChannel);
  } else if (entry->isNvr) {
    // -1 stands for the NVR itself and makes isNvrChild false below.
    entry->deviceManageSelectedNvrChannel.set(-1);
  }
  state_.selectedDeviceIndex.set(index);
  // The flags before the selection: its listeners (the tab pane, the top bar) read them.
  state_.isNvr = entry->isNvr;
  state_.isNvrChild = entry->deviceManageSelectedNvrChannel.value() >= 0;
  // Another channel of the selected NVR (or the NVR itself) is a new selection too.
  if (state_.deviceModel.value() == entry) {
    state_.deviceModel.update([](Entry&) {});
  } else {
    state_.deviceModel.set(entry);
  }

  const bool channel = entry->isNvr && entry->deviceManageSelectedNvrChannel.value() >= 0;
  // A channel is reached through its host, so the host is what gets connected.
  const ModelPtr target = channel ? host : entry->device();
  if (target && !isConnected(*target) && deviceLogic_) {
    co_await deviceLogic_->connectDevice(target);
    CORE_GUARD_OR_RETURN(self);
  }
  if (channel) {
    // Connecting may take long; without this check an abandoned selection would still wake its
    // channel.
    if (!stillSelection(token)) co_return;
    if (auto* provider = devices()) {
      (void)co_await provider->wakeupNVRChn(host, entry->deviceManageSelectedNvrChannel.value());
      CORE_GUARD_OR_RETURN(self);
    }
  }
  if (!stillSelection(token)) co_return;
  // Raised only after connecting and waking, so that listeners such as the monitor tab load again
  // from a device that can answer.
  state_.selectedDeviceRevision.set(state_.selectedDeviceRevision.value() + 1);
  const ModelPtr device = entry->device();
  if (!device) co_return;
  if (auto* provider = the_right_logic::settings()) {
    (void)co_await provider->getCameraParams(device);
    CORE_GUARD_OR_RETURN(self);
  }
  if (!stillSelection(token) || !state_.deviceModel.value()) co_return;
  if (auto* provider = the_right_logic::settings()) {
    (void)co_await provider->getLedStatus(device);
    CORE_GUARD_OR_RETURN(self);
  }
  if (auto* provider = the_right_logic::settings()) {
    (void)co_await provider->getServiceDevVer(device);
    CORE_GUARD_OR_RETURN(self);
  }
  if (device->isSupport12Mode.value()) {
    if (auto* provider = the_right_logic::settings()) {
      (void)co_await provider->get12HourMode(device);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  auto* provider = devices();
  if (!provider) co_return;
  const bool intercom = co_await provider->getCurrentIntercomState(device->id);
  CORE_GUARD_OR_RETURN(self);
  // The intercom flag is shared by whatever device is selected, so a late answer must match both
  // the token and the entry.
  if (stillSelection(token) && state_.deviceModel.value() == entry) state_.currentIntercom.set(intercom);
}

bool TheRightLogic::fetchSelected(int index) const {
  const Entry& selected = state_.deviceModel.value();
  if (!selected || !deviceLogic_) return false;
  // The list rebuilds its entries whenever the device provider changes; the selection
  // stays the device it stands for, so it is found by the device's id.
  const std::string& id = selected->ownDevice().id;
  const auto& list = deviceLogic_->state().filteredDevices.value();
  for (size_t i = 0; i < list.size(); ++i) {
    // The first entry with the id decides: were it at rows 2 and 5, only index 2 would give true.
    // Empty entries are skipped, and an id filtered out of the list gives false for every row.
    if (list[i] && list[i]->ownDevice().id == id) return static_cast<int>(i) == index;
  }
  return false;
}

void TheRightLogic::expandedToggledNvrDevice(const Entry& entry) {
  if (!entry) return;
  model::DeviceModel& host = entry->ownDevice();
  // The two flags are opposites: a folded host (true) becomes isNvrRelayFold false and
  // isExpandedNvr true.
  const bool folded = !host.isNvrRelayFold.value();
  host.isNvrRelayFold.set(folded);
  entry->isExpandedNvr.set(!folded);
  // Only unfolding asks for a refresh of the channels.
  if (!folded && deviceLogic_) deviceLogic_->state().refreshNvrDevices.set(true);
}

void TheRightLogic::copyDeviceId(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard) clipboard->setText(text);
  // setText reports nothing, so reading the text back is how a refused copy is noticed.
  const bool copied = clipboard && clipboard->text() == text;
  const QString title = copied ? shell::trKey("复制成功") : shell::trKey("复制失败");
  const QString message = copied ? shell::trKey("设备ID已复制到剪贴板")
                                 : shell::trKey("无法复制设备ID: ") + shell::trKey("剪贴板不可用");
  (void)core::Snack::show(message, title, kCopyNoticeDuration);
}

}  // namespace pages::app_device_manage
