// Runs a Simulator in the test process on a loopback port, with its log in a
// temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "command_client.h"
#include "simulator.h"

namespace camsim::test {

class SimulatorTest : public ::testing::Test {
 protected:
  void startWith(const char* fixtureJson) {
    dir = std::filesystem::temp_directory_path() /
          ("camsim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    std::string error;
    simulator = Simulator::start(loadFixture(nlohmann::ordered_json::parse(fixtureJson)), "127.0.0.1:0",
                                 dir / "log.jsonl", &error);
    ASSERT_TRUE(simulator) << error;
  }

  void TearDown() override {
    clients.clear();
    simulator.reset();
    std::filesystem::remove_all(dir);
  }

  // A session of the device, logged in with the fixture's password unless login is false
  // (camsim answers no command before a login).
  CommandClient& connect(const std::string& deviceId, bool login = true) {
    clients.push_back(std::make_unique<CommandClient>(simulator->initString(), deviceId));
    EXPECT_TRUE(clients.back()->connected()) << p2p_error_name(clients.back()->connectAnswer());
    if (login) {
      const auto device = simulator->fixture().find(deviceId);
      clients.back()->sendLogin("admin", device ? device->password() : "");
      EXPECT_TRUE(clients.back()->next()) << "no login reply";
    }
    return *clients.back();
  }

  // The reply text of the next message, which must have the given id.
  std::string replyText(CommandClient& client, uint32_t id) {
    auto message = client.next();
    if (!message) {
      ADD_FAILURE() << "no reply: " << p2p_error_name(client.lastReadAnswer());
      return {};
    }
    EXPECT_EQ(message->id, id);
    return message->payload;
  }

  // The log's complete lines: the simulator may be writing the last one as it is read.
  std::vector<nlohmann::json> logEntries() const {
    std::vector<nlohmann::json> out;
    const std::string text = logText();
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    return out;
  }

  std::string logText() const {
    std::ifstream in(dir / "log.jsonl");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  static inline int counter = 0;
  std::filesystem::path dir;
  std::unique_ptr<Simulator> simulator;
  std::vector<std::unique_ptr<CommandClient>> clients;
};

}  // namespace camsim::test
