// Command-channel framing, login payloads and 0x711C fragments.
#include <gtest/gtest.h>

#include "p2p/command_wire.h"

namespace {

using namespace p2p::wire;

TEST(CommandWireTest, ReaderCutsMessagesFedInAnyPieces) {
  const std::string stream = encodeCommand(0x6001, "var result=0;\r\n") + encodeCommand(0, "") +
                             encodeCommand(0x60D1, std::string(70000, 'x'));
  CommandReader reader;
  std::vector<CommandMessage> messages;
  for (std::size_t at = 0; at < stream.size(); at += 7) {  // odd-sized pieces
    const auto piece = stream.substr(at, 7);
    reader.feed(piece.data(), piece.size());
    while (auto m = reader.next()) messages.push_back(*m);
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].id, 0x6001u);
  EXPECT_EQ(messages[0].payload, "var result=0;\r\n");
  EXPECT_EQ(messages[1].id, 0u);
  EXPECT_TRUE(messages[1].payload.empty());
  EXPECT_EQ(messages[2].payload.size(), 70000u);
  EXPECT_EQ(reader.buffered(), 0u);
}

TEST(CommandWireTest, ReaderFailsForGoodOnBadMagicOrHugeLength) {
  CommandReader bad;
  bad.feed("NOPE\1\0\0\0\0\0\0\0", 12);
  EXPECT_FALSE(bad.next());
  EXPECT_TRUE(bad.failed());

  std::string huge = encodeCommand(1, "");
  huge[8] = huge[9] = huge[10] = huge[11] = '\x7F';
  CommandReader tooLong;
  tooLong.feed(huge.data(), huge.size());
  EXPECT_FALSE(tooLong.next());
  EXPECT_TRUE(tooLong.failed());
}

TEST(CommandWireTest, LoginPayloadRoundTripAndRejects) {
  std::string user, password;
  ASSERT_TRUE(decodeLogin(encodeLogin("admin&userId=42", "p&ss=;\"word"), user, password));
  EXPECT_EQ(user, "admin&userId=42");
  EXPECT_EQ(password, "p&ss=;\"word");
  ASSERT_TRUE(decodeLogin(encodeLogin("", ""), user, password));
  EXPECT_FALSE(decodeLogin("\x05", user, password));
  EXPECT_FALSE(decodeLogin(encodeLogin("a", "b") + "trailing", user, password));
}

// The app's reassembly: fragment 1 whole, then the pieces of the others from byte 28.
std::string reassemble(const std::vector<std::string>& fragments) {
  std::string out = fragments.front();
  for (std::size_t i = 1; i < fragments.size(); ++i) out += fragments[i].substr(kFragmentHeadSize);
  return out;
}

TEST(CommandWireTest, FragmentsCarryCountAndNumberInBytes16And20) {
  std::string reply;
  for (int i = 0; i < 100; ++i) reply += "var record_name_" + std::to_string(i) + "=\"20240101120000_010.kq\";\r\n";
  const auto fragments = splitIntoFragments(0x6007, reply, 1000, 9);
  ASSERT_EQ(fragments.size(), (reply.size() + 999) / 1000);
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    EXPECT_EQ(static_cast<uint8_t>(fragments[i][16]), fragments.size());
    EXPECT_EQ(static_cast<uint8_t>(fragments[i][20]), i + 1);
    const auto head = readFragmentHead(fragments[i]);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->replyId, 0x6007u);
    EXPECT_EQ(head->totalLength, reply.size());
    EXPECT_EQ(head->messageId, 9u);
    EXPECT_EQ(head->offset, i * 1000);
  }
  EXPECT_EQ(reassemble(fragments).substr(kFragmentHeadSize), reply);

  // A reply needing more than 255 pieces gets bigger pieces; an empty one gets one fragment.
  const auto many = splitIntoFragments(0x6001, std::string(100000, 'a'), 10, 1);
  EXPECT_LE(many.size(), kMaxFragmentCount);
  EXPECT_EQ(reassemble(many).size(), kFragmentHeadSize + 100000);
  const auto empty = splitIntoFragments(0x6001, "", 1000, 2);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].size(), kFragmentHeadSize);
  EXPECT_FALSE(readFragmentHead("short"));
}

}  // namespace
