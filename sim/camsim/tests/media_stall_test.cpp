// Held-back media: a stalled camera (or one NVR channel) sends no live video or sound
// while its session stays open and its commands are answered; a resume lets the
// media flow again. Other devices and channels go on meanwhile. A stalled card holds
// its playback and sends the rest once it resumes.
#include <chrono>
#include <set>

#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using nlohmann::ordered_json;

// Tests start live or recorded streams, stall them through control commands and sort what arrives
// in fixed time windows by record type and channel. After a stall, a first short read takes what
// was already sent, and only the next window is judged. Commands sent meanwhile show that the
// session still works. The streams are small, so that a window of a second or so holds enough
// records to judge.
constexpr const char* kStallFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw", "media": {"width": 160, "height": 120, "fps": 15}},
  {"id": "CAM2", "password": "pw", "media": {"width": 160, "height": 120, "fps": 15}},
  {"id": "NVR1", "kind": "nvr", "password": "pw",
   "channels": [{"media": {"width": 160, "height": 120, "fps": 15}},
                {"media": {"width": 160, "height": 120, "fps": 15}}]},
  {"id": "CARD1", "password": "pw",
   "card": {"files": [{"start": "20261217100000", "type": 1, "frames": 45}]}}
]})";

// Lowest byte first: 55 AA 15 A8 gives 0xA815AA55. The top byte is made unsigned before the shift,
// because 0xA8 moved up by 24 bits does not fit a signed int. The caller makes sure that four
// bytes are there.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// What arrived on the live channel within the window: record types and channel bytes.
struct Arrived {
  // Counts everything received, even a record cut off by the end of the window, so 0 means
  // complete silence.
  size_t bytes = 0;
  std::set<int> types;
  std::set<int> channels;
};

class MediaStallTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kStallFixture); }
  void TearDown() override {
    // The held-back set is camsim's process-wide state: a failed case leaves nothing behind.
    for (const char* id : {"CAM1", "NVR1", "NVR1_1", "CARD1"}) control(id, "resume");
    // Comes last, since the resumes above still need the running simulator.
    SimulatorTest::TearDown();
  }

  // Hands over the parsed object directly and drops the error text; tests of refusals call the
  // simulator themselves.
  bool control(const char* device, const char* state) {
    return simulator->control(ordered_json{{"cmd", "stall_media"}, {"device", device}, {"state", state}}, nullptr);
  }

  // Reads the live channel (or another) for `ms`; records are cut by their heads.
  static Arrived readLive(CommandClient& client, int ms, int channel = 1) {
    Arrived out;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buffer(64 * 1024);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      int size = static_cast<int>(buffer.size());
      p2p_client_read(client.handle(), channel, buffer.data(), &size, 50);
      if (size > 0) bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + size);
    }
    out.bytes = bytes.size();
    // A record is a head of 32 bytes and a payload whose length stands at byte 16: with 100
    // payload bytes, the next head is at 132. Only the head has to be complete, so a record with a
    // cut payload still counts. The walk ends where the marker is missing, so types and channels
    // are found only when the window begins at a head.
    for (size_t at = 0; at + 32 <= bytes.size() && le32(bytes, at) == 0xA815AA55u; at += 32 + le32(bytes, at + 16)) {
      out.types.insert(bytes[at + 4]);
      out.channels.insert(bytes[at + 26]);
    }
    return out;
  }
};

TEST_F(MediaStallTest, AStalledCameraSendsNoMediaButAnswersAndResumes) {
  auto& stalled = connect("CAM1");
  auto& moving = connect("CAM2");
  for (auto* client : {&stalled, &moving}) {
    client->sendCgi("livestream.cgi?streamid=10&substream=2&");
    client->sendCgi("audiostream.cgi?streamid=7&");
    // Answers the sound command; the video command before it sends no reply of its own.
    EXPECT_EQ(valueOf(replyText(*client, 24625), "result"), "0");
  }
  const Arrived before = readLive(stalled, 600);
  EXPECT_TRUE(before.types.count(0) && before.types.count(7)) << "video and sound flow before the stall";

  ASSERT_TRUE(control("CAM1", "stall"));
  readLive(stalled, 200);  // what was on the way before the stall
  (void)readLive(moving, 200);
  EXPECT_EQ(readLive(stalled, 800).bytes, 0u) << "nothing leaves a stalled camera";
  const Arrived other = readLive(moving, 500);
  // Either picture type will do, since a window of 500 ms need not contain a key frame.
  EXPECT_TRUE(other.types.count(1) || other.types.count(0)) << "another camera goes on";
  stalled.sendCgi("get_status.cgi?");
  EXPECT_FALSE(replyText(stalled, 0x6001).empty()) << "commands are still answered";

  ASSERT_TRUE(control("CAM1", "resume"));
  // Long enough to reach the next key frame. Neither stream is requested again, so both continue
  // from the commands sent at the start.
  const Arrived after = readLive(stalled, 1500);
  EXPECT_TRUE(after.types.count(0)) << "a key frame within the next group of pictures";
  EXPECT_TRUE(after.types.count(7)) << "the sound again";

  std::string error;
  EXPECT_FALSE(simulator->control(ordered_json::parse(R"({"cmd":"stall_media","device":"CAM1","state":"maybe"})"),
                                  &error));
  EXPECT_NE(error.find("stall or resume"), std::string::npos);
  EXPECT_FALSE(simulator->control(ordered_json::parse(R"({"cmd":"stall_media","device":"NOPE","state":"stall"})"),
                                  &error));
}

TEST_F(MediaStallTest, AStalledNvrChannelStopsAloneAndTheWholeNvrStopsAll) {
  auto& client = connect("NVR1");
  // `chns` 3 sets bits 0 and 1, so both channels stream.
  client.sendNvr(R"({"live_start":{"chns":3,"streammask":0}})");
  ASSERT_TRUE(client.next());
  EXPECT_EQ(readLive(client, 600).channels, (std::set<int>{0, 1}));

  ASSERT_TRUE(control("NVR1_1", "stall"));
  readLive(client, 200);
  // The exact set is compared: channel 0 must be present and channel 1 must be missing.
  EXPECT_EQ(readLive(client, 800).channels, (std::set<int>{0})) << "only the other channel goes on";
  ASSERT_TRUE(control("NVR1", "stall"));
  readLive(client, 200);
  EXPECT_EQ(readLive(client, 800).bytes, 0u);
  client.sendNvr(R"({"heart":{}})");
  EXPECT_TRUE(client.next()) << "the NVR still answers";

  ASSERT_TRUE(control("NVR1", "resume"));
  // Each stall is lifted under the name it was set with, so the test does not rely on the NVR's
  // resume freeing a channel that was stalled by itself.
  ASSERT_TRUE(control("NVR1_1", "resume"));
  EXPECT_EQ(readLive(client, 1000).channels, (std::set<int>{0, 1}));
}

TEST_F(MediaStallTest, AStalledCardHoldsItsTimeLineAndSendsItWholeAfterTheResume) {
  auto& client = connect("CARD1");
  // `ntsamp` 1797501600 is 2026-12-17 10:00:00 UTC, the start of the card's only file, so the
  // whole recording is asked for.
  const std::string start = "livestream.cgi?streamid=5&recch=2&key=1&framenum=0&ntsamp=1797501600&";
  client.sendCgi(start);
  const Arrived whole = readLive(client, 1500, 2);
  // Must hold first: without the end marker, `whole.bytes` would be the size of a part and useless
  // for the comparison below.
  ASSERT_TRUE(whole.types.count(0xFF)) << "the time line with its end marker";

  ASSERT_TRUE(control("CARD1", "stall"));
  client.sendCgi(start);
  EXPECT_EQ(readLive(client, 800, 2).bytes, 0u) << "nothing leaves a stalled card";
  client.sendCgi("get_status.cgi?");
  EXPECT_FALSE(replyText(client, 0x6001).empty()) << "commands are still answered";
  ASSERT_TRUE(control("CARD1", "resume"));
  const Arrived after = readLive(client, 1500, 2);
  // The same start command is sent both times, so equal sizes show that the stall neither lost nor
  // repeated anything.
  EXPECT_EQ(after.bytes, whole.bytes) << "the held time line follows whole";
  EXPECT_TRUE(after.types.count(0xFF));
}

}  // namespace
}  // namespace camsim::test
