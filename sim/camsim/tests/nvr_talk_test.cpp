// An NVR's talk channel: "live_talk" opens it for a channel that streams on the
// session and closes it again; talk packets that come meanwhile are logged with that
// channel.
#include <chrono>
#include <thread>

#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using nlohmann::ordered_json;

constexpr const char* kTalkNvrFixture = R"({"devices": [
  {"id": "NVR1", "kind": "nvr", "password": "pw",
   "channels": [{"media": {"width": 160, "height": 120, "fps": 15}},
                {"media": {"width": 160, "height": 120, "fps": 15}},
                {"media": {"width": 160, "height": 120, "fps": 15}}]}
]})";

// One talk packet as the app sends it: a 32-byte head and `length` bytes of sound.
std::vector<uint8_t> nvrTalkPacket(uint32_t length) {
  std::vector<uint8_t> packet(32 + length, 0x33);
  std::fill(packet.begin(), packet.begin() + 32, 0);
  const uint8_t start[4] = {0x55, 0xAA, 0x15, 0xA8};
  std::copy(start, start + 4, packet.begin());
  packet[4] = 6;  // frame type
  for (int i = 0; i < 4; ++i) packet[16 + i] = static_cast<uint8_t>(length >> (8 * i));
  packet[27] = 2;  // talk codec
  return packet;
}

class NvrTalkTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kTalkNvrFixture); }

  std::string answer(CommandClient& client, const std::string& json) {
    client.sendNvr(json);
    const auto reply = client.next();
    return reply ? reply->payload : std::string("(none)");
  }
  std::vector<nlohmann::json> entries(const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& e : logEntries()) {
      if (e.value("event", "") == event) out.push_back(e);
    }
    return out;
  }
  void sendTalk(CommandClient& client, int packets) {
    for (int i = 0; i < packets; ++i) {
      const auto packet = nvrTalkPacket(160);
      ASSERT_EQ(p2p_client_write(client.handle(), 3, packet.data(), static_cast<int>(packet.size())),
                static_cast<int>(packet.size()));
    }
  }
  bool waitTalk(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (entries("talk").size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

TEST_F(NvrTalkTest, RequestsAreCheckedAndOnlyAStreamingChannelOpens) {
  auto& client = connect("NVR1");
  ASSERT_EQ(answer(client, R"({"live_start":{"chns":5,"streammask":0}})"), R"({"live_start":{"result":0}})");
  const struct {
    const char* request;
    int result;
  } cases[] = {
      {R"({"live_talk":{"start":1}})", -1},            // no channel
      {R"({"live_talk":{"chn":0}})", -1},              // no start
      {R"({"live_talk":{"start":2,"chn":0}})", -1},    // start is 0 or 1
      {R"({"live_talk":{"start":1,"chn":"0"}})", -1},  // a number
      {R"({"live_talk":{"start":1,"chn":64}})", -1},   // 0 to 63
      {R"({"live_talk":{"start":1,"chn":1}})", -1},    // channel 1 does not stream
      {R"({"live_talk":[]})", -1},
      {R"({"live_talk":{"start":1,"chn":2}})", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(client, c.request), R"({"live_talk":{"result":)" + std::to_string(c.result) + "}}") << c.request;
  }
  const auto opened = entries("live_talk");
  ASSERT_EQ(opened.size(), 1u) << "refusals log nothing";
  EXPECT_EQ(opened[0]["chn"], 2);
  EXPECT_EQ(opened[0]["start"], 1);
}

TEST_F(NvrTalkTest, PacketsAreLoggedWithTheOpenChannelUntilItCloses) {
  auto& client = connect("NVR1");
  ASSERT_EQ(answer(client, R"({"live_start":{"chns":7,"streammask":0}})"), R"({"live_start":{"result":0}})");
  ASSERT_EQ(answer(client, R"({"live_talk":{"start":1,"chn":1}})"), R"({"live_talk":{"result":0}})");
  sendTalk(client, 3);
  ASSERT_TRUE(waitTalk(3));
  for (const auto& e : entries("talk")) {
    EXPECT_EQ(e["device"], "NVR1");
    EXPECT_EQ(e["chn"], 1);
    EXPECT_EQ(e["length"], 160);
    EXPECT_EQ(e["codec"], 2);
  }
  // A stop names a channel, and closes the one recorded as open.
  ASSERT_EQ(answer(client, R"({"live_talk":{"start":0,"chn":0}})"), R"({"live_talk":{"result":0}})");
  const auto talks = entries("live_talk");
  ASSERT_EQ(talks.size(), 2u);
  EXPECT_EQ(talks[1]["closed"], 1);
  sendTalk(client, 2);
  // The reader takes them at once on loopback; they must be gone before the next open.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(entries("talk").size(), 3u) << "nothing is logged while closed";
  ASSERT_EQ(answer(client, R"({"live_talk":{"start":1,"chn":2}})"), R"({"live_talk":{"result":0}})");
  sendTalk(client, 1);
  ASSERT_TRUE(waitTalk(4));
  const auto all = entries("talk");
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(all.back()["chn"], 2);
}

}  // namespace
}  // namespace camsim::test
