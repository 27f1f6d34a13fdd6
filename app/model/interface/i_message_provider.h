// Alarm messages; the favourites provider has the same contract.
#pragma once

#include <QCoroTask>

#include "model/interface/provider_types.h"

namespace model {

class IMessageProvider {
 public:
  static constexpr const char* kTypeName = "IMessageProvider";
  virtual ~IMessageProvider() = default;

  // Callers pass the end of the range before its start (a day: its last millisecond,
  // then its midnight).
  virtual QCoro::Task<std::vector<std::shared_ptr<MessageModel>>> getMessagesV2(
      std::vector<std::shared_ptr<MessageDeviceFilter>> devices, std::vector<std::shared_ptr<MessageTypeFilter>> types,
      int64_t end, int64_t start) = 0;
  // Empties the held list and the deleted records, cancels requests under way and takes
  // a new cancellation token for later ones.
  virtual QCoro::Task<void> cleanMessage() = 0;
  // Devices whose messages are left out of the results.
  virtual TextList removeDidBecauseAuth() const = 0;
};

class IFavoritesProvider : public IMessageProvider {
 public:
  static constexpr const char* kTypeName = "IFavoritesProvider";
};

}  // namespace model
