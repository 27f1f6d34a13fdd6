// Framing and signing of the wake-up servers' messages.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMessageAuthenticationCode>

#include "device/wakeup/wakeup_frame.h"
#include "device/wakeup/wakeup_messages.h"
#include "device/wakeup/wakeup_signing.h"

namespace device {
namespace {

// Feeds the reads in turn into the one SocketData it is given, so a frame cut off by one read is
// completed by the next, and returns the delivered texts in order. It expects every push to
// succeed, so a test of a refused frame calls push() itself.
std::vector<std::string> pushAll(SocketData& data, const std::vector<std::string>& reads) {
  std::vector<std::string> out;
  for (const auto& bytes : reads) EXPECT_TRUE(data.push(bytes, [&out](const std::string& text) { out.push_back(text); }));
  return out;
}

TEST(WakeupFrame, LengthIsBigEndian) {
  EXPECT_EQ(_int4byte(0x01020304), std::string("\x01\x02\x03\x04", 4));
  // The explicit length 6 is needed because the text starts with zero bytes: built from the bare
  // literal, the std::string would end at the first of them and be empty.
  EXPECT_EQ(_socketBuffer("{}"), std::string("\0\0\0\x02{}", 6));
}

TEST(WakeupFrame, SplitReadsAndJoinedFramesGiveTheSameMessagesInOrder) {
  const std::string stream = _socketBuffer(R"({"a":1})") + _socketBuffer(R"({"b":2})") + _socketBuffer("{}");
  const std::vector<std::string> expected = {R"({"a":1})", R"({"b":2})", "{}"};
  SocketData whole;
  EXPECT_EQ(pushAll(whole, {stream}), expected);
  // The stream is 11 + 11 + 6 = 28 bytes, so the cut runs from 1 to 27 and neither read is empty.
  // A cut of 2 falls inside the first length prefix, 11 exactly between two frames and 13 inside
  // the second prefix.
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    SocketData split;
    EXPECT_EQ(pushAll(split, {stream.substr(0, cut), stream.substr(cut)}), expected) << "cut at " << cut;
  }
  // One byte per read makes push() return early again and again, both before the length is
  // complete and while the text is still short.
  SocketData byteWise;
  std::vector<std::string> bytes;
  for (char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(pushAll(byteWise, bytes), expected);
}

TEST(WakeupFrame, AnEmptyFrameDeliversNothingAndEndsThePass) {
  SocketData data;
  const std::string stream = _socketBuffer("") + _socketBuffer("{}");
  // push() takes the 4 bytes of the empty frame out of the buffer and returns true at once,
  // without looking at the frame behind it.
  EXPECT_TRUE(pushAll(data, {stream}).empty());
  EXPECT_EQ(data.buffered(), 6u);  // the frame behind waits for the next bytes
  // This push appends a third frame behind the waiting one, and both come out of the same pass,
  // oldest first.
  EXPECT_EQ(pushAll(data, {_socketBuffer("[]")}), (std::vector<std::string>{"{}", "[]"}));
}

TEST(WakeupFrame, AFrameOverTheCapIsRefused) {
  SocketData data;
  bool called = false;
  // The cap is 0x00100000, so these three bytes are 00 10 00. They are no complete prefix yet, and
  // push() keeps them and returns true.
  EXPECT_TRUE(data.push(_int4byte(kMaxFrameBytes).substr(0, 3), [&](const std::string&) { called = true; }));
  // A length equal to the cap is still accepted; only a larger one is refused. The null listener
  // is not reached, as no text has arrived.
  EXPECT_TRUE(SocketData().push(_int4byte(kMaxFrameBytes), nullptr));
  EXPECT_FALSE(data.push(std::string("\x01", 1), [&](const std::string&) { called = true; }));  // 0x00100001
  EXPECT_FALSE(called);
  EXPECT_EQ(data.buffered(), 0u);
  // Bytes of 0xFF are negative where char is signed; the length must still be read as a large
  // unsigned number and refused.
  EXPECT_FALSE(SocketData().push(_int4byte(0xFFFFFFFF), nullptr));
}

TEST(WakeupSigning, SignatureCoversTheSortedMembers) {
  const WakeupKeys keys{"AK0123456789abcd", "SK0123456789abcd"};
  // The time and the sign are passed in as fixed numbers, which makes the signature the same on
  // every run.
  const auto signed_ = _encryptionMap(wakeupMessage("BAT1"), keys, 1700000000, 4321);
  std::vector<std::string> names;
  for (const auto& [name, value] : signed_.items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"event", "did", "cmd", "AccessKey", "timestamp", "sign", "signature"}));
  // The signed text is each name followed directly by its value, with no separators, sorted by
  // name. "AccessKey" comes first because capitals sort before small letters, and "sign" comes
  // before "timestamp", unlike the order of the members in the message.
  const QByteArray text = "AccessKeyAK0123456789abcdcmdwakeupdidBAT1eventtoDevicesign4321timestamp1700000000";
  const QByteArray expected = QMessageAuthenticationCode::hash(text, "SK0123456789abcd", QCryptographicHash::Sha1);
  EXPECT_EQ(signed_["signature"].get<std::string>(), expected.toBase64().toStdString());
  EXPECT_EQ(_encryption(signed_, keys.signingKey), signed_["signature"].get<std::string>());  // "signature" left out
}

TEST(WakeupSigning, SignsDifferWhenSignDiffersInTheSameSecond) {
  const WakeupKeys keys{"AK0123456789abcd", "SK0123456789abcd"};
  const auto a = _encryptionMap(getStatusMessage("BAT1"), keys, 1700000000, 1000);
  const auto b = _encryptionMap(getStatusMessage("BAT1"), keys, 1700000000, 9998);
  EXPECT_NE(a["signature"], b["signature"]);
  // The values are random, so many draws are needed to give one outside 1000 to 9998 a fair chance
  // to show.
  for (int i = 0; i < 2000; ++i) {
    const int sign = randomSign();
    ASSERT_GE(sign, 1000);
    ASSERT_LE(sign, 9998);
  }
}

TEST(WakeupMessages, ReadsAnswersAndDropsWhatLacksMembers) {
  const auto node = readMasterAnswer(R"({"event":"getDeviceInfo","ret":1,"did":"B","node_ip":"127.0.0.1","node_port":4000})");
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->hasNode);
  EXPECT_EQ(node->nodePort, 4000);
  // A "ret" of 0 is a valid answer saying there is no node, so it needs no address and differs
  // from an unreadable answer, which gives an empty optional.
  const auto none = readMasterAnswer(R"({"event":"getDeviceInfo","ret":0,"did":"B"})");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->hasNode);
  for (const char* bad : {R"({"event":"getDeviceInfo","ret":1,"did":"B"})", R"({"event":"getDeviceInfo","did":"B"})",
                          R"({"event":"getDeviceInfo","ret":1,"did":"B","node_ip":"x","node_port":70000})", "[]",
                          "not json", R"({"event":"register"})"})
    EXPECT_FALSE(readMasterAnswer(bad)) << bad;

  const auto lbs = readNodeReport(R"({"event":"getStatus","did":"B","status":"LBS","offlineTime":1700000001})");
  ASSERT_TRUE(lbs);
  EXPECT_EQ(lbs->state, DeviceWakeupState::lowPowerOff);
  EXPECT_EQ(lbs->offlineTime, 1700000001);
  // An offline report without a time gives 0, whereas a state that has no offline time, such as
  // sleep below, leaves the optional empty.
  const auto offline = readNodeReport(R"({"event":"getStatus","did":"B","status":"offline"})");
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->offlineTime, 0);
  EXPECT_EQ(readNodeReport(R"({"event":"getStatus","did":"B","status":"activation"})")->state,
            DeviceWakeupState::online);
  EXPECT_FALSE(readNodeReport(R"({"event":"getStatus","did":"B","status":"sleep"})")->offlineTime);
  EXPECT_EQ(readNodeReport(R"({"event":"ULPC2","did":"B"})")->state, DeviceWakeupState::microPower);
  for (const char* ignored : {R"({"event":"register","did":"B"})", R"({"event":"timeout","did":"B"})",
                              R"({"event":"toDevice","did":"B"})", R"({"event":"getStatus","did":"B","status":"x"})",
                              R"({"event":"online"})", R"({"event":"online","did":7})"})
    EXPECT_FALSE(readNodeReport(ignored)) << ignored;
}

}  // namespace
}  // namespace device
