/*
 * Loads the region list, keeps it as groups with one index letter each, and turns searches, taps
 * and drags into scroll offsets or group indexes. Text passes through setRegionListText, which
 * checks and arranges it, to setRegionGroups, which fills the state the dialog listens to. The
 * lookups read that state and change nothing. A choice leaves through onChosen.
 */
#include "pages/zone/app_zone_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_user_provider.h"
#include "pages/login/ui_language.h"
#include "pages/zone/phone_country_code_entity.h"
#include "shell/brand/app_global.h"
#include "shell/regions/country_name_utils.h"
#include "translations/tr.h"

namespace pages {

AppZoneLogic::AppZoneLogic() { lazyPut<TopIndexLogic>(*this); }

void AppZoneLogic::onInit() {
  state().appName.set(shell::trKey(shell::AppGlobal::packageInfo().appName));
  SuperPutController::onInit();
}

QCoro::Task<void> AppZoneLogic::getRegionList(std::string key) {
  auto* users = core::tryFind<model::IUserProvider>();
  if (!users) co_return;
  // The controller may be gone by the time the list arrives, so the guard is taken before the wait
  // and tested after it.
  auto self = core::guard(this);
  auto listTask = users->userRegionList(key);
  const std::optional<std::string> text = co_await listTask;
  if (self && text) (void)setRegionListText(*text);
}

bool AppZoneLogic::setRegionListText(const std::string& text) {
  const std::optional<PhoneCountryCodeEntity> entity = PhoneCountryCodeEntity::fromText(text);
  // A refused text leaves the groups shown so far in place.
  if (!entity || entity->code != 200 || !entity->data) return false;
  setRegionGroups(shell::CountryNameUtils::normalizeRegionDataForDisplay(*entity->data));
  return true;
}

void AppZoneLogic::setRegionGroups(std::vector<shell::PhoneCountryCodeData> groups) {
  std::vector<QString> letters;
  // The letters are taken first because the groups are moved away below.
  for (const auto& group : groups) letters.push_back(group.name.toUpper());
  state().data.assign(std::move(groups));
  state().letters.assign(std::move(letters));
}

std::optional<int> AppZoneLogic::firstMatchOffset() const {
  const QString wanted = state().content.value().toLower();
  if (wanted.isEmpty()) return std::nullopt;
  const auto& groups = state().data.value();
  // Data and letters are assigned one after the other, so only groups that have both are searched.
  const size_t groupCount = std::min(groups.size(), state().letters.size());
  std::optional<int> contains;
  int entriesBefore = 0;
  for (size_t g = 0; g < groupCount; ++g) {
    const auto& entries = groups[g].listData;
    for (size_t e = 0; e < entries.size(); ++e) {
      // Entries without a name are not searched.
      if (!entries[e].name) continue;
      const QString name = entries[e].name->toLower();
      const int offset = int(g) * kGroupHeight + entriesBefore * kEntryHeight + int(e) * kEntryHeight + kMatchOffset;
      if (name.startsWith(wanted)) return offset;
      // The first contains match is only remembered, as a later group may still hold a prefix
      // match, which wins.
      if (!contains && name.contains(wanted)) contains = offset;
    }
    entriesBefore += int(entries.size());
  }
  return contains;
}

std::optional<int> AppZoneLogic::letterOffset(int index) const {
  const auto& groups = state().data.value();
  if (index < 0 || size_t(index) >= groups.size()) return std::nullopt;
  int entriesBefore = 0;
  for (int g = 0; g < index; ++g) entriesBefore += int(groups[size_t(g)].listData.size());
  return index * kEntryHeight + entriesBefore * kGroupHeight;
}

std::optional<int> AppZoneLogic::dragIndex(int globalY, int columnHeight, int screenHeight) const {
  const int count = int(std::min(state().letters.size(), state().data.size()));
  if (count == 0) return std::nullopt;
  const int cell = columnHeight / count;
  if (cell == 0) return std::nullopt;
  // Takes the column as centred on the screen, kDragTop lower. With a height of 69, three letters
  // and a screen of 1000, y = 550 gives (550 + 34 - 500 - 40) / 23 = 1.
  const int index = (globalY + columnHeight / 2 - screenHeight / 2 - kDragTop) / cell;
  return std::clamp(index, 0, count - 1);
}

void AppZoneLogic::setRegionInfo(const std::optional<QString>& cityCode) {
  if (onChosen) onChosen(cityCode);
}

}  // namespace pages
