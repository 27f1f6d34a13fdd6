/*
 * Keeps an editable order of devices beside the last saved one. takeFrom loads the models, move
 * changes their order after a drag, and restoreSaved goes back to the order in savedIds_. entries
 * turns the current order into numbered records, while applyTo sorts the device lists to match it.
 * Devices are matched by id throughout, because the list on screen may hold fewer devices than the
 * full one.
 */
#include "pages/app_video_preview/the_right/device_sort_order.h"

#include <algorithm>
#include <map>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_state.h"

namespace pages {

namespace device_sort_order {

// Null models are passed over, and the first match wins if an id occurs twice.
std::optional<size_t> indexOf(const SortModelList& list, const std::string& id) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&id](const auto& model) { return model && model->id == id; });
  if (found == list.end()) return std::nullopt;
  return static_cast<size_t>(found - list.begin());
}

}  // namespace device_sort_order

SortIdList DeviceSortOrder::currentIds() const {
  SortIdList ids;
  ids.reserve(modelList_.value().size());
  // A null model gives an empty id, so positions here stay equal to positions in the list.
  for (const auto& model : modelList_.value()) ids.push_back(model ? model->id : std::string());
  return ids;
}

void DeviceSortOrder::takeFrom(const std::vector<std::shared_ptr<model::DeviceModel>>& devices) {
  modelList_.set(devices);
  markSaved();
}

bool DeviceSortOrder::move(const SortIdList& shownIds, int oldPosition, int newPosition) {
  using device_sort_order::indexOf;
  const int count = static_cast<int>(shownIds.size());
  if (oldPosition < 0 || oldPosition >= count) return false;
  // newPosition names a gap counted before the removal, so moving down shifts it by one. With A B
  // C D, taking A from 0 to gap 3 gives 2 and the result B C A D.
  if (oldPosition < newPosition) --newPosition;
  if (newPosition < 0 || newPosition > count) return false;
  SortIdList rest = shownIds;
  const std::string moved = rest[static_cast<size_t>(oldPosition)];
  rest.erase(rest.begin() + oldPosition);
  std::optional<std::string> before;
  std::optional<std::string> after;
  // The target is remembered as a neighbour's id, since a shown position means nothing in the full
  // list. With A X B C and X not shown, moving A to gap 2 finds C as the neighbour and gives X B A
  // C.
  if (newPosition < static_cast<int>(rest.size())) {
    before = rest[static_cast<size_t>(newPosition)];
  } else if (newPosition > 0) {
    after = rest[static_cast<size_t>(newPosition - 1)];
  }
  const SortIdList previous = currentIds();
  SortModelList list = modelList_.value();
  const auto from = indexOf(list, moved);
  if (!from) return false;
  auto model = list[*from];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*from));
  size_t to = list.size();
  // Looked up after the erase, so the index already allows for the removed model.
  if (before) {
    if (const auto at = indexOf(list, *before)) to = *at;
  } else if (after) {
    if (const auto at = indexOf(list, *after)) to = *at + 1;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(model));
  SortIdList now;
  for (const auto& m : list) now.push_back(m ? m->id : std::string());
  // Dropping a device back in its own place counts as no move: the list is not set and the caller
  // gets false.
  if (now == previous) return false;
  modelList_.set(std::move(list));
  return true;
}

void DeviceSortOrder::restoreSaved() {
  std::map<std::string, size_t> saved;
  for (size_t i = 0; i < savedIds_.size(); ++i) saved.emplace(savedIds_[i], i);
  SortModelList list = modelList_.value();
  // An id without a saved place and a null model both get saved.size() as rank. With B A saved and
  // A N B in the list, the ranks are 1, 2 and 0, giving B A N.
  const auto rank = [&saved](const std::shared_ptr<model::DeviceModel>& model) {
    const auto found = model ? saved.find(model->id) : saved.end();
    return found == saved.end() ? saved.size() : found->second;
  };
  std::stable_sort(list.begin(), list.end(), [&rank](const auto& a, const auto& b) { return rank(a) < rank(b); });
  modelList_.set(std::move(list));
}

std::vector<model::DeviceSortModel> DeviceSortOrder::entries() const {
  std::vector<model::DeviceSortModel> result;
  int64_t index = 1;
  for (const auto& model : modelList_.value()) {
    // Skipped models use up no number: a, null, b become a with 1 and b with 2.
    if (!model) continue;
    model::DeviceSortModel entry;
    entry.id = model->id;
    entry.index = index++;
    result.push_back(std::move(entry));
  }
  return result;
}

void DeviceSortOrder::applyTo(widgets::AppDeviceState& list) const {
  std::map<std::string, size_t> places;
  const auto& models = modelList_.value();
  for (size_t i = 0; i < models.size(); ++i) {
    if (models[i]) places.emplace(models[i]->id, i);
  }
  // Devices unknown to this order rank behind the known ones, and the stable sorts keep them in
  // their present sequence. Nothing is added or removed.
  const auto place = [&places, &models](const std::string& id) {
    const auto found = places.find(id);
    return found == places.end() ? models.size() : found->second;
  };
  list.devices.update([&place](std::vector<std::shared_ptr<model::DeviceModel>>& devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [&place](const auto& a, const auto& b) { return place(a->id) < place(b->id); });
  });
  list.desktopDevices.update([&place](std::vector<std::shared_ptr<model::DeviceDesktop>>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [&place](const auto& a, const auto& b) {
      // A desktop entry takes the place of the device it belongs to, so both lists follow one
      // order.
      return place(a->ownDevice().id) < place(b->ownDevice().id);
    });
  });
}

}  // namespace pages
