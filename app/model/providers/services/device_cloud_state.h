// The cloud-recording service of one device: whether a package is open, until when,
// how many days it keeps, AOV and unified-cloud packages, AI add-ons and the cloud
// recording switch. The answer comes from the cloud-service data the push channel
// stored for the user, else from the main API; building it stores the kept message
// days, the expiration and the AI deadlines. A malformed stored text or reply ends the
// building with a log line and the model as filled so far. A part of the device
// provider (its cloud operations delegate here); UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/records/small_feature_models.h"

namespace model::services {

class DeviceCloudState {
 public:
  using Json = nlohmann::ordered_json;

  QCoro::Task<std::shared_ptr<CloudInfoModel>> getDeviceCloudInfoModel(std::string deviceId,
                                                                      std::optional<bool> lowPower = std::nullopt);
  QCoro::Task<std::shared_ptr<AovInfoModel>> getDeviceAOVInfoModel(std::string deviceId,
                                                                  std::optional<bool> lowPower = std::nullopt);
  // The model builder, over either kind of model.
  QCoro::Task<void> _getDeviceCloudInfoModel(std::shared_ptr<CloudInfoModel> model, std::string deviceId,
                                             std::optional<bool> lowPower);
  // The replies of "/D004/info" and "/D015/status/show" at status 200, else none.
  QCoro::Task<std::optional<Json>> getDeviceCloudInfo(std::string deviceId);
  QCoro::Task<std::optional<Json>> getLowPowerDeviceCloudInfo(std::string deviceId);
  QCoro::Task<bool> getCloudSupport(std::string deviceId);
  QCoro::Task<QDateTime> getPayCloudPackageStartTime(std::string deviceId);
  QCoro::Task<bool> controlDeviceCloudSwitch(std::string deviceId, std::string action);
  static QDateTime _getDateOnly(const QDateTime& moment);
};

}  // namespace model::services
