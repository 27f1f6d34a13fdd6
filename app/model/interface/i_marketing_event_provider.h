// Tracking authorisation of the marketing events.
#pragma once

#include <QCoroTask>

namespace model {

class IMarketingEventProvider {
 public:
  static constexpr const char* kTypeName = "IMarketingEventProvider";
  virtual ~IMarketingEventProvider() = default;
  virtual QCoro::Task<void> syncTrackingAuthorization() = 0;
};

}  // namespace model
