#include "device/app_p2p_api/fragment_assembler.h"

#include <gtest/gtest.h>

#include <string>

#include "reply_bytes.h"

namespace device {
namespace {

using Status = FragmentAssembler::Status;

TEST(FragmentAssemblerTest, ReassemblesInOrderAndKeepsTheFirstHead) {
  FragmentAssembler assembler;
  EXPECT_EQ(assembler.add(1, fragment(3, 1, "result=0;")).status, Status::Pending);
  EXPECT_EQ(assembler.add(1, fragment(3, 2, "a=1;")).status, Status::Pending);
  const auto done = assembler.add(1, fragment(3, 3, "b=2;"));
  ASSERT_EQ(done.status, Status::Complete);
  EXPECT_EQ(done.reply[0], 0xAA);
  EXPECT_EQ(payloadOf(done.reply), "result=0;a=1;b=2;");
  EXPECT_EQ(assembler.pendingHandles(), 0u);

  const auto single = assembler.add(1, fragment(1, 1, "x=1;"));
  ASSERT_EQ(single.status, Status::Complete);
  EXPECT_EQ(single.reply, fragment(1, 1, "x=1;"));
}

TEST(FragmentAssemblerTest, HandlesAreKeptApart) {
  FragmentAssembler assembler;
  assembler.add(1, fragment(2, 1, "one-a;"));
  assembler.add(2, fragment(2, 1, "two-a;"));
  const auto two = assembler.add(2, fragment(2, 2, "two-b;"));
  const auto one = assembler.add(1, fragment(2, 2, "one-b;"));
  ASSERT_EQ(two.status, Status::Complete);
  ASSERT_EQ(one.status, Status::Complete);
  EXPECT_EQ(payloadOf(one.reply), "one-a;one-b;");
  EXPECT_EQ(payloadOf(two.reply), "two-a;two-b;");
}

TEST(FragmentAssemblerTest, BrokenSequencesAreDropped) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> fragments;
    Status last;
  };
  const Case cases[] = {
      {"too short", {std::vector<uint8_t>(20, 1)}, Status::Broken},
      {"count zero", {fragment(0, 0, "x")}, Status::Broken},
      {"number beyond count", {fragment(2, 3, "x")}, Status::Ignored},
      {"middle without start", {fragment(3, 2, "x")}, Status::Broken},
      {"skipped fragment", {fragment(3, 1, "a"), fragment(3, 3, "c")}, Status::Broken},
      {"count changes", {fragment(3, 1, "a"), fragment(4, 2, "b")}, Status::Broken},
      {"repeated fragment", {fragment(3, 1, "a"), fragment(3, 2, "b"), fragment(3, 2, "b")}, Status::Broken},
  };
  for (const Case& c : cases) {
    FragmentAssembler assembler;
    FragmentAssembler::Outcome outcome;
    for (const auto& f : c.fragments) outcome = assembler.add(5, f);
    EXPECT_EQ(outcome.status, c.last) << c.name;
    EXPECT_EQ(assembler.pendingHandles(), 0u) << c.name;
  }

  // After a broken sequence the next reply of the handle reassembles again.
  FragmentAssembler assembler;
  assembler.add(5, fragment(3, 1, "a"));
  assembler.add(5, fragment(3, 3, "c"));
  assembler.add(5, fragment(2, 1, "new-"));
  EXPECT_EQ(payloadOf(assembler.add(5, fragment(2, 2, "reply")).reply), "new-reply");
}

TEST(FragmentAssemblerTest, AFreshFirstFragmentReplacesAnUnfinishedReply) {
  FragmentAssembler assembler;
  assembler.add(1, fragment(3, 1, "stale"));
  assembler.add(1, fragment(2, 1, "fresh-"));
  EXPECT_EQ(payloadOf(assembler.add(1, fragment(2, 2, "end")).reply), "fresh-end");
}

TEST(FragmentAssemblerTest, SizeIsCapped) {
  FragmentAssembler assembler(100);
  EXPECT_EQ(assembler.add(1, fragment(3, 1, std::string(50, 'a'))).status, Status::Pending);
  EXPECT_EQ(assembler.add(1, fragment(3, 2, std::string(40, 'b'))).status, Status::Broken);
  EXPECT_EQ(assembler.pendingHandles(), 0u);
  EXPECT_EQ(assembler.add(1, fragment(1, 1, std::string(90, 'c'))).status, Status::Broken);
}

}  // namespace
}  // namespace device
