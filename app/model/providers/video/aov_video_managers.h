// The AOV cloud index ("/d020" on the main API host): a day as recording groups for cloud
// playback (CloudAovVideoManager) or as messages with an AOV timeline, channels of
// multi-sensor devices merged by equal start (AovVideoManager), and their addresses
// (start − 5 s, end + 1000 s). One instance each per process; day caches are emptied at
// sign-out. UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/interface/i_small_providers.h"
#include "model/providers/video/video_day_cache.h"

namespace cloud_api::http {
class CancelToken;
}

namespace model {

class DeviceInfo;

// Seconds the AOV address request reaches before a recording's start and past its end.
inline constexpr int64_t kAovUrlLeadSeconds = 5;
inline constexpr int64_t kAovUrlTailSeconds = 1000;

class CloudAovVideoManager {
 public:
  using Groups = std::vector<std::shared_ptr<CloudVideoGroupModel>>;
  static CloudAovVideoManager& getInstance();

  QCoro::Task<bool> requestCloudAovSummery(std::shared_ptr<DeviceInfo> device, std::shared_ptr<DateList> days,
                                           std::shared_ptr<DateList> countedDays);
  // Throws CloudUnanswered when the cloud did not answer the day (as does
  // AovVideoManager::requestAovVideoOneDay).
  QCoro::Task<bool> requestCloudAovVideoOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                               std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                               std::shared_ptr<Groups> output, int cycle);
  QCoro::Task<TextList> requestCloudAovVideoVideoUrls(std::shared_ptr<CloudVideoGroupModel> group,
                                                      std::optional<Groups> neighbours);
  void clearCache() { cache_.clear(); }

 private:
  VideoDayCache<CloudVideoGroupModel> cache_;
};

class AovVideoManager {
 public:
  using Messages = std::vector<std::shared_ptr<MessageModel>>;
  static AovVideoManager& getInstance();

  QCoro::Task<bool> requestAovSummery(std::shared_ptr<DeviceInfo> device, std::shared_ptr<DateList> days,
                                      std::shared_ptr<DateList> countedDays);
  QCoro::Task<bool> requestAovVideoOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                          std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                          std::shared_ptr<Messages> output, int cycle, QDateTime visibleStart);
  // Addresses by channel text ("0" to "3").
  QCoro::Task<std::map<std::string, std::string>> requestAovVideoVideoUrls(std::shared_ptr<MessageModel> message,
                                                                           std::optional<Messages> neighbours);
  void clearCache() { cache_.clear(); }

 private:
  VideoDayCache<MessageModel> cache_;
};

// AOV messages split by channel; channel 0 takes the keys of channels 1..3 whose start
// is equal (the first match), when channels 0..k all have messages; otherwise the list
// stays as it is.
void mergeAovChannels(std::vector<std::shared_ptr<MessageModel>>& messages);

}  // namespace model
