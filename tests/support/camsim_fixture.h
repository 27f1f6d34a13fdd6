// Starts camsim as a child process on an ephemeral loopback port for a test, and
// reads its JSON-lines command log. The process stops when the object goes.
//
//   std::string error;
//   auto camsim = CamsimFixture::start(nlohmann::json::parse(R"({"devices":[{"id":"CAM1"}]})"), &error);
//   ASSERT_TRUE(camsim) << error;
//   p2p_client_connect(handle, camsim->initString().c_str(), 3000);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace testsupport {

class CamsimFixture {
 public:
  // The fixture as JSON (written to a file in the work folder) or as a file. Waits up
  // to 10 s for camsim to listen; null with *error (including camsim's output) on failure.
  static std::unique_ptr<CamsimFixture> start(const nlohmann::json& fixture, std::string* error);
  static std::unique_ptr<CamsimFixture> startWithFile(const std::filesystem::path& fixtureFile, std::string* error);
  ~CamsimFixture();
  CamsimFixture(const CamsimFixture&) = delete;
  CamsimFixture& operator=(const CamsimFixture&) = delete;

  const std::string& initString() const { return initString_; }
  uint16_t port() const { return port_; }
  // The access-point endpoint (plain HTTP on 127.0.0.1), see sim/camsim/access_point.h.
  uint16_t apPort() const { return apPort_; }
  // The UDP port (on 127.0.0.1) that answers the LAN search probe (sim/camsim/lan/).
  uint16_t lanPort() const { return lanPort_; }
  const std::filesystem::path& logPath() const { return logPath_; }
  const std::filesystem::path& workDir() const { return workDir_; }

  // From now on the log reads below see only the entries camsim writes after this
  // call: a test of a suite that shares camsim sees its own (CamsimSuite marks the
  // log as each test starts).
  void markLog();
  // Every log entry so far (since the mark).
  std::vector<nlohmann::json> readLog() const;
  // The entries of commands received (those with "command"), of one device or all.
  std::vector<nlohmann::json> commands(const std::string& deviceId = {}) const;
  // Waits until an entry (since the mark) matches; false after the time-out.
  bool waitForLog(const std::function<bool(const nlohmann::json&)>& match,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Sends a control command (docs/camsim.md) and waits for camsim to carry it out;
  // false when it failed or did not answer in time.
  bool control(const nlohmann::json& command, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Ends the process (SIGTERM, then SIGKILL after 5 s). Called by the destructor.
  void stop();

 private:
  CamsimFixture() = default;
  bool launch(const std::filesystem::path& fixtureFile, std::string* error);

  std::filesystem::path workDir_;
  std::filesystem::path logPath_;
  std::string initString_;
  uint16_t port_ = 0;
  uint16_t apPort_ = 0;
  uint16_t lanPort_ = 0;
  std::uintmax_t logStart_ = 0;  // the mark: a byte offset into the log
  pid_t pid_ = -1;
  int controlFd_ = -1;
  int nextSeq_ = 1;
};

}  // namespace testsupport
