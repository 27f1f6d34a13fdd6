// Turns command messages of channel 0 into family calls, writes the command log and
// sends the replies (converted to GBK, cut into 0x711C fragments or wrapped in the
// NVR channel envelope as needed).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fixture.h"
#include "p2p/command_wire.h"
#include "sim/common/json_lines_log.h"

namespace p2p {
class DeviceSession;
}

namespace camsim {

class Dispatcher {
 public:
  using SessionLister = std::function<std::vector<std::shared_ptr<p2p::DeviceSession>>(const std::string& deviceId)>;

  Dispatcher(const Fixture& fixture, sim::JsonLinesLog& log, SessionLister sessionsOf);

  // One message received on channel 0 of a session of the device.
  void handle(const std::shared_ptr<p2p::DeviceSession>& session, Device& device,
              const p2p::wire::CommandMessage& message);

  // Sends an unsolicited reply to every open session of the device (for an NVR
  // channel camera: to the NVR's sessions, in the channel envelope). False when the
  // device is unknown.
  [[nodiscard]] bool push(const std::string& deviceId, const Reply& reply);

  // Sends one reply on a session; channel >= 0 wraps it in the NVR envelope.
  void send(const std::shared_ptr<p2p::DeviceSession>& session, const Device& device, const Reply& reply,
            int channel);

 private:
  void handleCgi(const std::shared_ptr<p2p::DeviceSession>& session, Device& device, const std::string& text,
                 int channel, Device* replyDevice);
  void handleLogin(const std::shared_ptr<p2p::DeviceSession>& session, Device& device, const std::string& payload);
  void handleNvrJson(const std::shared_ptr<p2p::DeviceSession>& session, Device& device, const std::string& text);
  // Runs the family of the request and sends its replies; false when no family answers.
  bool run(const std::shared_ptr<p2p::DeviceSession>& session, Device& device, const Request& request,
           const Device& sendingDevice, int channel);
  void logCommand(const std::shared_ptr<p2p::DeviceSession>& session, const Device& device, int channel,
                  const char* kind, const std::string& command, const char* refused = nullptr);

  const Fixture& fixture_;
  sim::JsonLinesLog& log_;
  SessionLister sessionsOf_;
  std::mutex sendMutex_;  // keeps the fragments of one reply together
  std::atomic<uint32_t> nextMessageId_{1};
};

}  // namespace camsim
