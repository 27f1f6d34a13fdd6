// The message video provider against cloudsim: lookups in call order through the serial
// queue, an early answer skipping its lookup, the visible start, D009 files.
#include <gtest/gtest.h>

#include "model/providers/messages/message_detail.h"
#include "model/providers/video/message_video_provider.h"
#include "video_world.h"

namespace model::testing {
namespace {

class MessageVideoTest : public VideoCloudTest {
 protected:
  std::shared_ptr<MessageModel> d009Message(const std::string& d009Id, QDateTime when) {
    const auto detail = MessageDetail::form(MessageJson{
        {"uid", kD004Device}, {"dz", "100"}, {"d009_id", d009Id}, {"date", when.toSecsSinceEpoch()}});
    EXPECT_TRUE(detail.ok()) << detail.errorMessage;
    return std::make_shared<MessageModel>(std::string(), when, MessageType(2), kD004Device, true, true, *detail.value,
                                          std::string(), std::string(), std::string());
  }
  QDateTime recent() const { return QDateTime::currentDateTime().addSecs(-3600); }
  MessageVideoProvider provider_;
};

TEST_F(MessageVideoTest, LookupsAreAnsweredInCallOrderOneAfterTheOther) {
  addDevice(kD004Device);
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(300)));
  std::vector<std::string> order;
  size_t requestsAtFirstAnswer = 0;
  auto first = provider_.getMessageVideo(d009Message("d9-a", recent()));
  auto second = provider_.getMessageVideo(d009Message("d9-b", recent().addSecs(1)));
  std::move(first).then([&](std::optional<TextList> urls) {
    order.push_back(urls && !urls->empty() ? urls->front() : "none");
    requestsAtFirstAnswer = requestsSinceStart("/push/fileid").size();
  });
  const auto last = run(std::move(second));
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(0)));
  ASSERT_TRUE(last && *last);
  order.push_back((*last)->front());
  EXPECT_EQ(order, (std::vector<std::string>{"a.mp4", "b.mp4"}));
  EXPECT_EQ(requestsAtFirstAnswer, 1u);
  EXPECT_EQ(requestsSinceStart("/push/fileid").size(), 2u);
  EXPECT_FALSE(provider_.pendingLookup(d009Message("d9-a", recent())->key).has_value());
}

TEST_F(MessageVideoTest, AnEarlyValueAnswersAtOnceAndSkipsTheLookup) {
  addDevice(kD004Device);
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(300)));
  auto running = provider_.getMessageVideo(d009Message("d9-a", recent()));
  auto queued = provider_.requestMessageVideo(d009Message("d9-b", recent().addSecs(1)));
  queued.value(TextList{"given"});
  EXPECT_TRUE(queued.isCompleted());
  const auto early = run([](CancelFuture<MessageVideoProvider::Result> future) -> QCoro::Task<MessageVideoProvider::Result> {
    co_return co_await future;
  }(queued));
  ASSERT_TRUE(early && *early);
  EXPECT_EQ((*early)->front(), "given");
  const auto done = run(std::move(running));
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(0)));
  ASSERT_TRUE(done && *done);
  QTest::qWait(100);
  const auto asked = requestsSinceStart("/push/fileid");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["body"]["fileid"], "d9-a");
}

TEST_F(MessageVideoTest, MessageBeforeTheVisibleStartAnswersEmptyWithoutARequest) {
  addDevice(kD004Device, QDateTime::currentDateTime().addDays(-1));
  const auto message = d009Message("d9-a", QDateTime::currentDateTime().addDays(-2));
  const auto urls = run(provider_.getMessageVideo(message));
  ASSERT_TRUE(urls);
  ASSERT_TRUE(urls->has_value());
  EXPECT_TRUE((*urls)->empty());
  EXPECT_FALSE(message->videoError());
  EXPECT_TRUE(requestsSinceStart("/push/fileid").empty());
}

TEST_F(MessageVideoTest, D009FilesAreTheDistinctVideosAndNoneMarksTheError) {
  addDevice(kD004Device);
  const auto urls = run(provider_.getMessageVideo(d009Message("d9-a", recent())));
  ASSERT_TRUE(urls && *urls);
  EXPECT_EQ(**urls, TextList{"a.mp4"});
  const auto missing = d009Message("d9-none", recent());
  const auto none = run(provider_.getMessageVideo(missing));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  EXPECT_TRUE(missing->videoError());
  EXPECT_EQ(missing->videoProgress(), std::optional(1.0));
}

}  // namespace
}  // namespace model::testing
