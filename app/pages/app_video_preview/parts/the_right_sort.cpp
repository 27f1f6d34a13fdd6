// The device-list panel's own order of the list: taken from the device list, moved by
// drags, applied to the list, saved for the signed-in user, restored, and the question
// asked before an edited order is left.
#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/user_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/parts/the_right_panel.h"
#include "pages/app_video_preview/the_right/the_right_parts.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

namespace {

using namespace std::chrono_literals;
constexpr auto kSortRefreshDelay = 300ms;
constexpr const char* kSortKeySuffix = "_device_sort";

}  // namespace

// ---- the list's order ----

void TheRightPanel::_syncSortModelList() {
  if (!deviceLogic_ || !parts_ || state().edited.value() || isSavingSort.value()) return;
  parts_->sort.takeFrom(deviceLogic_->state().devices.value());
}

void TheRightPanel::_applyCurrentSortToDeviceList() {
  if (!deviceLogic_) return;
  auto& list = deviceLogic_->state();
  parts_->sort.applyTo(list);
  deviceLogic_->updateFilteredDevices();
  list.filteredDevices.refresh();
}

void TheRightPanel::onReorderSort(int oldPosition, int newPosition) {
  if (!deviceLogic_) return;
  SortIdList shown;
  for (const auto& entry : deviceLogic_->state().filteredDevices.value()) shown.push_back(entry->ownDevice().id);
  if (!parts_->sort.move(shown, oldPosition, newPosition)) return;
  _applyCurrentSortToDeviceList();
  state().edited.set(parts_->sort.isChanged());
}

void TheRightPanel::_restoreSavedSortOrder() {
  parts_->sort.restoreSaved();
  _applyCurrentSortToDeviceList();
  state().edited.set(false);
}

QCoro::Task<void> TheRightPanel::saveFunctionSort() {
  if (isSavingSort.value()) co_return;
  auto self = core::guard(this);
  isSavingSort.set(true);
  std::exception_ptr failure;
  try {
    _applyCurrentSortToDeviceList();
    auto entries = parts_->sort.entries();
    auto& users = core::Locator::global().find<model::IUserProvider>();
    auto signedIn = users.getSignUser();
    const auto user = co_await std::move(signedIn);
    CORE_GUARD_OR_RETURN(self);
    if (!user) throw std::runtime_error("no signed-in user");
    auto* provider = core::tryFind<model::IDeviceSettingProvider>();
    if (provider == nullptr) throw std::runtime_error("no device settings provider");
    auto writing = provider->setDeviceSortModelList(std::to_string(user->userId), std::move(entries));
    const bool written = co_await std::move(writing);
    CORE_GUARD_OR_RETURN(self);
    if (!written)
      throw std::runtime_error("the order was not stored under " + std::to_string(user->userId) + kSortKeySuffix);
    co_await core::sleepFor(kSortRefreshDelay);
    CORE_GUARD_OR_RETURN(self);
    if (deviceLogic_) core::launch(deviceLogic_->sortDevicesRefresh(), "sortDevicesRefresh");
    parts_->sort.markSaved();
    state().edited.set(false);
  } catch (...) {
    failure = std::current_exception();
  }
  CORE_GUARD_OR_RETURN(self);
  isSavingSort.set(false);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> TheRightPanel::confirmSortBeforeAddDevicePage() {
  if (!state().edited.value()) co_return true;
  if (isSavingSort.value()) co_return false;
  auto self = core::guard(this);
  auto asking = parts_->sortPrompt->ask("是否保存本次编辑结果？");
  const auto answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  if (!answer) co_return false;
  if (*answer == SortPromptAnswer::save) {
    auto saving = saveFunctionSort();
    co_await std::move(saving);
    CORE_GUARD_OR_RETURN(self, false);
  } else {
    _restoreSavedSortOrder();
  }
  co_return true;
}

QCoro::Task<void> TheRightPanel::refreshDeviceListWithSortPrompt() {
  auto self = core::guard(this);
  if (state().edited.value()) {
    auto asking = parts_->sortPrompt->ask("当前排序尚未保存，是否保存后刷新列表？");
    const auto answer = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self);
    if (!answer) co_return;
    if (*answer == SortPromptAnswer::save) {
      auto saving = saveFunctionSort();
      co_await std::move(saving);
      CORE_GUARD_OR_RETURN(self);
    } else {
      state().edited.set(false);
    }
  }
  if (deviceLogic_) core::launch(deviceLogic_->refreshData(), "device list refresh");
}

}  // namespace pages
