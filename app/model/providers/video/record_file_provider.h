// The memory-card and NVR recording index: the days of a month with NVR recordings, an
// NVR day's recordings, a card's recording files with their timelines and cached sizes,
// and emptying the card cache (<device folder>/tf_cache) and the session's card lists.
// The commands themselves belong to the session's card layer. UI thread only.
#pragma once

#include <memory>

#include "model/interface/i_small_providers.h"

namespace device {
class CameraDevice;
}

namespace model {

class RecordFileProvider final : public IRecordFileProvider {
 public:
  // Card files come in pages of this many.
  static constexpr int kCardPageSize = 100;
  // Plausible timeline lengths in seconds (AOV recordings, alarm 13, may be longer).
  static constexpr int64_t kMinTimelineSeconds = 4;
  static constexpr int64_t kMaxTimelineSeconds = 1000;
  static constexpr int64_t kMaxAovTimelineSeconds = 21600;

  QCoro::Task<DateList> getRecordMonthDate(std::string deviceId, int channelIndex, int eventMask,
                                           std::string qtime) override;
  QCoro::Task<Records> getRecordFileDayDate(std::string deviceId, int channelIndex, int eventMask,
                                            std::string qtime) override;
  QCoro::Task<std::optional<Records>> getRecordFile(std::string deviceId, bool unused, std::string dayName,
                                                    bool typeSearch) override;
  QCoro::Task<bool> clearCache(std::string deviceId) override;

  static std::string twoDigits(int64_t value);
  // The recording type of an NVR event mask.
  static int64_t recordTypeOfEventMask(int64_t mask);
  // The model of one NVR day segment (14 integers), or null.
  static std::shared_ptr<RecordFileModel> segmentRecord(const std::vector<int64_t>& segment);

  // The session of the device of the latest call.
  std::shared_ptr<device::CameraDevice> cameraDevice;
};

}  // namespace model
