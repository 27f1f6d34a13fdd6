// camsim as a child process through the test-support launcher: ready file, a command
// round trip, the log and control lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "camsim_fixture.h"
#include "command_client.h"

namespace {

using camsim::test::CommandClient;
using camsim::test::valueOf;
using testsupport::CamsimFixture;

TEST(CamsimProcessTest, ServesLogsAndTakesControlLines) {
  std::string error;
  auto camsim = CamsimFixture::start(
      nlohmann::json::parse(R"({"devices":[{"id":"CAM1","password":"pw","status":{"alias":"porch"}}]})"), &error);
  ASSERT_TRUE(camsim) << error;
  EXPECT_EQ(camsim->initString(), "127.0.0.1:" + std::to_string(camsim->port()));

  CommandClient client(camsim->initString(), "CAM1");
  ASSERT_TRUE(client.connected());
  client.sendLogin("admin", "pw");
  // Replies come in the order the device sends them, so the answer to the login is taken off here;
  // otherwise the next read would return it in place of the status reply.
  ASSERT_TRUE(client.next());
  client.sendCgi("get_status.cgi?");
  auto reply = client.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->id, 0x6001u);
  EXPECT_EQ(valueOf(reply->payload, "alias"), "porch");

  // The login counts as a command too: it is entry 0 and the CGI request is entry 1. The size is
  // asserted first because the next check indexes entry 1.
  const auto commands = camsim->commands("CAM1");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1]["command"], "get_status.cgi?");

  ASSERT_TRUE(camsim->control({{"cmd", "push"}, {"device", "CAM1"}, {"reply_id", 0x7200}, {"text", "var a=1;"}}));
  reply = client.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->id, 0x7200u);
  EXPECT_FALSE(camsim->control({{"cmd", "push"}, {"device", "NOBODY"}}));
  // A line with a member of the wrong kind is refused; camsim goes on.
  EXPECT_FALSE(camsim->control({{"cmd", "push"}, {"device", 5}}));
  // Pushing again under a new id shows two things: camsim still runs after the refusals, and
  // neither refused line sent a message, since that would be read here ahead of 0x7201.
  ASSERT_TRUE(camsim->control({{"cmd", "push"}, {"device", "CAM1"}, {"reply_id", 0x7201}, {"text", "var b=2;"}}));
  reply = client.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->id, 0x7201u);

  camsim->stop();
  EXPECT_FALSE(client.next(2000));
}

TEST(CamsimProcessTest, BadFixtureFailsWithCamsimsMessage) {
  std::string error;
  // The device has a kind but no "id", so start gives back nothing and the launcher's error text
  // has to carry camsim's own complaint.
  auto camsim = CamsimFixture::start(nlohmann::json::parse(R"({"devices":[{"kind":"camera"}]})"), &error);
  EXPECT_FALSE(camsim);
  EXPECT_NE(error.find("\"id\" is missing"), std::string::npos) << error;
}

}  // namespace
