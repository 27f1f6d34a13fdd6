// The LAN search answer camsim builds from a device's "lan" block: defaults, the
// layout's fields, and blocks it refuses.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "fixture.h"
#include "lan/lan_answer.h"
#include "lan/lan_responder.h"
#include "sim/common/json_lines_log.h"

namespace camsim {
namespace {

using nlohmann::ordered_json;

// Checks the binary record a device gives to a LAN search, first as built directly from its "lan"
// block and then as received over UDP from the responder. The record has fields at fixed offsets,
// and the text fields are read here up to their first NUL within the field's width. A block's own
// values come first, then the device's id, password and status values, then fixed defaults. The
// address has one more source, the host the answer is sent from.
std::string text(const std::vector<uint8_t>& record, std::size_t offset, std::size_t size) {
  std::string out(record.begin() + static_cast<long>(offset), record.begin() + static_cast<long>(offset + size));
  return out.substr(0, out.find('\0'));
}

TEST(LanAnswerTest, DefaultsComeFromTheDevice) {
  const auto fixture = loadFixture(ordered_json::parse(R"({"devices": [
    {"id": "CAM1", "password": "pw", "status": {"alias": "porch", "sys_ver": "1.2.3"}, "lan": {}},
    {"id": "NVR1", "kind": "nvr", "password": "nv", "lan": {"size": 400, "name": "a-name-longer-than-nothing",
     "port": 4660, "mac": "0a:0b:0c:0d:0e:0f", "user": "guest"}},
    {"id": "QUIET"},
    {"id": "CAM2", "status": {"mac": "A0:B1:C2:D3:E4:F5"}, "lan": {"address": "10.0.0.9"}},
    {"id": "CAM3", "status": {"mac": "not-a-mac"}, "lan": {}}
  ]})"));
  const auto cam = searchAnswerOf(*fixture.find("CAM1"), "127.0.0.1");
  ASSERT_TRUE(cam);
  EXPECT_EQ(text(*cam, 4, 16), "127.0.0.1") << "a camera names the address it answers from";
  // 524 bytes is the size without a "size" in the block; NVR1 asks for 400 and gets a shorter
  // record with the same offsets.
  ASSERT_EQ(cam->size(), 524u);
  EXPECT_EQ(text(*cam, 0, 4), "DH\x01\x08");
  EXPECT_EQ(text(*cam, 92, 32), "CAM1");
  EXPECT_EQ(text(*cam, 124, 80), "porch");
  EXPECT_EQ(text(*cam, 204, 16), "1.2.3");
  EXPECT_EQ(text(*cam, 236, 32), "admin");
  EXPECT_EQ(text(*cam, 268, 32), "pw");
  // The port is stored low byte first at offsets 90 and 91. The default 80 fits in the first byte;
  // NVR1's 4660 is 0x1234, giving 0x34 and then 0x12.
  EXPECT_EQ((*cam)[90], 80);
  EXPECT_EQ((*cam)[300], 0);
  EXPECT_EQ((*cam)[301], 1);

  const auto nvr = searchAnswerOf(*fixture.find("NVR1"));
  ASSERT_TRUE(nvr);
  EXPECT_EQ(nvr->size(), 400u);
  EXPECT_EQ((*nvr)[300], 16);
  EXPECT_EQ((*nvr)[90], 0x34);
  EXPECT_EQ((*nvr)[91], 0x12);
  // The MAC is held as six raw bytes in written order, offsets 84 to 89, so the first and last
  // octets are enough to catch a reversed or shifted copy.
  EXPECT_EQ((*nvr)[84], 0x0a);
  EXPECT_EQ((*nvr)[89], 0x0f);
  EXPECT_EQ(text(*nvr, 236, 32), "guest");
  // A device without a "lan" block has no answer at all, whereas CAM1's empty block {} is enough
  // to get one made of defaults.
  EXPECT_FALSE(searchAnswerOf(*fixture.find("QUIET")));
  EXPECT_EQ(text(*nvr, 4, 16), "") << "no address without one to answer from";

  // The block's address wins over the one it answers from; the status MAC is the default.
  const auto named = searchAnswerOf(*fixture.find("CAM2"), "127.0.0.1");
  ASSERT_TRUE(named);
  EXPECT_EQ(text(*named, 4, 16), "10.0.0.9");
  EXPECT_EQ((*named)[84], 0xA0);
  EXPECT_EQ((*named)[89], 0xF5);
  // A status MAC that does not read as one leaves the field empty rather than failing.
  const auto odd = searchAnswerOf(*fixture.find("CAM3"), "127.0.0.1");
  ASSERT_TRUE(odd);
  EXPECT_EQ(std::string(odd->begin() + 84, odd->begin() + 90), std::string(6, '\0'));

  EXPECT_TRUE(isSearchProbe(reinterpret_cast<const uint8_t*>("DH\x01\x01"), 4));
  // The probe is exactly four bytes; the right start with one byte more does not count.
  EXPECT_FALSE(isSearchProbe(reinterpret_cast<const uint8_t*>("DH\x01\x01x"), 5));
}

TEST(LanAnswerTest, MalformedBlocksAreRefused) {
  // The cases are a block that is no object, a port above 65535, MACs of two and seven octets,
  // values of the wrong type, and numbers out of range.
  for (const char* block : {R"("x")", R"({"port": 70000})", R"({"mac": "00:11"})", R"({"mac": "00:11:22:33:44:55:66"})", R"({"kind": [1]})",
                            R"({"name": 5})", R"({"size": 5000})", R"({"system_mode": -1})"}) {
    const auto fixture = loadFixture(
        ordered_json::parse(std::string(R"({"devices": [{"id": "CAM1", "lan": )") + block + "}]}"));
    // The fixture itself loads without complaint, as the "lan" block is not judged until an answer
    // is built from it. The exception therefore has to come from this call.
    EXPECT_THROW((void)searchAnswerOf(*fixture.find("CAM1")), std::runtime_error) << block;
  }
}

// The listen address is checked whole; a probe on the one it took is answered with the
// listen host as the camera's address.
TEST(LanAnswerTest, TheResponderTakesOnlyANumericHostAndPortAndAnswersFromIt) {
  const auto fixture = loadFixture(ordered_json::parse(R"({"devices": [{"id": "CAM1", "lan": {}}]})"));
  // An empty path gives a log that is not open, so the responder has a log object to write to
  // while no file is made.
  sim::JsonLinesLog log{std::filesystem::path()};
  // The list covers a missing, empty, non-numeric or partly numeric port, ports outside 0 to
  // 65535, a host name instead of an address, and an empty host. The error must name the
  // --lan-listen option so that the user knows what to correct.
  for (const char* bad : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:abc", "127.0.0.1:80x", "127.0.0.1:65536",
                          "127.0.0.1:-1", "localhost:0", ":0", "127.0.0.1:999999"}) {
    std::string error;
    EXPECT_FALSE(LanResponder::start(fixture, bad, log, &error)) << bad;
    EXPECT_NE(error.find("--lan-listen"), std::string::npos) << bad << ": " << error;
  }

  std::string error;
  // Port 0 lets the system choose a free one, so the test cannot collide with a port in use; the
  // probe asks the responder for the port it got.
  const auto responder = LanResponder::start(fixture, "127.0.0.1:0", log, &error);
  ASSERT_TRUE(responder) << error;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(responder->port());
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  ASSERT_EQ(::sendto(fd, "DH\x01\x01", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 4);
  pollfd ready{fd, POLLIN, 0};
  // Waits up to five seconds for the answer, so that a responder that stays silent fails the test
  // here instead of blocking it in recv.
  ASSERT_EQ(::poll(&ready, 1, 5000), 1);
  // The buffer is larger than the expected 524 bytes, so a record that came out too long would
  // show in the size instead of being cut to fit.
  std::vector<uint8_t> answer(2048);
  const ssize_t size = ::recv(fd, answer.data(), answer.size(), 0);
  ::close(fd);
  ASSERT_EQ(size, 524);
  EXPECT_EQ(text(answer, 4, 16), "127.0.0.1");
  EXPECT_EQ(text(answer, 92, 32), "CAM1");
}

}  // namespace
}  // namespace camsim
