// The order of the list: the user's arrangement, else local devices first, then the
// pinned ones (most recently pinned first), then the rest, newest first.
#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/providers/device/device_provider.h"
#include "model/records/device_sort_model.h"
#include "model/records/user_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"

namespace model {

namespace device_sort {
// Below zero when a comes first.
int compare(const DeviceModel& a, const DeviceModel& b) {
  // Both models must have a record; deviceSort deals with those that lack one before calling this.
  const auto& x = *a.data;
  const auto& y = *b.data;
  // Only a value equal to true counts as local. A pair that differs without either being true
  // falls through to the pins.
  if (x.localDevice() != y.localDevice()) {
    if (x.localDevice() == true) return -1;
    if (y.localDevice() == true) return 1;
  }
  if (const int top = DeviceProvider::topSort(x.topDevice, y.topDevice, x.topDeviceTime, y.topDeviceTime); top != 0)
    return top;
  // Equal times give 0, and the stable sort then leaves the two in their present order.
  if (x.time() == y.time()) return 0;
  return y.time() < x.time() ? -1 : 1;
}
}  // namespace device_sort

// With both pinned, times 200 and 100 put the 200 first (-1). With neither pinned the times are
// ignored and 0 passes the decision on to the caller.
int DeviceProvider::topSort(bool aTop, bool bTop, int64_t aTime, int64_t bTime) {
  if (aTop != bTop) return aTop ? -1 : 1;
  if (aTop && aTime != bTime) return aTime > bTime ? -1 : 1;
  return 0;
}

void DeviceProvider::deviceSort() {
  ModelList& list = deviceList();
  // Models without a record keep their place after the others.
  std::stable_sort(list.begin(), list.end(), [](const ModelPtr& a, const ModelPtr& b) {
    // Must precede compare, which dereferences both records. Two models without one yield false
    // both ways, as a strict ordering requires.
    if (!a->data || !b->data) return a->data && !b->data;
    return device_sort::compare(*a, *b) < 0;
  });
}

// Falls back to deviceSort without a user or an arrangement. Otherwise the saved indexes alone
// decide, and the local and pinned rules are not applied.
QCoro::Task<void> DeviceProvider::newDeviceSort() {
  // Tested after each co_await, before the provider is used again.
  auto self = core::guard(this);
  auto* users = core::tryFind<IUserProvider>();
  std::shared_ptr<UserModel> user;
  if (users) {
    auto signUser = users->getSignUser();
    user = co_await signUser;
    CORE_GUARD_OR_RETURN(self);
  }
  if (!user) {
    KQLog::file("deviceSortNew error: no signed-in user", "API");
    deviceSort();
    co_return;
  }
  std::vector<DeviceSortModel> arrangement;
  if (auto* settings = core::tryFind<IDeviceSettingProvider>()) {
    auto read = settings->getDeviceSortModelList(std::to_string(user->userId));
    arrangement = co_await read;
    CORE_GUARD_OR_RETURN(self);
  }
  if (arrangement.empty()) {
    deviceSort();
    co_return;
  }
  ModelList& list = deviceList();
  for (const ModelPtr& model : list) {
    const auto named = std::find_if(arrangement.begin(), arrangement.end(),
                                    [&](const DeviceSortModel& entry) { return entry.id == model->id; });
    // A model the arrangement does not name keeps the index it already had; an entry without an
    // index counts as 0.
    if (named != arrangement.end()) model->index = named->index.value_or(0);
  }
  // Stable, so equal indexes keep their order: A, B, C with indexes 2, 0, 0 become B, C, A.
  std::stable_sort(list.begin(), list.end(), [](const ModelPtr& a, const ModelPtr& b) { return a->index < b->index; });
}

}  // namespace model
