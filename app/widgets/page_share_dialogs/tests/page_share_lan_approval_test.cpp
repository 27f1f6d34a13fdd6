// The management dialog's answers reach a viewer on the LAN: the Python peer in the
// test's peer namespace joins a public share of the real share service through the LAN
// host, is told "approvalRequired", and the dialog's reject and approve buttons, clicked
// as a user clicks them, arrive as its "joinDecision".
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>

#include "await_task.h"
#include "dialog_world.h"
#include "lan_namespaces.h"
#include "lan_peer_process.h"
#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share_session_fixture.h"
#include "widgets/page_share_dialogs/page_share_management_coordinator.h"

namespace widgets::dialog_test {
namespace {

using namespace std::chrono_literals;
using page_share_test::LanPeerProcess;
using page_share_test::receiver;
using page_share_test::shareOptions;
using test_support::LanNamespaces;

class LanApprovalTest : public DialogWorld {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    window->resize(1100, 800);
  }
  // Waits while the share service's turns on the fake clock and the event loop run.
  bool waitUntil(page_share_test::SessionWorld& shares, const std::function<bool()>& done, int limitMs) {
    // The limit is real time, because the peer process and the sockets do not follow the fake
    // clock. Advancing by 0 ms runs the turns that are due without moving the share service's
    // time, and qWait lets the network and the dialog work in between.
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > limitMs) return false;
      shares.clock.advance(0ms);
      QTest::qWait(20);
    }
    return true;
  }
  QWidget* management() const {
    // Hidden dialogs are passed over: a closed one can remain a child of the window until its
    // deferred deletion runs.
    for (auto* dialog : window->findChildren<MessageDialog*>(QStringLiteral("pageShareManagementDialog"))) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // Looked up afresh at each call, as the dialog is rebuilt whenever the share list changes and an
  // earlier row pointer may then be gone. Null means no open dialog or no such viewer waiting.
  QWidget* pendingRow(const page_share::PageShareReceiverIdentity& who) const {
    QWidget* dialog = management();
    return dialog ? dialog->findChild<QWidget*>(QString::fromStdString("pending:" + who.receiverId)) : nullptr;
  }
  QString connectedText() const {
    QWidget* dialog = management();
    auto* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("connectedReceiver")) : nullptr;
    return label ? label->text() : QString();
  }
};

TEST_F(LanApprovalTest, TheDialogsRejectAndApproveButtonsArriveAsTheViewersJoinDecision) {
  CORVANE_LAN_NAMESPACES(spaces);
  // Entered before the host starts, so that its sockets open on the side that the peer reaches
  // under kHostAddress.
  ASSERT_TRUE(spaces->enterHost());
  page_share_test::SessionWorld shares;
  const std::string id = shares.active(shareOptions("Hall", true)).sessionId;

  page_share::PageShareLanHostEnvironment environment =
      page_share::pageShareLanHostEnvironment(*shares.service, page_share::PageShareMediaHostService::instance());
  // No native publisher here: the media start answers at once.
  environment.startPublisher = [](std::string, std::string, page_share::PageShareSignalSender,
                                  page_share::PageShareSession) -> QCoro::Task<page_share::PageShareCheck> {
    co_return page_share::PageShareCheck::success();
  };
  // The environment is moved away here, so the publisher has to be replaced before this line.
  page_share::PageShareLanHostService host(std::move(environment));
  host.initialize();
  ASSERT_TRUE(waitUntil(shares, [&] { return host.isRunning(); }, 15000));

  PageShareManagementDialogCoordinator coordinator{shares.service.get()};
  // The task stays pending while the dialog is open; it is kept and awaited only after the dialog
  // is closed at the end.
  auto showing = coordinator.show(
      pageButton, [](page_share::PageShareSession) -> QCoro::Task<bool> { co_return false; }, std::nullopt);
  ASSERT_TRUE(waitUntil(shares, [&] { return management() != nullptr; }, 5000));

  const auto identity = page_share::PageShareLanCryptoIdentity::instance();
  // Stops the test on failure, as the loop reads the identity's value to give the peer its public
  // key.
  ASSERT_TRUE(identity.ok());
  struct Row {
    int viewer;
    const char* button;
    const char* decision;
  };
  // The rejection comes first, so the share still has no connected receiver when viewer 1 asks.
  // One dialog stays open over both rounds and has to show the second viewer by itself.
  for (const Row& row : {Row{2, "reject", "rejected"}, Row{1, "approve", "accepted"}}) {
    const page_share::PageShareReceiverIdentity who = receiver(row.viewer);
    // The id, "ask-2" in the first round, comes back in the decision and ties it to this request.
    const QJsonObject join{{"v", 1},
                           {"type", "join"},
                           {"id", QString("ask-%1").arg(row.viewer)},
                           {"sessionId", QString::fromStdString(id)},
                           {"receiver", QJsonObject{{"receiverId", QString::fromStdString(who.receiverId)},
                                                    {"clientInstanceId", QString::fromStdString(who.clientInstanceId)},
                                                    {"displayName", QString::fromStdString(who.displayName)}}}};
    // The peer's script, whose results are read by index below: 0 hello, 1 the sealed join, 2 the
    // first message received (approval required), 3 the second (the decision), 4 the quiet period.
    // Adding a step in front moves those indexes.
    LanPeerProcess peer(*spaces, LanNamespaces::Side::peer, "session",
                        {{"url", QString("ws://%1:%2/page-share/v1").arg(LanNamespaces::kHostAddress).arg(*host.port())},
                         {"senderKey", QString::fromStdString((*identity.value)->publicKeyEncoded())},
                         {"steps", QJsonArray{QJsonObject{{"hello", QJsonObject{}}}, QJsonObject{{"sealed", join}},
                                              QJsonObject{{"receive", 20}}, QJsonObject{{"receive", 20}},
                                              QJsonObject{{"quiet", 3}}}}});
    // The waiting viewer shows in the open dialog; the user answers with its button.
    ASSERT_TRUE(waitUntil(shares, [&] { return pendingRow(who) != nullptr; }, 15000)) << row.button;
    // Searched inside the viewer's own row, so that the click answers this viewer and no other.
    QWidget* button = pendingRow(who)->findChild<QWidget*>(QString::fromLatin1(row.button));
    ASSERT_NE(button, nullptr);
    clickOn(button);
    // Converted to std::string so that the texts are compared and not two pointers.
    if (row.decision == std::string("accepted")) {
      EXPECT_TRUE(waitUntil(shares, [&] { return connectedText() == QStringLiteral("已接入 · Viewer 1"); }, 10000))
          << connectedText().toStdString();
      EXPECT_EQ(shares.service->connectedReceiverFor(id)->receiverId, who.receiverId);
    }
    QJsonObject result;
    // The waiting is done by waitUntil and not by nextLine, because the host answers from this
    // same event loop and a blocking read would hold up the reply. Lines without "steps" are
    // dropped, and the last one read is printed on failure.
    ASSERT_TRUE(waitUntil(shares, [&] { return (result = peer.nextLine(0)).contains("steps"); }, 60000))
        << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
    const QJsonArray steps = result["steps"].toArray();
    EXPECT_EQ(steps[2].toObject()["sealed"].toObject()["status"].toString(), "approvalRequired") << row.button;
    const QJsonObject decided = steps[3].toObject()["sealed"].toObject();
    EXPECT_EQ(decided["type"].toString(), "joinDecision") << row.button;
    EXPECT_EQ(decided["id"].toString(), QString("ask-%1").arg(row.viewer));
    EXPECT_EQ(decided["status"].toString(), row.decision);
    // Compares two truths, so it checks both ways: a rejected viewer must get no access token and
    // an accepted one must get one.
    EXPECT_EQ(decided["accessToken"].toString().isEmpty(), row.decision == std::string("rejected")) << row.button;
    EXPECT_FALSE(pendingRow(who)) << "answered: no longer waiting";
  }
  // Closing the dialog is what lets the pending show task complete.
  static_cast<MessageDialog*>(management())->reject();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(showing)));
  // The closed dialog goes before this test's coordinator does: it reads the coordinator
  // whenever the share service's sessions change, and the service stops them at its end.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace widgets::dialog_test
