// The providers through which pages reach the cloud recording indexes: CloudVideoProvider
// (D004, AOV groups, unified groups) and AovVideoProvider (AOV and unified days as
// messages). They obtain the device's D004 access key (a 550 refusal holds 5 s), drop
// summary days before the device's visible start and fill addresses on demand.
#pragma once

#include "model/interface/i_small_providers.h"

namespace model {

class DeviceInfo;

class CloudVideoProvider final : public ICloudVideoProvider {
 public:
  QCoro::Task<std::optional<Groups>> requestCloudVideoOneDay(std::string deviceId, QDateTime day) override;
  QCoro::Task<void> requestCloudVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                  std::shared_ptr<DateList> countedDays) override;
  QCoro::Task<std::optional<TextList>> requestCloudVideoGroupVideoUrls(
      std::shared_ptr<CloudVideoGroupModel> group) override;
  QCoro::Task<Groups> requestCloudAovVideoOneDay(std::string deviceId, QDateTime day, int cycle,
                                                 bool isUnite = false) override;
  QCoro::Task<void> requestCloudAovVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                     std::shared_ptr<DateList> countedDays,
                                                     bool isUnite = false) override;
  QCoro::Task<TextList> requestCloudAovVideoGroupVideoUrls(std::shared_ptr<CloudVideoGroupModel> group,
                                                           std::optional<Groups> groupModels = std::nullopt) override;
};

class AovVideoProvider final : public IAovVideoProvider {
 public:
  QCoro::Task<Messages> requestAovVideoOneDay(std::string deviceId, QDateTime day, int cycle, bool isUnite) override;
  QCoro::Task<void> requestAovVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                std::shared_ptr<DateList> countedDays) override;
  QCoro::Task<TextList> requestAovVideoGroupVideoUrls(std::shared_ptr<MessageModel> message,
                                                      std::optional<Messages> groupModels = std::nullopt) override;

  // The re-binding history's visible start of the device for the signed-in user, else
  // its add time.
  static QDateTime _getAccountHistoryVisibleStart(const DeviceInfo& device);
};

// Obtains the device's D004 access key unless it has one or a 550 refusal is younger than
// 5 s (either direction); `operation` names the caller in the log. Gives the status of
// the key request, none when none was sent.
QCoro::Task<std::optional<int>> ensureCloudAccessKey(std::shared_ptr<DeviceInfo> device, std::string operation);

}  // namespace model
