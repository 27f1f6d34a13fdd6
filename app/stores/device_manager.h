// The account's device list in memory (DeviceList) and the persisted per-device value
// store: one value per key made of the device id followed by a suffix that names the
// value (device_value_keys.def), plus the per-user and per-user-and-device values the
// device pages keep, the reads computed from them and the operations that clear them.
//
// Reads come from memory and writes are written through (or grouped by a Batch), so
// the operations complete before they return; the answer is the value the operation
// completes with. A device id that is not a valid key part (key_parts.h) reads as
// absent (the key's default) and is not stored. UI thread only.
#pragma once

#include <QDateTime>
#include <QCoroTask>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "stores/device_list.h"
#include "stores/key_catalog.h"
#include "stores/package_status.h"
#include "stores/preferences.h"
#include "stores/store_hooks.h"

namespace stores {

class DeviceManager : public DeviceList {
 public:
  // The process-wide store (the spec's factory constructor gives the same one).
  static DeviceManager& getInstance();
  explicit DeviceManager(Preferences& preferences = Preferences::instance());

  void setHooks(StoreHooks hooks);
  const StoreHooks& hooks() const { return hooks_; }
  // The app-data folder, under which the start page keeps its pictures ("startPage").
  void setAppFolder(std::filesystem::path folder) { appFolder_ = std::move(folder); }
  Preferences& preferences() { return *preferences_; }

  // Groups the writes of, say, one status reply into one transaction.
  using Batch = Preferences::Batch;
  Batch batch() { return Batch(*preferences_); }

  // ---- per-device values by catalogue key ----
  template <typename T>
  std::optional<T> value(std::string_view deviceId, Key<T> key) {
    return preferences_->get(key, deviceId);
  }
  template <typename T>
  [[nodiscard]] bool setValue(std::string_view deviceId, Key<T> key, const std::type_identity_t<std::optional<T>>& value) {
    return preferences_->set(key, deviceId, value);
  }

  // The named getters and setters of the per-device table; a setter given none
  // removes the key.
#define STORES_DEVICE_GETTER(name, id)                                                           \
  std::optional<typename std::remove_cvref_t<decltype(keys::id)>::type> name(std::string_view did) { \
    return value(did, keys::id);                                                                 \
  }
#define STORES_DEVICE_SETTER(name, id)                                                             \
  [[nodiscard]] bool name(std::string_view did, const std::optional<typename std::remove_cvref_t<decltype(keys::id)>::type>& v) { \
    return setValue(did, keys::id, v);                                                             \
  }
#include "stores/device_value_keys.def"

  // ---- per-device values with a fixed or special write ----
  [[nodiscard]] bool removeCachePassword(std::string_view did) { return setCachePassword(did, std::nullopt); }
  [[nodiscard]] bool setCachePassword(std::string_view did, const std::optional<std::string>& v) { return saveCachePassword(did, v); }
  [[nodiscard]] bool removePassword(std::string_view did) { return savePassword(did, std::nullopt); }
  [[nodiscard]] bool setSupportThreeSensorBinocular(std::string_view did) { return setValue(did, keys::supportThreeSensorBinocular, true); }
  [[nodiscard]] bool setIsSupportVirtualOne(std::string_view did) { return setValue(did, keys::supportVirtualOne, 1); }
  [[nodiscard]] bool setBirdRecognitionFirstValue(std::string_view did) { return setValue(did, keys::birdFirstValue, 1); }
  // Always stores false.
  [[nodiscard]] bool setDeviceRemotePowerClose(std::string_view did) { return setValue(did, keys::remotePowerClose, false); }
  // These remove their key.
  [[nodiscard]] bool setDeviceScanString(std::string_view did) { return setValue(did, keys::deviceScanString, std::nullopt); }
  [[nodiscard]] bool setMutilpStreamModeType(std::string_view did) { return setValue(did, keys::mutilpModelType, std::nullopt); }
  [[nodiscard]] bool setBinocularMutilSingleCameraFlag(std::string_view did) {
    return setValue(did, keys::binocularMutilSingleCameraFlag, std::nullopt);
  }
  [[nodiscard]] bool setCurrentSingleCameraSliderDigital(std::string_view did) {
    return setValue(did, keys::currentSingleCameraSliderDigital, std::nullopt);
  }
  [[nodiscard]] bool setScaleIndexFlag(std::string_view did) { return setValue(did, keys::scaleIndex, std::nullopt); }
  [[nodiscard]] bool deleteCloudValidDay(std::string_view did) { return setValue(did, keys::cloudValidDays, std::nullopt); }
  [[nodiscard]] bool setFirstAddDevMark(std::string_view did) { return setValue(did, keys::firstAddDev, std::nullopt); }
  // None stores an empty text.
  [[nodiscard]] bool setDeviceAgentJson(std::string_view did, const std::optional<std::string>& json) {
    return setValue(did, keys::deviceAgentJson, json.value_or(""));
  }
  // Milliseconds since the epoch, read back as a local date-time.
  std::optional<QDateTime> getLocalDeviceAddTime(std::string_view did);
  [[nodiscard]] bool setLocalDeviceAddTime(std::string_view did, const std::optional<QDateTime>& time);

  // ---- per-device values under a second part ----
  // The add time of the device's current owner binding; the setter first removes
  // every other add time stored for the device.
  std::optional<std::string> getDeviceDoubleCheckAddTime(std::string_view did, std::string_view owner);
  [[nodiscard]] bool setDeviceDoubleCheckAddTime(std::string_view did, std::string_view owner, const std::string& time);
  // False when either part is empty.
  bool getCacheSimCardUnknowGeneral(std::string_view did, std::string_view iccid);
  [[nodiscard]] bool setCacheSimCardUnknowGeneral(std::string_view did, std::string_view iccid, std::optional<bool> unknown);
  std::optional<std::string> getcacheSimCardOrganization(std::string_view did, std::string_view iccid);
  [[nodiscard]] bool setcacheSimCardOrganization(std::string_view did, std::string_view iccid, const std::optional<std::string>& v);
  [[nodiscard]] bool removecacheSimCardOrganization(std::string_view did, std::string_view iccid) {
    return setcacheSimCardOrganization(did, iccid, std::nullopt);
  }
  std::optional<std::string> getJoyInsideAgentJsonValue(std::string_view did, std::string_view botId);
  [[nodiscard]] bool setJoyInsideAgentJsonValue(std::string_view did, std::string_view botId, const std::optional<std::string>& v);
  // "UserDetectionPlan" + device id; "0" when absent.
  std::string getUserSelectDetectionPlan(std::string_view did);
  [[nodiscard]] bool setUserSelectDetectionPlan(std::string_view did, const std::string& plan);
  // The value kept under the device type itself ("" when absent); a type that is not
  // a valid device type (key_parts.h) reads "" and is not stored.
  std::string getDeviceLanguageValue(std::string_view deviceType);
  [[nodiscard]] bool setDeviceLanguageValue(std::string_view deviceType, const std::optional<std::string>& value);

  // ---- account-wide values ----
  std::optional<std::string> getRegionByCode(std::string_view ignored = {});
  [[nodiscard]] bool setRegionByCode(const std::optional<std::string>& regionCode);
  std::optional<std::string> getUserSelectedCountryCode();
  [[nodiscard]] bool setUserSelectedCountryCode(const std::optional<std::string>& countryCode);
  // Sets "UserSelectedCity" to an empty text.
  [[nodiscard]] bool setUserSelectedCity();
  // Sets "homeDeleteLunBo" + the stored user's id to false; false without a user.
  [[nodiscard]] bool setHomeDeleteLunBo();

  // ---- per-user values (uid: the user id as decimal text) ----
  std::optional<bool> getCWakeUpFlag(std::string_view uid);
  [[nodiscard]] bool setCWakeUpFlag(std::string_view uid);  // stores true
  [[nodiscard]] bool setNameWaterMark(std::string_view uid, std::optional<bool> show);
  [[nodiscard]] bool setTrackingStrShow(std::string_view uid, std::optional<bool> show);
  [[nodiscard]] bool removeTrackingStrShow(std::string_view uid) { return setTrackingStrShow(uid, std::nullopt); }
  std::optional<std::vector<std::string>> getDeviceSort(std::string_view uid);
  [[nodiscard]] bool setDeviceSort(std::string_view uid, const std::optional<std::vector<std::string>>& sort);
  std::optional<bool> getFirmwareUpdateMode(std::string_view uid);
  [[nodiscard]] bool setFirmwareUpdateMode(std::string_view uid, std::optional<bool> mode);
  [[nodiscard]] bool removeFirmwareUpdateMode(std::string_view uid) { return setFirmwareUpdateMode(uid, std::nullopt); }

  // ---- per user and device ----
  std::optional<bool> getDeviceDisabled(std::string_view uid, std::string_view did);
  [[nodiscard]] bool setDeviceDisabled(std::string_view uid, std::string_view did, std::optional<bool> disabled);
  [[nodiscard]] bool removeDeviceDisabled(std::string_view uid, std::string_view did) { return setDeviceDisabled(uid, did, std::nullopt); }
  // The stored JSON object; a text that does not decode is logged and reads as none.
  std::optional<nlohmann::json> getDeviceSharePermission(std::string_view uid, std::string_view did);
  [[nodiscard]] bool setDeviceSharePermission(std::string_view uid, std::string_view did, const std::optional<nlohmann::json>& map);
  [[nodiscard]] bool removeNameWaterMark(std::string_view did, std::string_view uid);
  int64_t getDeviceCardFeedType(std::string_view uid, std::string_view did);
  std::optional<std::string> getDeviceEatingChartSelectPet(std::string_view uid, std::string_view did);
  [[nodiscard]] bool removeScaleOffsetModel(std::string_view uid, std::string_view did);

  // ---- stored NVR channel lists ----
  // One JSON object per channel, in channel order, kept as a list of JSON texts under
  // "nvrListInfoList_" + NVR id. A stored text that is not a JSON object is skipped.
  std::vector<nlohmann::json> getNvrListInfoList(std::string_view nvrId);
  // False (nothing stored) when an element is not a JSON object.
  [[nodiscard]] bool saveNvrListInfoList(std::string_view nvrId, const std::vector<nlohmann::json>& channels);
  // The same with each object's keys kept in their order (the channel model's record).
  [[nodiscard]] bool saveOrderedNvrListInfoList(std::string_view nvrId,
                                                const std::vector<nlohmann::ordered_json>& channels);

  // ---- computed reads ----
  // Whole days from now to the end date under "_ai_alarm_package_times"; none when
  // absent or not a date.
  std::optional<int64_t> getAIAlarmPackageRemainingDays(std::string_view did);
  PackageStatus getAIAlarmPackageStatus(std::string_view did);
  PackageStatus getOnlineGuardPackageStatus(std::string_view did);
  // True when the local time of day lies in one of the daily service windows
  // ({"start", "end"}, "HH:mm[:ss]") of the JSON list under
  // "_online_guard_service_times"; a window whose end is before its start runs over
  // midnight. False when absent or unreadable.
  bool getOnlineGuardServing(std::string_view did);
  // The stored flag; absent: false for the push mask "KELVARO", else none.
  std::optional<bool> getCurrentIntercomState(std::string_view did, std::string_view pushMask);
  // The date-time under "_updateTime"; none when absent or not a date.
  std::optional<QDateTime> getCloudUpdateTime(std::string_view did);
  // The device's message retention in days for the user (docs/local_stores.md).
  int64_t getCloudValidDay(std::string_view did, std::string_view uid);
  // uid + "_" + did + "_NameWaterMark", else uid + "_NameWaterMark", else true unless
  // the device model's supportBinocularMutil is true.
  bool getNameWaterMark(std::string_view did, bool supportBinocularMutil, std::string_view uid);
  // uid + "_tracking_str_show", else true when the selected country code is "156".
  bool getTrackingStrShow(std::string_view uid);

  // ---- operations that clear values ----
  // Removes the device's do-not-disturb deadline, auto-wake-up flag and retention
  // days, empties the message summaries and asks the message provider to clean its
  // messages. Always true.
  [[nodiscard]] bool cleanAboutMessage(std::string_view did);
  // With a signed-in user, removes that user's feeder card type and eating-chart pet of
  // the device; then tells the pet provider. The pet provider's answer.
  [[nodiscard]] bool onDeviceDelete(std::string_view did);
  // Empties the device list (see DeviceList::takeAll), then for every former entry
  // removes its retention days, destroys its session and removes its cloud-try value,
  // its server firmware record and its 16 kHz audio flag.
  void clear();
  // Empties the user's label blocks and sets the advertisement start controls
  // "ad_Start", "ad_Binner", "ad_Video" of the user to 0.
  [[nodiscard]] bool deleteMqttInfo(std::string_view uid);

  // ---- start page and home top (pictures under <app folder>/startPage) ----
  std::optional<std::vector<std::string>> getHomeTopImageList();
  [[nodiscard]] bool setHomeTopList(const std::string& onOff, const std::vector<std::string>& images,
                      const std::vector<std::string>& links);
  // Downloads the trimmed address as <user id>temps<index>.jpg; true on success. The
  // picture replaces the stored one only once it arrived whole.
  QCoro::Task<bool> SaveHomeTop(std::string imageUrl, int index);
  [[nodiscard]] bool setExplore(const std::vector<std::string>& list);
  // [on/off, image, link]: stores the list and, when the first item is "on", starts
  // saving the image as "default.jpg" (a failure is logged).
  [[nodiscard]] bool setEnabled(const std::vector<std::string>& list);
  [[nodiscard]] bool deleteStartPageUrl();

 private:
  std::filesystem::path startPageFolder() const;
  // Fetches into a file of its own beside `file` and renames it into place, unless the
  // start page was cleared (deleteStartPageUrl) while the fetch ran.
  QCoro::Task<bool> fetchStartPicture(std::string url, std::filesystem::path file);
  int64_t defaultCloudValidDays(std::string_view did, std::string_view uid);

  Preferences* preferences_;
  StoreHooks hooks_;
  std::filesystem::path appFolder_;
  // Counts the clearings of the start page; a fetch that began before one is dropped.
  std::shared_ptr<uint64_t> startPageClearings_ = std::make_shared<uint64_t>(0);
  uint64_t startPageFetches_ = 0;
};

}  // namespace stores
