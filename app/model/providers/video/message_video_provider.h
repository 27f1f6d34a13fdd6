// The video of an alarm message: the alarm files of its D009 file id, the D004 cloud
// recording holding its file id (through the device's access key), a battery device's
// recording on the unified cloud, or a unified-cloud segment. Lookups run one at a time
// in call order (SyncQueue). Also hands out a device's D004 site and access key
// (getCloudLicensekey). UI thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/interface/i_small_providers.h"
#include "model/providers/video/sync_queue.h"

namespace cloud_api::http {
class CancelToken;
}

namespace model {

class DeviceInfo;
class MessageDetail;

class MessageVideoProvider final : public IMessageVideoProvider {
 public:
  using Result = std::optional<TextList>;
  using Queue = SyncQueue<Result, std::shared_ptr<MessageModel>>;
  // A kept D004 address is used again while younger than this.
  static constexpr int64_t kCloudVideoUrlHoldSeconds = 3600;
  // A unified-cloud message matches a segment up to this long before it starts.
  static constexpr int64_t kUniteLookAheadMs = 2000;

  QCoro::Task<std::optional<TextList>> getMessageVideo(std::shared_ptr<MessageModel> message) override;
  QCoro::Task<int64_t> getCloudLicensekey(std::string deviceId) override;

  // Queues the lookup and answers its future (getMessageVideo awaits it).
  CancelFuture<Result> requestMessageVideo(std::shared_ptr<MessageModel> message);
  // The future of the latest lookup of a message key still running.
  std::optional<CancelFuture<Result>> pendingLookup(const std::string& messageKey) const;

  static bool checkCompleter(const platform::SharedReply<Result>* completer) {
    return !completer || !completer->ready();
  }

 private:
  using Event = Queue::Event;
  QCoro::Task<Result> _getSyncVideo(std::shared_ptr<Event> event, std::shared_ptr<MessageModel> message);
  QCoro::Task<Result> _getVideo(std::shared_ptr<MessageModel> message, std::shared_ptr<Event> event);
  QCoro::Task<TextList> _requestMessageVideo(std::shared_ptr<MessageModel> message,
                                             std::shared_ptr<cloud_api::http::CancelToken> cancelToken);
  QCoro::Task<std::optional<std::string>> _requestCloudVideo(std::shared_ptr<MessageModel> message,
                                                             std::shared_ptr<cloud_api::http::CancelToken> cancelToken);
  QCoro::Task<Result> _requestUniteCloudVideo(std::shared_ptr<MessageModel> message, QDateTime visibleStart);
  QCoro::Task<std::optional<std::string>> _requestBatteryVideo(std::shared_ptr<MessageModel> message,
                                                               std::shared_ptr<const MessageDetail> detail);

  Queue _queue;
  std::map<std::string, CancelFuture<Result>> _cancelMap;
};

// The D004 segment key of a message in a cloud day's recording groups (each with its
// "original" files): the file whose "eventMark" holds the file id, else the one whose
// span holds the message's second of the day, else the first that starts after it.
std::optional<std::string> cloudMessageSegmentKey(const std::vector<nlohmann::json>& groups, const std::string& fileId,
                                                  int64_t second);

}  // namespace model
