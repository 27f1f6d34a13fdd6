// The controller's own fields that the views never see.
#pragma once

#include <QDateTime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "widgets/device_list/app_device_logic.h"

namespace widgets {

struct AppDeviceLogic::Private {
  std::optional<std::string> currentUserCoverDirLive;
  std::optional<std::string> currentUserCoverDirLiveUserId;
  std::set<std::string> refreshingNvrChannelNetworkModes;
  std::map<std::string, QDateTime> nvrChannelNetworkModeRefreshAt;
  bool loadingDeviceList = false;
  bool refreshingAllDevices = false;
  std::map<std::string, QDateTime> getNvrRecordSummaryRefreshTime;
  std::map<std::string, std::vector<std::shared_ptr<model::RecordFileModel>>> nvrLocalFiles;
  std::map<std::string, QDateTime> getNvrRecordFileRefreshTime;
  std::optional<QDateTime> lastSnapshootTime;
  // Devices whose stored AOV support is being read.
  std::set<std::string> aovReads;
  // The provider listener and the event-bus subscriptions; dropped in onClose.
  std::vector<core::Subscription> subscriptions;
  RecordSummaries summaries;
};

}  // namespace widgets
