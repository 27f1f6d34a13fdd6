// The command line of cloudsim.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cloudsim {

struct CommandLine {
  std::filesystem::path fixture;
  std::filesystem::path certificate;  // PEM, the server certificate (chain)
  std::filesystem::path privateKey;   // PEM
  std::vector<std::string> listen;    // loopback addresses, all on one port
  int port = 0;                       // 0: an ephemeral port
  std::filesystem::path log;          // the request log (JSON lines)
  std::filesystem::path readyFile;    // {"port", "pid"} once listening
  std::optional<int> httpPort;        // a plain-HTTP listener (older firmware host); 0: ephemeral
  int wakeWifiPort = 0;               // the wake-up masters (0: ephemeral ports)
  int wakeMobilePort = 0;
  std::optional<int> probePort;       // the P2P service probe on TCP and UDP; 0: a free port
  // The MQTT side: the broker ("127.0.0.1:port"), its CA, cloudsim's user there and
  // the file holding that user's password. No broker: no MQTT side.
  std::string mqttBroker;
  std::filesystem::path mqttCa;
  std::string mqttUser = "cloudsim";
  std::filesystem::path mqttPasswordFile;
};

// Options come as "--name value" pairs; --listen may repeat (default 127.0.0.1).
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string* error);

// Whether the text is a loopback address (127.0.0.0/8 or ::1): the only kind cloudsim
// listens on.
bool isLoopbackAddress(const std::string& address);

}  // namespace cloudsim
