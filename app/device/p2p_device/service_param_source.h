// The P2P service parameter of a client-id group (the id's first four characters):
// the stored one, else the one the device authentication service ("/getInitstring")
// gives, which is stored for the next time, else the group's configured init string.
// A group is asked for once at a time: every session of the group that needs the
// parameter while the request is out awaits that one answer, and the device list asks
// for its groups as soon as it is read, so a connect finds the answer there. A failed
// request is not kept: the next caller asks again. UI thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shared_reply.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class ServiceParamSource {
 public:
  static constexpr std::size_t kGroupKeyLength = 4;

  static ServiceParamSource& instance();

  // The group of a client id; none for an id too short to have one.
  static std::optional<std::string> groupOf(const std::string& clientId);

  // The group's parameter; none when the store, the service and the table have none.
  QCoro::Task<std::optional<std::string>> paramOf(std::string group);
  // Starts asking for the groups of these device ids that are not stored yet. Virtual
  // ids are left out: their client id (and so their group) comes from a service first.
  void prefetch(const std::vector<std::string>& deviceIds);
  // How many groups are being asked for (their answers not in yet).
  std::size_t requestsOut() const { return pending_.size(); }

 private:
  using Answer = std::shared_ptr<platform::SharedReply<std::optional<std::string>>>;

  QCoro::Task<void> ask(std::string group, Answer answer);

  std::map<std::string, Answer> pending_;
};

}  // namespace device
