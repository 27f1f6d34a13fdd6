// The unified cloud-storage index ("/UCS" on the gateway): the days with recordings, a
// day's recording groups per channel (as groups for cloud playback, as messages for the
// low-power views), the covers of a group's segments and one local single-segment
// playlist per segment (<documents root>/<uid>/Unite/<did>_<channel>_<startMs>.m3u8).
// One instance per process; its day caches are emptied at sign-out. UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <functional>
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

class UniteVideoManager {
 public:
  using Groups = std::vector<std::shared_ptr<CloudVideoGroupModel>>;
  using Messages = std::vector<std::shared_ptr<MessageModel>>;
  // Channel partners: a sub-channel recording starting less than this after or before.
  static constexpr int64_t kPartnerWindowMs = 2000;
  // Members of one group: a start less than this after the previous end, same key.
  static constexpr int64_t kGroupGapSeconds = 2;

  static UniteVideoManager& getInstance();

  QCoro::Task<bool> requestUniteSummery(std::shared_ptr<DeviceInfo> device, std::shared_ptr<DateList> days,
                                        std::shared_ptr<DateList> countedDays);
  // The day as groups (cloud playback) ...
  QCoro::Task<bool> requestUniteVideoOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                            std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                            std::shared_ptr<Groups> output,
                                            std::optional<QDateTime> historyVisibleStart = std::nullopt);
  // ... or as messages with a timeline (low-power views). Both throw CloudUnanswered when
  // the cloud did not answer the day.
  QCoro::Task<bool> requestUniteMessagesOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                               std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                               std::shared_ptr<Messages> output,
                                               std::optional<QDateTime> historyVisibleStart = std::nullopt);
  // Fills the eight cover and video lists; the channel-0 videos, none without a user.
  QCoro::Task<std::optional<TextList>> requestUniteVideoCloudUrls(std::shared_ptr<CloudVideoGroupModel> group);
  QCoro::Task<std::optional<TextList>> requestUniteVideoMessageUrls(std::shared_ptr<MessageModel> message);

  void clearCache();

  // The addresses, provider, bucket and "userid" of a device's requests.
  struct Endpoints {
    std::string summary, timelines, cover, m3u8File, provider, bucket, userid;
  };

 private:
  struct DayRead;
  QCoro::Task<std::optional<DayRead>> readDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                              std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                              QDateTime visibleStart);
  // A day through its cache: `make` builds the model of group i of the read day.
  template <typename Model>
  QCoro::Task<bool> requestDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                               std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                               std::shared_ptr<std::vector<std::shared_ptr<Model>>> output,
                               std::optional<QDateTime> historyVisibleStart, VideoDayCache<Model>& cache,
                               std::function<std::shared_ptr<Model>(const DayRead&, size_t)> make);
  struct UrlJob;
  QCoro::Task<std::optional<TextList>> fillUrls(std::shared_ptr<UrlJob> job);

  VideoDayCache<CloudVideoGroupModel> groupCache_;
  VideoDayCache<MessageModel> messageCache_;
};

}  // namespace model
