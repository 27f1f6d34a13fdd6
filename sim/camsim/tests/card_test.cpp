// The card store against a raw P2P client: listings and sizes agree with the bytes a
// download sends, time lines end with the end marker, index chunks, and a format.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "channel_records.h"
#include "p2p/p2p_client.h"
#include "simulator_fixture.h"

namespace camsim::test {
namespace card_test {

constexpr const char* kCardFixture = R"({"devices": [
  {"id": "CARD1", "password": "pw",
   "card": {"files": [{"start": "20261217100000", "type": 1, "frames": 40, "gop": 15},
                      {"start": "20261217110000", "type": 0, "frames": 45, "gop": 45}],
            "index_bytes": {"20261217": 60000}, "format_ms": 300}},
  {"id": "CARD2", "password": "pw",
   "card": {"files": [{"start": "20261217100000", "type": 1, "frames": 40, "cut": true}]}},
  {"id": "CARD3", "password": "pw",
   "card": {"files": [{"start": "20261217110000", "type": 0, "frames": 45, "gop": 45}], "download_kib_per_s": 16}},
  {"id": "CARD4", "password": "pw",
   "card": {"files": [{"start": "20261217100000", "type": 1, "frames": 150, "gop": 15}],
            "download_kib_per_s": 96, "download_queue_kib": 16}}
]})";

constexpr uint32_t kListingId = 0x6007;

class CardTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kCardFixture); }
};

TEST_F(CardTest, ADownloadSendsExactlyTheListedSizeOnChannel2) {
  auto& client = connect("CARD1");
  client.sendCgi("get_record_file.cgi?PageSize=10&PageIndex=0&");
  const std::string listing = replyText(client, kListingId);
  EXPECT_EQ(valueOf(listing, "record_num0"), "2");
  EXPECT_EQ(valueOf(listing, "PageCount"), "1");
  EXPECT_EQ(valueOf(listing, "record_name0[0]"), "20261217100000_010.mp4");
  const size_t size = std::stoul(valueOf(listing, "record_size0[0]"));

  client.sendCgi("livestream.cgi?streamid=4&filename=20261217100000_010.mp4&offset=0&download=1&");
  const auto bytes = readChannel(client, 2, 1000);
  ASSERT_EQ(bytes.size(), size);
  const auto found = records(bytes);
  ASSERT_EQ(found.size(), 40u);
  EXPECT_EQ(found[0].type, 0);  // a key frame first
  EXPECT_EQ(found[15].type, 0);
  EXPECT_EQ(found[1].type, 1);
}

// A camera that read ahead of its upload limit: a stop still lets what it had queued
// leave (16 KiB, the file's next bytes), then nothing; a newer start's file follows
// what the one before had queued.
TEST_F(CardTest, AStoppedDownloadStillSendsWhatTheCameraHadQueued) {
  auto& client = connect("CARD4");
  const std::string download = "livestream.cgi?streamid=4&filename=20261217100000_010.mp4&offset=0&download=1&";
  client.sendCgi(download);
  const auto whole = readChannel(client, 2, 600);
  ASSERT_GT(whole.size(), 64u * 1024u);
  auto startedAndPartlyCome = [&](const std::vector<uint8_t>& bytes) { return bytes.size() >= 8 * 1024; };
  auto isPrefix = [&](const std::vector<uint8_t>& bytes) {
    return bytes.size() <= whole.size() && std::equal(bytes.begin(), bytes.end(), whole.begin());
  };

  client.sendCgi(download);
  auto got = readChannel(client, 2, 600, startedAndPartlyCome);
  client.sendCgi("livestream.cgi?streamid=17&");
  const auto rest = readChannel(client, 2, 600);
  EXPECT_GE(rest.size(), 16u * 1024u);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_LT(got.size(), whole.size());
  EXPECT_TRUE(isPrefix(got));

  client.sendCgi(download);
  auto both = readChannel(client, 2, 600, startedAndPartlyCome);
  client.sendCgi(download);
  const auto after = readChannel(client, 2, 600);
  both.insert(both.end(), after.begin(), after.end());
  ASSERT_GT(both.size(), whole.size() + 24u * 1024u);
  const std::vector<uint8_t> queued(both.begin(), both.end() - static_cast<long>(whole.size()));
  EXPECT_TRUE(isPrefix(queued));
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), both.end() - static_cast<long>(whole.size())));
}

// A file marked "cut": half its bytes arrive, then the link drops.
TEST_F(CardTest, ADownloadOfACutFileStopsHalfWayAndClosesTheSession) {
  auto& client = connect("CARD2");
  client.sendCgi("get_record_file.cgi?PageSize=10&PageIndex=0&");
  const size_t size = std::stoul(valueOf(replyText(client, kListingId), "record_size0[0]"));
  client.sendCgi("livestream.cgi?streamid=4&filename=20261217100000_010.mp4&offset=0&download=1&");
  const auto bytes = readChannel(client, 2, 1000);
  EXPECT_EQ(bytes.size(), size / 2);
  std::vector<uint8_t> buffer(16);
  int read = static_cast<int>(buffer.size());
  const int answer = p2p_client_read(client.handle(), 2, buffer.data(), &read, 500);
  EXPECT_NE(answer, P2P_OK);
  EXPECT_NE(answer, P2P_ERR_TIMEOUT) << "the session is closed, not quiet";
}

TEST_F(CardTest, ATimeLineFromAFrameNumberEndsWithTheEndMarker) {
  auto& client = connect("CARD1");
  const std::string start = "1797505200";  // 2026-12-17 11:00:00 read as UTC
  client.sendCgi("livestream.cgi?streamid=5&ntsamp=" + start + "&event=0&framenum=15&recch=3&key=77&");
  const auto bytes = readChannel(client, 3, 1000, endsWithMarker);
  const auto found = records(bytes);
  ASSERT_EQ(found.size(), 45u - 15u + 1u);
  EXPECT_EQ(found.front().frameNumber, 15u);
  EXPECT_EQ(found.front().type, 0);
  EXPECT_EQ(found.back().type, 0xFF);
  EXPECT_EQ(found.back().length, 0u);
  // A stop ends nothing that has ended; nothing arrives on channel 2.
  client.sendCgi("livestream.cgi?streamid=17&");
  EXPECT_TRUE(readChannel(client, 2, 300).empty());
}

// A card with an upload limit sends a time line no faster than the limit, as it sends
// a download.
TEST_F(CardTest, ATimeLineGoesAtTheCardsUploadLimit) {
  auto& client = connect("CARD3");
  client.sendCgi("get_record_file.cgi?PageSize=10&PageIndex=0&");
  const double size = std::stod(valueOf(replyText(client, kListingId), "record_size0[0]"));
  const auto started = std::chrono::steady_clock::now();
  client.sendCgi("livestream.cgi?streamid=5&ntsamp=1797505200&event=0&framenum=0&recch=2&key=3&");
  // Until the end marker; a read waits 1.2 s for what comes (the limit spaces out pieces
  // of 16 KiB, a second apart), the whole time line unspaced.
  const auto found = records(readChannel(client, 2, 1200, endsWithMarker));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(found.size(), 45u + 1u);
  EXPECT_GT(took, 0.8 * size / (16 * 1024)) << size << " bytes";
}

// A key that is none (masked as the command log shows it, missing, negative, too long)
// starts nothing; a whole number does.
TEST_F(CardTest, ATimeLineWithoutAUsableKeyStreamsNothing) {
  auto& client = connect("CARD1");
  const std::string head = "livestream.cgi?streamid=5&ntsamp=1797505200&event=0&framenum=40&recch=2";
  for (const char* key : {"&key=****", "", "&key=-1", "&key=10000", "&key=7a"}) {
    client.sendCgi(head + key + "&");
    EXPECT_TRUE(readChannel(client, 2, 300).empty()) << key;
  }
  client.sendCgi(head + "&key=0&");
  EXPECT_EQ(records(readChannel(client, 2, 1000, endsWithMarker)).size(), 45u - 40u + 1u);
}

// An accepted download playlist streams the named frames of each file in turn, then the
// end marker, on the record channel other than the latest time line's (3 before any).
TEST_F(CardTest, ADownloadPlaylistStreamsItsFramesOnTheOtherRecordChannel) {
  auto& client = connect("CARD1");
  const std::string name = "20261217100000_010.mp4";
  client.sendCgi("record_fastplay.cgi?ctrl=1&playlist={\"download\":[{\"f\":\"" + name +
                 "\",\"s\":0,\"e\":9},{\"f\":\"" + name + "\",\"s\":30,\"e\":99}]}&");
  EXPECT_EQ(valueOf(replyText(client, 0x6105), "result"), "0");
  const auto found = records(readChannel(client, 3, 1000, endsWithMarker));
  ASSERT_EQ(found.size(), 10u + 10u + 1u);
  EXPECT_EQ(found[9].frameNumber, 9u);
  EXPECT_EQ(found[10].frameNumber, 30u);
  EXPECT_EQ(found[19].frameNumber, 39u);
  EXPECT_EQ(found.back().type, 0xFF);

  // After a time line on channel 2 the next download comes on channel 3, and after one
  // on 3, on 2.
  for (const int timeLine : {2, 3}) {
    client.sendCgi("livestream.cgi?streamid=5&ntsamp=1797505200&event=0&framenum=44&recch=" +
                   std::to_string(timeLine) + "&key=5&");
    ASSERT_EQ(records(readChannel(client, timeLine, 1000, endsWithMarker)).size(), 2u);
    client.sendCgi("record_fastplay.cgi?ctrl=1&playlist={\"download\":[{\"f\":\"" + name +
                   "\",\"s\":39,\"e\":39}]}&");
    ASSERT_EQ(valueOf(replyText(client, 0x6105), "result"), "0");
    EXPECT_EQ(records(readChannel(client, 5 - timeLine, 1000, endsWithMarker)).size(), 2u) << timeLine;
  }
}

TEST_F(CardTest, ARefusedDownloadPlaylistStreamsNothing) {
  auto& client = connect("CARD1");
  const std::string name = "\"20261217100000_010.mp4\"";
  for (const std::string& entries : std::vector<std::string>{"[]", "[{\"f\":" + name + ",\"s\":5,\"e\":4}]",
                                    "[{\"f\":" + name + ",\"s\":-1,\"e\":4}]",
                                    "[{\"f\":" + name + ",\"s\":0,\"e\":4},{\"f\":\"none.mp4\",\"s\":0,\"e\":4}]",
                                    "[{\"f\":" + name + ",\"s\":\"0\",\"e\":4}]"}) {
    client.sendCgi("record_fastplay.cgi?ctrl=1&playlist={\"download\":" + entries + "}&");
    EXPECT_EQ(valueOf(replyText(client, 0x6105), "result"), "-1") << entries;
    for (const int channel : {2, 3}) EXPECT_TRUE(readChannel(client, channel, 200).empty()) << entries;
  }
}

TEST_F(CardTest, TheDayIndexComesInChunksOf60000BytesAfterA12ByteHeader) {
  auto& client = connect("CARD1");
  for (const auto& [chunk, expected] : std::vector<std::pair<int, size_t>>{{0, 60012}, {1, 12}}) {
    client.sendCgi("get_record_idx.cgi?dirname=20261217&offset=" + std::to_string(chunk) + "&");
    const auto message = client.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->id, 0x6101u);
    EXPECT_EQ(message->payload.size(), expected) << "chunk " << chunk;
  }
}

TEST_F(CardTest, AFormatEmptiesTheCardWhichIsUsableAgainAfterItsDelay) {
  auto& client = connect("CARD1");
  client.sendCgi("set_formatsd.cgi?");
  EXPECT_EQ(valueOf(replyText(client, 0x6028), "result"), "0");
  client.sendCgi("get_record.cgi?");
  EXPECT_EQ(valueOf(replyText(client, 0x6006), "record_sd_status"), "4");
  client.sendCgi("get_record_file.cgi?PageSize=10&PageIndex=0&");
  EXPECT_EQ(valueOf(replyText(client, kListingId), "record_num0"), "0");
  // Usable again once the fixture's 300 ms have passed.
  std::string state;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (state != "1" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.sendCgi("get_record.cgi?");
    state = valueOf(replyText(client, 0x6006), "record_sd_status");
  }
  EXPECT_EQ(state, "1");
}

// A card taken out while it formats: the format ends, the card reports "0" and refuses
// the next format; put back ("1"), it formats again. Other states are refused.
TEST_F(CardTest, ACardStateSetByControlEndsAFormatUnderWay) {
  auto& client = connect("CARD1");
  client.sendCgi("set_formatsd.cgi?");
  ASSERT_EQ(valueOf(replyText(client, 0x6028), "result"), "0");
  ASSERT_TRUE(simulator->control({{"cmd", "card_state"}, {"device", "CARD1"}, {"state", "0"}}, nullptr));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the fixture's format time
  client.sendCgi("get_record.cgi?");
  EXPECT_EQ(valueOf(replyText(client, 0x6006), "record_sd_status"), "0");
  client.sendCgi("set_formatsd.cgi?");
  EXPECT_EQ(valueOf(replyText(client, 0x6028), "result"), "-1");
  ASSERT_TRUE(simulator->control({{"cmd", "card_state"}, {"device", "CARD1"}, {"state", "1"}}, nullptr));
  client.sendCgi("set_formatsd.cgi?");
  EXPECT_EQ(valueOf(replyText(client, 0x6028), "result"), "0");
  for (const char* bad : {"6", "", "10", "a"})
    EXPECT_FALSE(simulator->control({{"cmd", "card_state"}, {"device", "CARD1"}, {"state", bad}}, nullptr)) << bad;
}

}  // namespace card_test
}  // namespace camsim::test
