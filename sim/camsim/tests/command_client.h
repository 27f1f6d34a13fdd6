// A P2P client for the simulator tests: connects to a device and speaks the command
// channel (requests out, replies in).
#pragma once

#include <optional>
#include <string>

#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"

namespace camsim::test {

class CommandClient {
 public:
  CommandClient(const std::string& initString, const std::string& deviceId, int connectTimeoutMs = 3000);
  ~CommandClient();
  CommandClient(const CommandClient&) = delete;
  CommandClient& operator=(const CommandClient&) = delete;

  int connectAnswer() const { return connectAnswer_; }
  bool connected() const { return connectAnswer_ == P2P_OK; }
  p2p_handle handle() const { return handle_; }

  void sendCgi(const std::string& text);
  void sendNvr(const std::string& json);
  void sendLogin(const std::string& user, const std::string& password);

  // The next message of the device, or nothing within the time.
  std::optional<p2p::wire::CommandMessage> next(int timeoutMs = 2000);
  // The last read answer when next() gave nothing.
  int lastReadAnswer() const { return lastRead_; }

 private:
  void send(uint32_t kind, const std::string& payload);

  p2p_handle handle_ = 0;
  int connectAnswer_ = P2P_ERR_NOT_CONNECTED;
  int lastRead_ = P2P_OK;
};

// The reply as the app reads it: statements "name=value;" with "var " and quotes
// dropped (a small version of the app's reply reading, enough for tests).
std::string valueOf(const std::string& reply, const std::string& name);

}  // namespace camsim::test
