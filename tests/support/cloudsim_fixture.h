// Starts cloudsim for a test: a test CA and a server certificate (for 127.0.0.1 to
// 127.0.0.4 and localhost) made with the openssl command line, an ephemeral port on
// the given loopback addresses, and the request log the test reads. Stops it (by its
// process) when destroyed. Needs a Qt application object.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class QProcess;
class QTemporaryDir;

namespace testsupport {

class CloudsimFixture {
 public:
  struct Options {
    // The cloud's data; null: defaultFixture().
    nlohmann::ordered_json fixture;
    std::vector<std::string> listen = {"127.0.0.1", "127.0.0.2"};
    // The server's certificate and key (PEM); empty: the one signed by the test CA.
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
    bool probe = false;  // the P2P service probe on a port of its own (TCP and UDP), probePort()
    // Further command-line options (e.g. the MQTT side's broker, docs/cloudsim.md).
    std::vector<std::string> extraArguments;
  };
  // The server certificate and key signed by the test CA (a broker serves them too).
  static std::filesystem::path serverCertificatePath();
  static std::filesystem::path serverKeyPath();

  // The data of sim/cloudsim/fixtures/default.json.
  static nlohmann::ordered_json defaultFixture();
  // The cloudsim executable of this build.
  static std::string program();

  explicit CloudsimFixture(Options options);
  CloudsimFixture() : CloudsimFixture(Options{}) {}
  ~CloudsimFixture();
  CloudsimFixture(const CloudsimFixture&) = delete;
  CloudsimFixture& operator=(const CloudsimFixture&) = delete;

  // False (with the reason in error()) when cloudsim did not start.
  bool started() const { return port_ > 0; }
  const std::string& error() const { return error_; }

  int port() const { return port_; }
  // The plain-HTTP listener on 127.0.0.1 (the older firmware host).
  int httpPort() const { return httpPort_; }
  // The P2P service probe's port (TCP and UDP) with Options::probe; else 0.
  int probePort() const { return probePort_; }
  // "127.0.0.1:<port>" and "https://127.0.0.1:<port>".
  std::string hostPort(const std::string& address = "127.0.0.1") const;
  std::string baseUrl(const std::string& address = "127.0.0.1") const;
  std::filesystem::path caPath() const;
  std::filesystem::path requestLogPath() const;

  // The request log, one object per request in arrival order.
  std::vector<nlohmann::json> requests() const;
  std::vector<nlohmann::json> requestsTo(const std::string& path) const;
  // Waits (running the event loop) until `count` requests to `path` arrived.
  bool waitForRequests(const std::string& path, size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Holds requests to `path` back by `ms` before they are answered (0: no delay).
  bool setDelay(const std::string& path, std::chrono::milliseconds delay);
  // Answers requests to `path` with `status` and `body` whatever they carry (0: no
  // longer).
  [[nodiscard]] bool setStatus(const std::string& path, int status,
                               const nlohmann::json& body = nlohmann::json::object());
  // Sends a control line (docs/cloudsim.md) and waits for its "ok".
  bool control(const nlohmann::json& command);

  // The cloud's outages. pause() stops cloudsim by a signal (SIGSTOP: connections are
  // accepted and left open, nothing is answered) and returns once all its threads stand
  // still (false when they did not within 5 s); resume() lets it go on; kill() ends
  // it (SIGKILL: its ports closed) and restart() starts it again with the same fixture on
  // the same main and plain-HTTP ports (false, with error(), when it did not come up on
  // them; the wake-up servers and the probe get new ones).
  bool pause();
  void resume();
  void kill();
  bool restart();

  // The wake-up servers' ports, when the fixture has "wakeup":
  // {"wifi":{"master":port,"nodes":[port,...]},"mobile":{...}}; null otherwise.
  const nlohmann::json& wakeupPorts() const { return wakeupPorts_; }

 private:
  // Starts cloudsim with `arguments_` and `listenPorts` (its main and plain-HTTP ports;
  // 0: ephemeral) and reads the ports it got.
  void launch(const std::vector<std::string>& listenPorts);

  std::unique_ptr<QTemporaryDir> dir_;
  std::vector<std::string> arguments_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
  int httpPort_ = 0;
  int probePort_ = 0;
  std::string error_;
  nlohmann::json wakeupPorts_;
};

}  // namespace testsupport
