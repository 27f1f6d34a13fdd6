// Log upload and event tracking. The start-up registers the implementation in the
// global locator beside the provider table; callers that find none do nothing.
#pragma once

#include <QCoroTask>
#include <string>

namespace model {

class ILogProvider {
 public:
  static constexpr const char* kTypeName = "ILogProvider";
  virtual ~ILogProvider() = default;
  // Sends the logs when the cloud asks for them (after every sign-in and when the pushed
  // user-information block carries "appupdatelog"). `NeedUpdateAppLogChina` asks for the
  // app log on the log host the switch names. True: the object-storage upload succeeded
  // or the log switch answered.
  virtual QCoro::Task<bool> checkUploadLog(bool NeedUpdateAppLogChina = true) = 0;
  // One tracking event: `vstime` the event time in seconds since the epoch as text,
  // `ceparam` the event parameter as JSON text. Written to the behaviour log only while
  // privacy is agreed.
  virtual QCoro::Task<void> eventTrackingLog(std::string vstime, std::string ceparam) = 0;
};

}  // namespace model
