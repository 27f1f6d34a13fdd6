// The controller's own fields that the views never see.
#pragma once

#include <QDateTime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/subscription.h"
#include "widgets/device_list/app_device_logic.h"

namespace platform {
template <typename T>
class SharedReply;
}

namespace widgets {

struct AppDeviceLogic::Private {
  std::optional<std::string> currentUserCoverDirLive;
  std::optional<std::string> currentUserCoverDirLiveUserId;
  std::set<std::string> refreshingNvrChannelNetworkModes;
  std::map<std::string, QDateTime> nvrChannelNetworkModeRefreshAt;
  bool loadingDeviceList = false;
  bool refreshingAllDevices = false;
  // Key channel id + "_" + day text of selectDateLocalPlay: when its month was read.
  std::map<std::string, core::PreciseTime> getNvrRecordSummaryRefreshTime;
  // Key NVR id + "-" + channel + "-" + day text.
  std::map<std::string, RecordFiles> nvrLocalFiles;
  std::map<std::string, core::PreciseTime> getNvrRecordFileRefreshTime;
  // The message days of the user's devices and the request in flight.
  std::optional<int64_t> _messageCloudSummaryUserId;
  MessageDays _messageCloudSummaryCache;
  std::optional<core::PreciseTime> _messageCloudSummaryFetchedAt;
  std::shared_ptr<platform::SharedReply<MessageDays>> _messageCloudSummaryFuture;
  std::optional<QDateTime> lastSnapshootTime;
  // Devices whose stored AOV support is being read.
  std::set<std::string> aovReads;
  // NVRs whose channel list a heartbeat is reading.
  std::set<std::string> nvrListReads;
  // The provider listener and the event-bus subscriptions; dropped in onClose.
  std::vector<core::Subscription> subscriptions;
};

}  // namespace widgets
