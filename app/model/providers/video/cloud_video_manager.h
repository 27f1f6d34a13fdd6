// The D004 cloud index: the days with recordings and a day's recording groups, asked of
// the device's storage site with its access key (which the providers obtain first).
// Group times are seconds after the local midnight; "start"/"end" texts are epoch
// seconds. One instance per process; its day cache is emptied at sign-out.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <memory>
#include <vector>

#include "model/interface/i_small_providers.h"
#include "model/providers/video/video_day_cache.h"

namespace model {

class DeviceInfo;

class CloudVideoManager {
 public:
  using Groups = std::vector<std::shared_ptr<CloudVideoGroupModel>>;
  static CloudVideoManager& getInstance();

  QCoro::Task<bool> requestCloudSummery(std::shared_ptr<DeviceInfo> device, std::shared_ptr<DateList> days,
                                        std::shared_ptr<DateList> countedDays);
  // True when the day's groups are in `output`; false for a day without any or an answer
  // that gives none. Throws CloudUnanswered when the cloud did not answer.
  QCoro::Task<bool> requestCloudVideoOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                            std::shared_ptr<Groups> output);
  void clearCache() { cache_.clear(); }

 private:
  VideoDayCache<CloudVideoGroupModel> cache_;
};

}  // namespace model
