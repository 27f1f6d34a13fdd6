// The message video provider against cloudsim: lookups in call order through the serial
// queue, an early answer skipping its lookup, the visible start, D009 files.
#include <QTimeZone>
#include <gtest/gtest.h>

#include "cloud_api/http/cancel_token.h"
#include "model/providers/messages/message_detail.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/unite_video_manager.h"
#include "video_world.h"

namespace model::testing {
namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// provider_ and no lookup queued on it by an earlier one.
class MessageVideoTest : public VideoCloudTest {
 protected:
  // The id given here is what the provider later sends as "fileid", which lets a test tell from
  // the recorded requests which message was looked up. The same moment serves as the message's
  // time and, cut to whole seconds, as the date in its JSON.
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

// Two lookups are started back to back and only the second is waited for. The first must still
// answer before it, and the second request must not leave until then.
TEST_F(MessageVideoTest, LookupsAreAnsweredInCallOrderOneAfterTheOther) {
  addDevice(kD004Device);
  // With 300 ms on each answer, a second lookup sent in parallel would already be counted when the
  // first one answers.
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(300)));
  std::vector<std::string> order;
  size_t requestsAtFirstAnswer = 0;
  auto first = provider_.getMessageVideo(d009Message("d9-a", recent()));
  auto second = provider_.getMessageVideo(d009Message("d9-b", recent().addSecs(1)));
  // The callback writes to locals by reference; it has run by the time the second answer is in,
  // since the queue answers in call order. The count is taken inside it because afterwards both
  // requests would be there.
  std::move(first).then([&](std::optional<TextList> urls) {
    order.push_back(urls && !urls->empty() ? urls->front() : "none");
    requestsAtFirstAnswer = requestsSinceStart("/push/fileid").size();
  });
  const auto last = run(std::move(second));
  // Reset before the assertions, since a failing ASSERT returns at once and would leave the delay
  // switched on.
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(0)));
  ASSERT_TRUE(last && *last);
  order.push_back((*last)->front());
  EXPECT_EQ(order, (std::vector<std::string>{"a.mp4", "b.mp4"}));
  EXPECT_EQ(requestsAtFirstAnswer, 1u);
  EXPECT_EQ(requestsSinceStart("/push/fileid").size(), 2u);
  EXPECT_FALSE(provider_.pendingLookup(d009Message("d9-a", recent())->key).has_value());
}

// The first lookup is held up for 300 ms so that the second is still waiting in the queue when its
// value is given from outside. The queue then has to pass over the completed entry without asking
// the cloud.
TEST_F(MessageVideoTest, AnEarlyValueAnswersAtOnceAndSkipsTheLookup) {
  addDevice(kD004Device);
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(300)));
  auto running = provider_.getMessageVideo(d009Message("d9-a", recent()));
  auto queued = provider_.requestMessageVideo(d009Message("d9-b", recent().addSecs(1)));
  queued.value(TextList{"given"});
  EXPECT_TRUE(queued.isCompleted());
  // The future is handed over as a parameter because a coroutine keeps its parameters in its own
  // frame; a capture would live in the lambda object instead.
  const auto early = run([](CancelFuture<MessageVideoProvider::Result> future) -> QCoro::Task<MessageVideoProvider::Result> {
    co_return co_await future;
  }(queued));
  ASSERT_TRUE(early && *early);
  EXPECT_EQ((*early)->front(), "given");
  const auto done = run(std::move(running));
  ASSERT_TRUE(sim().setDelay("/push/fileid", std::chrono::milliseconds(0)));
  ASSERT_TRUE(done && *done);
  // Gives a lookup that was wrongly still sent the time to reach the simulator; counting at once
  // could miss it.
  QTest::qWait(100);
  const auto asked = requestsSinceStart("/push/fileid");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["body"]["fileid"], "d9-a");
}

// The device was added a day ago and the message is two days old. The answer is a list that is
// present but empty, and the message is not marked as failed, unlike a lookup that finds no file,
// which answers without a list and sets the error.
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

TEST_F(MessageVideoTest, AUniteMessageFindsItsSegmentPastAnAddTimeWithItsOwnZone) {
  // A zone of its own keeps the time's data on the heap, shared by every copy.
  const auto entry = addDevice(kUcsDevice, QDateTime(VideoCloudTest::day().addDays(-1), QTime(0, 0), QTimeZone(3600)));
  // Guards the set-up: with any other time spec the add time would not carry a zone of its own,
  // and the checks at the end would prove nothing.
  ASSERT_EQ(entry->time().timeSpec(), Qt::TimeZone);
  auto day = std::make_shared<UniteVideoManager::Messages>();
  ASSERT_EQ(run(UniteVideoManager::getInstance().requestUniteMessagesOneDay(
                QDateTime(VideoCloudTest::day(), QTime(12, 0)), entry, std::make_shared<cloud_api::http::CancelToken>(),
                day)),
            std::optional(true));
  ASSERT_FALSE(day->empty());
  const auto urls = run(provider_.getMessageVideo(day->at(0)));
  ASSERT_TRUE(urls && *urls);
  EXPECT_EQ((*urls)->size(), 1u);  // the message's own segment
  // Times made afterwards would take over the add time's data had it been freed early.
  std::vector<QDateTime> later;
  for (int i = 0; i < 32; ++i) later.emplace_back(VideoCloudTest::day(), QTime(1, 0), QTimeZone(-7200));
  // Had the shared data been released and reused, the offset could read -7200 from the times just
  // made instead of 3600.
  EXPECT_EQ(entry->time().offsetFromUtc(), 3600);
  EXPECT_EQ(entry->time().date(), VideoCloudTest::day().addDays(-1));
}

// A lookup without files still sets the progress to 1.0, so the message counts as finished as well
// as failed and does not appear to be loading for ever.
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
