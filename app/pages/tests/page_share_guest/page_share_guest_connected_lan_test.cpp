// The connected workspace's audio buttons on the wire: a share joined from a sender of the
// test's own on loopback (the services' hostile sender, answering as a real one would);
// the listen button asks to start and, once allowed, to stop; the talk button's refused
// request leaves the cell as it was.
#include <gtest/gtest.h>

#include <QTest>

#include "connected_world.h"
#include "page_share_guest_hostile_sender.h"
#include "pages/page_share_guest/connected/page_share_guest_audio_cell.h"
#include "pages/page_share_guest/connected/page_share_guest_audio_overlay.h"
#include "pages/page_share_guest/connected/page_share_guest_connected_workspace.h"
#include "pages/page_share_guest/connected/page_share_guest_video_surface.h"

namespace pages {
namespace {

using namespace std::chrono_literals;
using page_share::Json;
using page_share::OrderedJson;

// Messages cross a real socket while the receiver's timers run on the world's fake clock, so
// waiting for anything here means driving both.
class ConnectedLanTest : public ::testing::Test {
 protected:
  // Each round gives the socket 5 ms of real time and the timers 10 ms of fake time, so it gives
  // up after about 5 real and 10 fake seconds. The condition is read once more at the end, so a
  // change in the last round still counts.
  template <typename Done>
  bool settle(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      QTest::qWait(5);
      world.clock.advance(10ms);
    }
    return done();
  }
  void reply(const OrderedJson& map) { sender.sendText(QByteArray::fromStdString(sender.seal(map))); }
  // The last sealed map the receiver sent.
  Json lastSent() { return sender.opened().back(); }

  // Joins the sender's share (grid3x3, listening and talk allowed, three devices).
  bool join() {
    // The summary carries the sender's own endpoint and instance id, so the join goes to the
    // loopback sender.
    page_share::PageSharePublicSummary summary;
    summary.senderInstanceId = sender.endpoint().senderInstanceId;
    summary.sessionId = "session-0123456789abcdef";
    summary.title = "Lobby";
    summary.endpoint = sender.endpoint();
    // Shared with the callback, which may still run after an early return has ended this call.
    auto answered = std::make_shared<bool>(false);
    world.service->joinPublicShare(summary, std::nullopt).then([answered](auto) { *answered = true; });
    // The order is fixed: the receiver's hello, the acknowledgement, then the first sealed map,
    // which is the join request answered below.
    if (!sender.waitForHello()) return false;
    sender.acknowledge();
    if (!settle([&] { return !sender.opened().empty(); })) return false;
    Json targets = Json::array();
    // Written out and parsed again to turn the record's own JSON into the Json type of the array.
    for (const auto& target : connected_test::targetsFor(3)) targets.push_back(Json::parse(target.toJson().dump()));
    reply(OrderedJson{{"v", 1},
                      {"type", "joinResult"},
                      {"id", sender.opened().at(0)["id"]},
                      {"status", "accepted"},
                      {"sessionId", "session-0123456789abcdef"},
                      {"accessToken", "access-token-0123456789abcdef"},
                      {"permissions", {{"viewVideo", true}, {"listenDeviceAudio", true}, {"requestTalkToDevice", true}}},
                      {"title", "Lobby"},
                      {"layoutType", 4},
                      {"deviceTargets", targets}});
    // Both are awaited, since the tests need the finished join as well as the connection in the
    // state.
    return settle([&] { return *answered && world.state().activeConnection().has_value(); });
  }
  // Takes the id from the last map received, so call it only once the request to be answered has
  // arrived. Without a code the field is left out altogether.
  void answer(bool approved, const char* code = nullptr) {
    OrderedJson result{{"v", 1}, {"type", "audioControlResult"}, {"id", lastSent()["id"]}, {"approved", approved}};
    if (code) result["code"] = code;
    reply(result);
  }

  connected_test::ConnectedWorld world;
  page_share_test::HostileSender sender;
};

TEST_F(ConnectedLanTest, TheListenButtonStartsAndStopsAndARefusedTalkLeavesTheCellAsItWas) {
  ASSERT_TRUE(join());
  PageShareGuestConnectedWorkspace workspace(*world.service, *world.media, world.page);
  workspace.resize(1000, 800);
  workspace.show();
  world.setMedia(services::PageShareGuestMediaState::connected);
  QCoreApplication::processEvents();
  const auto& cells = workspace.surface()->overlay()->cells();
  ASSERT_EQ(cells.size(), 3u);
  PageShareGuestAudioCell* cell = cells.at(1);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(cell, &enter);
  // Lets the bar's 160 ms fade finish before its buttons are clicked.
  world.clock.advance(160ms);

  // The join request is already in the list, so later requests are counted from here.
  const size_t before = sender.opened().size();
  QTest::mouseClick(cell->listenButton(), Qt::LeftButton);
  ASSERT_TRUE(settle([&] { return sender.opened().size() == before + 1; }));
  EXPECT_EQ(lastSent()["type"], "audioControl");
  EXPECT_EQ(lastSent()["kind"], "listening");
  EXPECT_EQ(lastSent()["action"], "start");
  EXPECT_EQ(lastSent()["targetId"], "1:CAM-1:0");
  // The click alone does not make the button active; until the answer comes it is pending and
  // takes no second click.
  EXPECT_TRUE(cell->listenButton()->isPending());
  EXPECT_FALSE(cell->listenButton()->isEnabled());
  answer(true);
  ASSERT_TRUE(settle([&] { return cell->listenButton()->isActive(); }));
  EXPECT_EQ(cell->listenButton()->toolTip(), QStringLiteral("关闭监听"));

  // The same button now asks to stop, because the approval made it active. It stays active until
  // the stop is approved too.
  QTest::mouseClick(cell->listenButton(), Qt::LeftButton);
  ASSERT_TRUE(settle([&] { return sender.opened().size() == before + 2; }));
  EXPECT_EQ(lastSent()["kind"], "listening");
  EXPECT_EQ(lastSent()["action"], "stop");
  answer(true);
  ASSERT_TRUE(settle([&] { return !cell->listenButton()->isActive(); }));
  EXPECT_EQ(cell->listenButton()->toolTip(), QStringLiteral("申请监听"));

  QTest::mouseClick(cell->talkButton(), Qt::LeftButton);
  ASSERT_TRUE(settle([&] { return sender.opened().size() == before + 3; }));
  EXPECT_EQ(lastSent()["kind"], "talk");
  EXPECT_EQ(lastSent()["action"], "start");
  EXPECT_EQ(lastSent()["targetId"], "1:CAM-1:0");
  EXPECT_EQ(cell->talkButton()->toolTip(), QStringLiteral("等待发送端允许对讲"));
  // A refusal ends the pending state without passing through active, and the tooltip returns to
  // the one that offers a request.
  answer(false, "rejected");
  ASSERT_TRUE(settle([&] { return !cell->talkButton()->isPending(); }));
  EXPECT_FALSE(cell->talkButton()->isActive());
  EXPECT_EQ(cell->talkButton()->toolTip(), QStringLiteral("申请对讲"));
}

}  // namespace
}  // namespace pages
