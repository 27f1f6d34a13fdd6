// The small looked-up provider contracts: device support data, pan and tilt, message
// clips, memory-card and cloud recordings, AOV videos, battery-camera card cache,
// notification sounds, pets, app information, push, and the AI agent account.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

#include "core/result.h"
#include "model/interface/provider_types.h"

namespace model {

class IDeviceSupportProvider {
 public:
  static constexpr const char* kTypeName = "IDeviceSupportProvider";
  virtual ~IDeviceSupportProvider() = default;
  virtual QCoro::Task<std::optional<bool>> checkAddCode(Json code) = 0;
  // The device password as the user typed it; stored protected.
  virtual QCoro::Task<std::optional<std::string>> getPlainTextPassword(std::string deviceId) = 0;
  virtual QCoro::Task<bool> savePlainTextPassword(std::string deviceId, std::string password) = 0;
};

class IMotorProvider {
 public:
  static constexpr const char* kTypeName = "IMotorProvider";
  virtual ~IMotorProvider() = default;
  virtual QCoro::Task<bool> cameraControlMotorDirection(MotorDirection direction, ModelPtr model,
                                                        std::optional<int64_t> currBinocular = std::nullopt,
                                                        int64_t motor = 0,
                                                        std::optional<int64_t> motorSpeed = std::nullopt) = 0;
  virtual QCoro::Task<bool> cameraControlPtzCorrect(ModelPtr model) = 0;
  virtual QCoro::Task<bool> configCameraSensorGuard(int64_t value, ModelPtr model) = 0;
  virtual QCoro::Task<bool> setPresetLocation(int64_t index, ModelPtr model) = 0;
  virtual QCoro::Task<bool> toPresetLocation(int64_t index, ModelPtr model) = 0;
  virtual QCoro::Task<bool> deletePresetLocation(int64_t index, ModelPtr model) = 0;
};

class IMessageVideoProvider {
 public:
  static constexpr const char* kTypeName = "IMessageVideoProvider";
  // Seconds a fetched cloud-recording address stays current, and seconds a refusal
  // with kRefusedStatus is answered again without asking the cloud.
  static constexpr int64_t kLicenseFreshSeconds = 3600;
  static constexpr int64_t kRefusalHoldSeconds = 5;
  static constexpr int64_t kRefusedStatus = 550;
  virtual ~IMessageVideoProvider() = default;
  virtual QCoro::Task<std::optional<TextList>> getMessageVideo(std::shared_ptr<MessageModel> message) = 0;
  // Makes sure the device's list entry holds a current cloud-recording address and key:
  // 0 without a list entry; 200 at once when the address is not empty and younger than
  // kLicenseFreshSeconds; kRefusedStatus at once within kRefusalHoldSeconds of such a
  // refusal; otherwise clears the address, asks the cloud and yields its HTTP status.
  virtual QCoro::Task<int64_t> getCloudLicensekey(std::string deviceId) = 0;
};

// Days with recordings (local midnights) that a summary fills and filters in place.
using DateList = std::vector<QDateTime>;

class IRecordFileProvider {
 public:
  static constexpr const char* kTypeName = "IRecordFileProvider";
  using Records = std::vector<std::shared_ptr<RecordFileModel>>;
  virtual ~IRecordFileProvider() = default;
  // The days of a month ("year,month") with NVR recordings, in day order.
  virtual QCoro::Task<DateList> getRecordMonthDate(std::string deviceId, int channelIndex, int eventMask,
                                                   std::string qtime) = 0;
  // The NVR recordings of one day ("year,month,day"), in segment order.
  virtual QCoro::Task<Records> getRecordFileDayDate(std::string deviceId, int channelIndex, int eventMask,
                                                    std::string qtime) = 0;
  // The memory-card files (a new list each call); none for an unknown device.
  virtual QCoro::Task<std::optional<Records>> getRecordFile(std::string deviceId, bool unused, std::string dayName,
                                                            bool typeSearch) = 0;
  // Empties the session's card lists and the device's card cache folder.
  virtual QCoro::Task<bool> clearCache(std::string deviceId) = 0;
};

// Thrown by a load of the cloud's index that got no answer (the cloud unreachable or
// silent past its time-out): what the cloud holds is not known, which is not a day
// without recordings.
class CloudUnanswered : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ICloudVideoProvider {
 public:
  static constexpr const char* kTypeName = "ICloudVideoProvider";
  using Groups = std::vector<std::shared_ptr<CloudVideoGroupModel>>;
  virtual ~ICloudVideoProvider() = default;
  // The device's D004 groups of the day; none without a device or an access key (no
  // cloud storage). Throws CloudUnanswered when the key or the day was asked and the
  // cloud gave no answer.
  virtual QCoro::Task<std::optional<Groups>> requestCloudVideoOneDay(std::string deviceId, QDateTime day) = 0;
  virtual QCoro::Task<void> requestCloudVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                          std::shared_ptr<DateList> countedDays) = 0;
  virtual QCoro::Task<std::optional<TextList>> requestCloudVideoGroupVideoUrls(
      std::shared_ptr<CloudVideoGroupModel> group) = 0;
  virtual QCoro::Task<Groups> requestCloudAovVideoOneDay(std::string deviceId, QDateTime day, int cycle,
                                                         bool isUnite = false) = 0;
  virtual QCoro::Task<void> requestCloudAovVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                             std::shared_ptr<DateList> countedDays,
                                                             bool isUnite = false) = 0;
  virtual QCoro::Task<TextList> requestCloudAovVideoGroupVideoUrls(std::shared_ptr<CloudVideoGroupModel> group,
                                                                   std::optional<Groups> groupModels = std::nullopt) = 0;
};

class IAovVideoProvider {
 public:
  static constexpr const char* kTypeName = "IAovVideoProvider";
  using Messages = std::vector<std::shared_ptr<MessageModel>>;
  virtual ~IAovVideoProvider() = default;
  virtual QCoro::Task<Messages> requestAovVideoOneDay(std::string deviceId, QDateTime day, int cycle,
                                                      bool isUnite) = 0;
  virtual QCoro::Task<void> requestAovVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                        std::shared_ptr<DateList> countedDays) = 0;
  virtual QCoro::Task<TextList> requestAovVideoGroupVideoUrls(std::shared_ptr<MessageModel> message,
                                                              std::optional<Messages> groupModels = std::nullopt) = 0;
};

class ILowPowerTfCacheProvider {
 public:
  static constexpr const char* kTypeName = "ILowPowerTfCacheProvider";
  virtual ~ILowPowerTfCacheProvider() = default;
  // Removes cached memory-card message files of battery cameras that are no longer
  // valid: older than 4 days, or of a device-day ("<did>|yyyy-MM-dd") the cloud answered
  // whose message is not among `messages`. A failure (unlistable folder, unwritable
  // index) is the result's error.
  virtual QCoro::Task<core::Result<>> cleanInvalidCache(std::vector<std::shared_ptr<MessageModel>> messages,
                                                        std::set<std::string> deviceDays) = 0;
};

class INotiSoundProvider {
 public:
  static constexpr const char* kTypeName = "INotiSoundProvider";
  virtual ~INotiSoundProvider() = default;
  virtual QCoro::Task<std::optional<JsonMap>> getLocalSoundFile(std::string text) = 0;
  virtual QCoro::Task<std::optional<JsonList>> getCustomeSoundFile(std::string a, std::string b) = 0;
  virtual QCoro::Task<bool> uploadCustomeSoundFile(std::string a, std::string b, std::string c, std::string d) = 0;
};

class IPetProvider {
 public:
  static constexpr const char* kTypeName = "IPetProvider";
  virtual ~IPetProvider() = default;
  virtual QCoro::Task<void> onFeederDeviceLoad(ModelPtr model) = 0;
  virtual QCoro::Task<bool> onFeederDeviceDelete(std::string deviceId) = 0;
  virtual QCoro::Task<void> deleteDevicePetEventsFile(std::string deviceId) = 0;
};

class IClientProvider {
 public:
  static constexpr const char* kTypeName = "IClientProvider";
  virtual ~IClientProvider() = default;
  virtual QCoro::Task<std::string> getClientVersion() = 0;
  virtual QCoro::Task<std::string> getClientPushMask() = 0;
};

class IPushNotificationProvider {
 public:
  static constexpr const char* kTypeName = "IPushNotificationProvider";
  virtual ~IPushNotificationProvider() = default;
  virtual QCoro::Task<void> pushRemoteToken() = 0;
};

class IAiProvider {
 public:
  static constexpr const char* kTypeName = "IAiProvider";
  virtual ~IAiProvider() = default;
  virtual QCoro::Task<std::optional<bool>> requestAiLogin() = 0;
  virtual QCoro::Task<bool> unbindUserForAiAccount() = 0;
  virtual QCoro::Task<std::optional<bool>> bindAiDevice(Json device) = 0;
  virtual QCoro::Task<std::shared_ptr<AiAgentModel>> getAiAgentModel(Json device) = 0;
  virtual QCoro::Task<std::optional<bool>> initDeviceRegion(Json a, Json b) = 0;
  virtual QCoro::Task<std::optional<std::string>> getUserDeviceRegion() = 0;
  virtual QCoro::Task<std::string> queryDeviceTypeLanguage(Json device) = 0;
  virtual QCoro::Task<void> removeDeviceFunctionSetSyncRecord(std::string deviceId) = 0;
};

}  // namespace model
