// The cloud record days of a device and its cloud recordings of one day, merged from
// the services that apply: the classic cloud storage, the AOV cloud, the unified cloud
// (read through the AOV interfaces), the AOV timelines and the message videos. A
// low-power or SIM device whose use of the unified cloud is undecided is probed, and
// marked once the unified cloud answers with recordings.
#include <QDebug>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/day_text.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets {
namespace cloud_day_summary {

using DateList = AppDeviceLogic::DateList;
using CloudGroups = AppDeviceLogic::CloudGroups;

// The AOV cycle when the device's AOV state names none.
constexpr int kDefaultCycleDays = 7;

std::shared_ptr<DateList> freshList() { return std::make_shared<DateList>(); }

void append(DateList& to, const DateList& from) { to.insert(to.end(), from.begin(), from.end()); }

// The dates without repeats, first occurrence kept.
DateList distinct(const DateList& dates) {
  DateList out;
  for (const auto& date : dates)
    if (std::find(out.begin(), out.end(), date) == out.end()) out.push_back(date);
  return out;
}

bool isTrue(const core::RxMap<std::string, bool>& map, const std::string& id) {
  const bool* value = map.find(id);
  return value && *value;
}

bool isUnite(const model::DeviceModel& model) { return model.uniteCloud.value() == 1; }

void sortByStart(CloudGroups& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a->startTime.value() < b->startTime.value(); });
}

int cycleOf(const model::DeviceModel& model) {
  const auto& aov = model.aovInfo.value();
  if (!aov || !aov->cycleDays) return kDefaultCycleDays;
  bool ok = false;
  const int cycle = QString::fromStdString(*aov->cycleDays).toInt(&ok);
  return ok ? cycle : kDefaultCycleDays;
}

// Observers hear of the value also when the same one is stored again.
template <typename T>
void setAndNotify(core::Rx<T>& field, T value) {
  if (field.value() == value) {
    field.refresh();
  } else {
    field.set(std::move(value));
  }
}

void logUniteHit(const std::string& id) { KQLog::file("云存单日列表命中Unite分支，已回写uniteCloud标记: " + id, "Cloud"); }

}  // namespace cloud_day_summary

using namespace cloud_day_summary;

QCoro::Task<void> AppDeviceLogic::ensureAovState(ModelPtr model) {
  if (model->supportAovCloud.value() != 1 || state().support24HourCloud.contains(model->id)) co_return;
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  auto self = core::guard(this);
  const std::shared_ptr<model::AovInfoModel> aov = co_await provider->getDeviceAOVInfoModel(model->id, false);
  CORE_GUARD_OR_RETURN(self);
  setAndNotify(model->aovInfo, aov);
  const bool open = aov && aov->isOpen.value_or(false) && !aov->isExpiration.value_or(false);
  state().support24HourCloud.put(model->id, open);
  if (open) state().supportTimeLine.put(model->id, true);
}

QCoro::Task<void> AppDeviceLogic::getTabDetailCloudLicenseKey(ModelPtr model) {
  auto self = core::guard(this);
  const std::string id = model->id;
  co_await ensureAovState(model);
  CORE_GUARD_OR_RETURN(self);
  auto& s = state();
  if (auto* messages = core::tryFind<model::IMessageVideoProvider>()) {
    const int64_t answer = co_await messages->getCloudLicensekey(id);
    CORE_GUARD_OR_RETURN(self);
    if (answer == model::IMessageVideoProvider::kRefusedStatus) {
      s.deviceModelCloudState.put(id, false);
      s.cloudTimeLoading.put(id, false);
      qInfo().noquote() << QString::fromStdString("---------vvvvv--没有开通云存储  ====" + id +
                                                  ",result==" + std::to_string(answer));
    } else {
      s.deviceModelCloudState.put(id, true);
    }
  }
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  const std::shared_ptr<model::CloudInfoModel> info =
      co_await provider->getDeviceCloudInfoModel(id, model->isSupportLowPower.value().value_or(false));
  CORE_GUARD_OR_RETURN(self);
  if (!info) co_return;
  s.cloudInfoModel.put(id, info);
  if (!model->uniteCloud.value() && info->isUniteCloud.value_or(false)) model->uniteCloud.set(1);
  if (isUnite(*model)) s.supportTimeLine.put(id, true);
  s.isExpiration.put(id, info->isExpiration.value_or(false));
  if (info->expirationTime) {
    bool after = false;
    if (auto* settings = core::tryFind<model::IDeviceSettingProvider>()) {
      const QString selected = s.selectDateTime.value().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
      after = co_await settings->dateCompare(*info->expirationTime, selected.toStdString());
      CORE_GUARD_OR_RETURN(self);
    }
    s.selectExpiration.put(id, after);
  }
  setAndNotify(model->cloudInfo, info);
}

QCoro::Task<void> AppDeviceLogic::updateCloudDateSource(ModelPtr model) {
  auto self = core::guard(this);
  const std::string id = model->id;
  co_await getTabDetailCloudLicenseKey(model);
  CORE_GUARD_OR_RETURN(self);
  auto& s = state();
  auto days = freshList();
  auto existing = freshList();
  s.dateLoadingCloud.put(id, true);

  if (auto* cloud = core::tryFind<model::ICloudVideoProvider>()) {
    auto classicDays = freshList(), classicExisting = freshList();
    co_await cloud->requestCloudVideoSummaryExist(id, classicDays, classicExisting);
    CORE_GUARD_OR_RETURN(self);
    append(*days, *classicDays);
    append(*existing, *classicExisting);
    if (isTrue(s.support24HourCloud, id)) {
      auto aovDays = freshList(), aovExisting = freshList();
      co_await cloud->requestCloudAovVideoSummaryExist(id, aovDays, aovExisting, false);
      CORE_GUARD_OR_RETURN(self);
      append(*days, *aovDays);
      append(*existing, *aovExisting);
    }
  }
  co_await _requestUniteCloudSummaryIfNeeded(model, days, existing);
  CORE_GUARD_OR_RETURN(self);
  if (isTrue(s.supportTimeLine, id) && !isUnite(*model)) {
    if (auto* aov = core::tryFind<model::IAovVideoProvider>()) {
      auto lineDays = freshList(), lineExisting = freshList();
      co_await aov->requestAovVideoSummaryExist(id, lineDays, lineExisting);
      CORE_GUARD_OR_RETURN(self);
      std::sort(lineExisting->begin(), lineExisting->end());
      append(*days, *lineDays);
      append(*existing, *lineExisting);
    }
  }
  const bool hasRecordings = !existing->empty();
  s.traditionalExistDateSourceCloud.put(id, distinct(*existing));

  co_await _requestMessageCloudSummaryIfNeeded(model, days, existing);
  CORE_GUARD_OR_RETURN(self);
  if (!existing->empty()) {
    std::sort(existing->begin(), existing->end());
    s.nearNowDay[id] = existing->back();
  } else {
    s.nearNowDay.erase(id);
  }
  s.dateSourceCloud.put(id, distinct(*days));
  s.existDateSourceCloud.put(id, distinct(*existing));
  if (auto* sync = core::tryFind<DeviceVideoSyncService>()) {
    const int present = VideoCellMaps::recordPresenceOf(sync->deviceHasCloudRecordFile, id);
    const bool kept = present == kRecordPresenceRecordings || present == kRecordPresenceLocalOnly ||
                      present == kRecordPresencePicturesOnly;
    sync->deviceHasCloudRecordFile.put(id, hasRecordings ? kRecordPresenceRecordings
                                           : kept        ? present
                                                         : kRecordPresenceNone);
  }
  s.dateLoadingCloud.put(id, false);
}

QCoro::Task<void> AppDeviceLogic::_requestUniteCloudSummaryIfNeeded(ModelPtr model, std::shared_ptr<DateList> days,
                                                                    std::shared_ptr<DateList> existingDays) {
  if (!isUnite(*model) && !_shouldProbeUniteCloud(*model)) co_return;
  auto* cloud = core::tryFind<model::ICloudVideoProvider>();
  if (!cloud) co_return;
  auto self = core::guard(this);
  auto uniteDays = freshList(), uniteExisting = freshList();
  co_await cloud->requestCloudAovVideoSummaryExist(model->id, uniteDays, uniteExisting, true);
  CORE_GUARD_OR_RETURN(self);
  if (!uniteExisting->empty() && !isUnite(*model)) {
    _markDeviceAsUniteCloud(*model);
    KQLog::file("云存摘要命中Unite分支，已回写uniteCloud标记: " + model->id, "Cloud");
  }
  append(*days, *uniteDays);
  append(*existingDays, *uniteExisting);
}

QCoro::Task<void> AppDeviceLogic::_requestMessageCloudSummaryIfNeeded(ModelPtr model, std::shared_ptr<DateList> days,
                                                                      std::shared_ptr<DateList> existingDays) {
  auto self = core::guard(this);
  const MessageDays summaries = co_await _loadMessageCloudSummaries(model->id);
  CORE_GUARD_OR_RETURN(self);
  const auto found = summaries.find(QString::fromStdString(model->id).toUpper().toStdString());
  const DateList messageDays = found == summaries.end() ? DateList{} : distinct(found->second);
  state().messageDateSourceCloud.put(model->id, messageDays);
  if (messageDays.empty()) co_return;
  append(*days, messageDays);
  append(*existingDays, messageDays);
  KQLog::file("云存摘要追加消息日期: " + model->id + " count:" + std::to_string(messageDays.size()), "Cloud");
}

void AppDeviceLogic::_markDeviceAsUniteCloud(model::DeviceModel& model) {
  model.uniteCloud.set(1);
  state().supportTimeLine.put(model.id, true);
}

bool AppDeviceLogic::_shouldProbeUniteCloud(const model::DeviceModel& model) {
  if (model.uniteCloud.value()) return false;
  return model.isSupportLowPower.value().value_or(false) || model.isSupportSIMCard.value().value_or(false);
}

QCoro::Task<AppDeviceLogic::CloudGroups> AppDeviceLogic::dealGetCloudVideoOneDay(ModelPtr model, QDateTime day,
                                                                                 bool refresh, bool allowUnite) {
  auto self = core::guard(this);
  const std::string id = model->id;
  co_await ensureAovState(model);
  CORE_GUARD_OR_RETURN(self, CloudGroups{});
  auto& s = state();
  const std::string key = core::dayKey(id, day.date());
  CloudGroups result;
  bool loaded = false;
  const auto cached = s.filterMap.find(id);
  if (!refresh && cached != s.filterMap.end() && cached->second.contains(key)) {
    result = cached->second.at(key);
  } else {
    if (auto* cloud = core::tryFind<model::ICloudVideoProvider>()) {
      const auto classic = co_await cloud->requestCloudVideoOneDay(id, day);
      CORE_GUARD_OR_RETURN(self, CloudGroups{});
      if (classic && !classic->empty()) result.insert(result.end(), classic->begin(), classic->end());
    }
    bool hit = false;
    if (isTrue(s.support24HourCloud, id) && !isUnite(*model)) {
      const bool before = isUnite(*model);
      const CloudGroups aov = co_await _requestCloudAovVideoOneDayWithUniteFallback(model, day, cycleOf(*model),
                                                                                     allowUnite);
      CORE_GUARD_OR_RETURN(self, CloudGroups{});
      result.insert(result.end(), aov.begin(), aov.end());
      hit = !before && isUnite(*model);
    }
    if (allowUnite && !hit &&
        (isUnite(*model) || (!isTrue(s.support24HourCloud, id) && _shouldProbeUniteCloud(*model)))) {
      const CloudGroups unite = co_await _requestUniteCloudVideoOneDayIfNeeded(model, day);
      CORE_GUARD_OR_RETURN(self, CloudGroups{});
      result.insert(result.end(), unite.begin(), unite.end());
    }
    if (!result.empty()) {
      sortByStart(result);
      s.filterMap[id][key] = result;
      loaded = true;
    }
  }
  s.cloudTimeLoading.put(id, false);
  if (loaded) {
    CloudGroups all;
    for (const auto& [dayKey, groups] : s.filterMap[id]) all.insert(all.end(), groups.begin(), groups.end());
    sortByStart(all);
    s.allRecordTimes.put(id, std::move(all));
  }
  CloudGroups shown;
  for (const auto& group : result)
    if (!(group->isAovFile.value_or(false) && group->videoType.value_or(-1) == 0)) shown.push_back(group);
  qInfo().noquote() << "云存储数据条数:" << shown.size();
  co_return shown;
}

QCoro::Task<AppDeviceLogic::CloudGroups> AppDeviceLogic::_requestCloudAovVideoOneDayWithUniteFallback(
    ModelPtr model, QDateTime day, int cycle, bool allowUnite) {
  auto* cloud = core::tryFind<model::ICloudVideoProvider>();
  if (!cloud) co_return CloudGroups{};
  auto self = core::guard(this);
  CloudGroups list = co_await cloud->requestCloudAovVideoOneDay(model->id, day, cycle, false);
  CORE_GUARD_OR_RETURN(self, CloudGroups{});
  if (!list.empty() || !allowUnite || !_shouldProbeUniteCloud(*model)) co_return list;
  KQLog::file("云存单日列表为空，尝试Unite云存分支: " + model->id + " " + day.toString(Qt::ISODate).toStdString(),
              "Cloud");
  CloudGroups unite = co_await cloud->requestCloudAovVideoOneDay(model->id, day, kDefaultCycleDays, true);
  CORE_GUARD_OR_RETURN(self, CloudGroups{});
  if (unite.empty()) co_return list;
  _markDeviceAsUniteCloud(*model);
  logUniteHit(model->id);
  co_return unite;
}

QCoro::Task<AppDeviceLogic::CloudGroups> AppDeviceLogic::_requestUniteCloudVideoOneDayIfNeeded(ModelPtr model,
                                                                                              QDateTime day) {
  if (!isUnite(*model) && !_shouldProbeUniteCloud(*model)) co_return CloudGroups{};
  auto* cloud = core::tryFind<model::ICloudVideoProvider>();
  if (!cloud) co_return CloudGroups{};
  auto self = core::guard(this);
  CloudGroups unite = co_await cloud->requestCloudAovVideoOneDay(model->id, day, kDefaultCycleDays, true);
  CORE_GUARD_OR_RETURN(self, CloudGroups{});
  if (!unite.empty() && !isUnite(*model)) {
    _markDeviceAsUniteCloud(*model);
    logUniteHit(model->id);
  }
  co_return unite;
}

}  // namespace widgets
