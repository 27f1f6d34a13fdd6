// An NVR's replay slots against a raw P2P client: "pb_start" plays a channel camera's
// recordings from the play time in a slot, "pb_ctrl" pauses, resumes and speeds a slot
// up, "pb_stop" ends one slot or all, and a channel another session replays is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "channel_records.h"
#include "p2p/p2p_client.h"
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using nlohmann::json;

// Channel cameras 1 and 2 recorded 150 pictures (a key picture every 15) from 10:00:00,
// camera 1 over 10 s, camera 2 over 20 s.
constexpr const char* kReplayFixture = R"({"devices": [
  {"id": "NVRP", "kind": "nvr", "password": "npw", "channels": [
    {"chn": 1, "card": {"files": [{"start": "20261217100000", "frames": 150, "gop": 15, "duration_s": 10}]}},
    {"chn": 2, "card": {"files": [{"start": "20261217100000", "frames": 150, "gop": 15, "duration_s": 20}]}}
  ]}
]})";

// A start text as the app writes it, with the members it varies.
std::string startText(uint64_t mask, const std::string& ptime, int pdown, int pindex, int ver = 2) {
  return R"({"pb_start":{"chns":)" + std::to_string(mask) +
         R"(,"emask":-1,"stime":[2026,12,17,10,0,0],"etime":[2026,12,18,10,0,0],"ptime":[)" + ptime +
         R"(],"pbkey":7,"pdown":)" + std::to_string(pdown) + R"(,"pindex":)" + std::to_string(pindex) +
         R"(,"ver":)" + std::to_string(ver) + "}}";
}

std::string controlText(int pause, int speed, int pindex) {
  return R"({"pb_ctrl":{"pause":)" + std::to_string(pause) + R"(,"speed":)" + std::to_string(speed) +
         R"(,"ptime":[],"pindex":)" + std::to_string(pindex) + "}}";
}

size_t countOf(const std::vector<Record>& found, uint8_t channel) {
  return static_cast<size_t>(
      std::count_if(found.begin(), found.end(), [&](const Record& r) { return r.channel == channel && r.type != 0xFF; }));
}

// The records that arrive on channel 2 within a time; a record the time cuts counts
// with the next window.
class Arrivals {
 public:
  explicit Arrivals(CommandClient& client) : client_(client) {}
  std::vector<Record> during(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::vector<uint8_t> buffer(64 * 1024);
    while (std::chrono::steady_clock::now() < end) {
      int size = static_cast<int>(buffer.size());
      (void)p2p_client_read(client_.handle(), 2, buffer.data(), &size, 20);
      if (size > 0) pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + size);
    }
    size_t at = 0;
    while (at + 32 <= pending_.size() && at + 32 + le32(pending_, at + 16) <= pending_.size())
      at += 32 + le32(pending_, at + 16);
    std::vector<uint8_t> whole(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return records(whole);
  }

 private:
  CommandClient& client_;
  std::vector<uint8_t> pending_;
};

class NvrReplayTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kReplayFixture); }

  json answerTo(CommandClient& client, const std::string& text) {
    client.sendNvr(text);
    return json::parse(replyText(client, 0), nullptr, false);
  }
};

TEST_F(NvrReplayTest, ADownloadStartSendsTheSpanFromTheKeyPictureBeforeThePlayTimeThenTheMarker) {
  auto& client = connect("NVRP");
  // Play time → the pictures that follow (from the key picture at or before it), then the
  // end marker: 10:00:04 is picture 30, a key picture; 10:00:05 is picture 37, after key
  // picture 30; 10:00:06 is key picture 45.
  for (const auto& [ptime, pictures] : std::vector<std::pair<std::string, size_t>>{
           {"2026,12,17,10,0,4", 120}, {"2026,12,17,10,0,5", 120}, {"2026,12,17,10,0,6", 105}}) {
    EXPECT_EQ(answerTo(client, startText(4, ptime, 1, 3))["pb_start"]["res"], 0);
    const auto found = records(readChannel(client, 2, 500, endsWithMarker));
    ASSERT_EQ(found.size(), pictures + 1) << ptime;
    EXPECT_EQ(found.front().type, 0) << ptime;
    EXPECT_EQ(countOf(found, 2), pictures) << "the channel byte is the camera's";
    EXPECT_EQ(found.back().type, 0xFF);
  }
}

TEST_F(NvrReplayTest, SlotsPlayAtTheirOwnPacePauseResumeAndStopApart) {
  auto& client = connect("NVRP");
  EXPECT_EQ(answerTo(client, startText(2, "2026,12,17,10,0,0", 0, 0))["pb_start"]["res"], 0);
  EXPECT_EQ(answerTo(client, startText(4, "2026,12,17,10,0,0", 0, 1))["pb_start"]["res"], 0);
  // Paced as recorded (15 a second each): far from all 300 pictures within 0.6 s.
  Arrivals arrivals(client);
  const auto first = arrivals.during(600);
  EXPECT_GT(countOf(first, 1), 3u);
  EXPECT_GT(countOf(first, 2), 3u);
  EXPECT_LT(countOf(first, 1) + countOf(first, 2), 60u);

  // Slot 0 paused: channel 1 stops (a record under way may still come), channel 2 goes on.
  EXPECT_EQ(answerTo(client, controlText(1, 1, 0))["pb_ctrl"]["result"], 0);
  (void)arrivals.during(200);
  const auto paused = arrivals.during(800);
  EXPECT_EQ(countOf(paused, 1), 0u);
  EXPECT_GT(countOf(paused, 2), 3u);

  // Resumed at speed 4: channel 1 comes faster than channel 2.
  EXPECT_EQ(answerTo(client, controlText(0, 4, 0))["pb_ctrl"]["result"], 0);
  (void)arrivals.during(100);
  const auto faster = arrivals.during(800);
  EXPECT_GT(countOf(faster, 1), 2 * countOf(faster, 2));

  // Slot 1 stopped: only channel 1 is left; a free slot cannot be controlled.
  client.sendNvr(R"({"pb_stop":{"pindex":1}})");
  (void)arrivals.during(200);
  const auto alone = arrivals.during(300);
  EXPECT_EQ(countOf(alone, 2), 0u);
  EXPECT_GT(countOf(alone, 1), 0u);
  EXPECT_EQ(answerTo(client, controlText(0, 1, 1))["pb_ctrl"]["result"], -1);
  // -1 stops every slot.
  client.sendNvr(R"({"pb_stop":{"pindex":-1}})");
  (void)arrivals.during(200);
  EXPECT_TRUE(arrivals.during(400).empty());
}

TEST_F(NvrReplayTest, StartsOutOfRangeOrOfAChannelAnotherSessionReplaysAreRefused) {
  auto& client = connect("NVRP");
  const std::string good = startText(4, "2026,12,17,10,0,0", 0, 0);
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> refused = {
      {"two channels", startText(6, "2026,12,17,10,0,0", 0, 0)},
      {"no such channel camera", startText(8, "2026,12,17,10,0,0", 0, 0)},
      {"slot 4", startText(4, "2026,12,17,10,0,0", 0, 4)},
      {"version 1", startText(4, "2026,12,17,10,0,0", 0, 0, 1)},
      {"pdown 2", startText(4, "2026,12,17,10,0,0", 2, 0)},
      {"play time before the start", startText(4, "2026,12,17,9,0,0", 0, 0)},
      {"month 13", startText(4, "2026,13,17,10,0,0", 0, 0)},
      {"five time fields", startText(4, "2026,12,17,10,0", 0, 0)},
      {"no key", R"({"pb_start":{"chns":4,"emask":-1,"stime":[2026,12,17,10,0,0],"etime":[2026,12,18,10,0,0],)"
                 R"("ptime":[2026,12,17,10,0,0],"pdown":0,"pindex":0,"ver":2}})"},
  };
  for (const auto& c : refused) EXPECT_EQ(answerTo(client, c.text)["pb_start"]["res"], -1) << c.what;
  EXPECT_TRUE(readChannel(client, 2, 300).empty()) << "a refused start plays nothing";

  EXPECT_EQ(answerTo(client, good)["pb_start"]["res"], 0);
  auto& other = connect("NVRP");
  EXPECT_EQ(answerTo(other, good)["pb_start"]["res"], -10002);
  EXPECT_EQ(answerTo(other, startText(2, "2026,12,17,10,0,0", 0, 0))["pb_start"]["res"], 0);
  // The first session's start in the same slot replaces its own stream; once it stops,
  // the channel is free for the other session.
  EXPECT_EQ(answerTo(client, startText(4, "2026,12,17,10,0,5", 0, 0))["pb_start"]["res"], 0);
  client.sendNvr(R"({"pb_stop":{"pindex":0}})");
  EXPECT_EQ(answerTo(client, controlText(0, 1, 0))["pb_ctrl"]["result"], -1) << "slot 0 is free";
  EXPECT_EQ(answerTo(other, startText(4, "2026,12,17,10,0,0", 0, 1))["pb_start"]["res"], 0);
}

}  // namespace
}  // namespace camsim::test
