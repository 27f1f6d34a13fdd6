// A device's AOV records and event messages of one day, as the cloud playback
// timelines take them: the AOV list (with a second ask through the unite branch for a
// device whose unite mark is not known yet), then the day's event messages and the
// held picture messages, merged into it.
#pragma once

#include <QDate>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <string>

#include "pages/app_cloud_play/cloud_record_status.h"

namespace model {
class IAovVideoProvider;
class IMessageProvider;
}  // namespace model
namespace widgets {
class AppDeviceState;
}
namespace pages {
class AppCloudPlayState;
}

namespace pages::cloud_play {

struct CloudDayMessageSources {
  model::IAovVideoProvider* aov = nullptr;       // none: no AOV records
  model::IMessageProvider* messages = nullptr;   // none: no event messages
  std::function<Messages()> heldMessages;         // the messages already loaded (may be empty)
  widgets::AppDeviceState* deviceState = nullptr;  // where a found unite mark is written
};

// The day's event messages of the device, with the held picture-only messages of that
// day that the cloud's answer does not hold.
QCoro::Task<Messages> requestCloudEventMessagesOneDay(CloudDayMessageSources sources, std::string deviceId, QDate day);

// The day's AOV records and event messages, merged and sorted. A device found on the
// unite branch is marked a unite device (and its timeline support set).
QCoro::Task<Messages> requestAovCloudVideoOneDayWithUniteFallback(CloudDayMessageSources sources, std::string deviceId,
                                                                  QDate day, int cycleDays,
                                                                  std::shared_ptr<model::DeviceModel> device);

// The day's list, kept in the tab's `filterMessageMap` under the device-day key: fetched
// when forced or not kept yet (an empty answer is not kept, so the day is asked again),
// else a copy of the kept list. `onFound` gets a non-empty list (the device's cloud
// record status follows it). After a fetch the device's AOV records of all kept days
// are listed again in `allMessageRecordTimes`.
QCoro::Task<Messages> dealGetAovCloudVideoOneDay(std::shared_ptr<AppCloudPlayState> state,
                                                 CloudDayMessageSources sources, std::string deviceId, QDate day,
                                                 int cycleDays, bool force, std::shared_ptr<model::DeviceModel> device,
                                                 std::function<void(const Messages&)> onFound = {});

}  // namespace pages::cloud_play
