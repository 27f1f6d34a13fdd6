// The live page's page-share dialogs over a real share service: a main-window share's
// code with its rotation, an extension window's code from its reply without one, and
// share management whose locate action gets the share's id.
#include "pages/app_video_preview/live_page_share_dialogs.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "await_task.h"
#include "dialog_world.h"
#include "page_share_session_fixture.h"

namespace pages {
namespace {

using widgets::dialog_test::DialogWorld;

// A dialog is looked up afresh through shownDialog() at each use, so the tests call settle() after
// opening or clicking before they look.
class LivePageShareDialogsTest : public DialogWorld {
 protected:
  QWidget* part(const char* name) const {
    return shownDialog() ? shownDialog()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
  }
  // An empty string stands for no open dialog as well as for a dialog without the code field.
  QString shownCode() const {
    auto* text = shownDialog() ? shownDialog()->findChild<QPlainTextEdit*>(QStringLiteral("inviteCodeText")) : nullptr;
    return text ? text->toPlainText() : QString();
  }
  page_share_test::SessionWorld shares;
  // Declared after shares because its initializer takes the service pointer from there; members
  // are destroyed in reverse order, so the dialogs go before the service they point to.
  LivePageShareDialogs dialogs{shares.service.get()};
};

TEST_F(LivePageShareDialogsTest, AMainWindowShareRotatesAnExtensionWindowsCodeIsShownAsGiven) {
  const auto session = shares.active(page_share_test::shareOptions("Lobby"));
  PageShareSessionSummary summary;
  summary.sessionId = session.sessionId;
  summary.source = session.source;
  auto main = dialogs.showPageShareInviteCodeDialog(pageButton, summary);
  settle();
  // The fallback "none" differs from the empty text shownCode() gives when the field is missing,
  // so a code lost on both sides does not pass as equal.
  EXPECT_EQ(shownCode().toStdString(), shares.service->getInviteCode(session.sessionId).value_or("none"));
  EXPECT_NE(part("rotate"), nullptr);
  clickButton("close");
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(main)));

  PageShareSessionSummary reply;
  // No share in this world was made under this id, so the code on show has to come from the reply
  // itself.
  reply.sessionId = "window-share-0000000000";
  reply.source.type = PageShareSourceType::extensionWindow;
  reply.inviteCode = "torvik-share.1.from-the-extension-window-reply";
  auto window = dialogs.showPageShareInviteCodeDialog(pageButton, reply);
  settle();
  EXPECT_EQ(shownCode(), QString::fromStdString(*reply.inviteCode));
  EXPECT_EQ(part("rotate"), nullptr);
  clickButton("close");
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(window)));
}

TEST_F(LivePageShareDialogsTest, ManagementLocatesByTheSharesId) {
  const auto session = shares.active(page_share_test::shareOptions("Lobby"));
  std::vector<std::string> located;
  auto showing = dialogs.showPageShareManagementDialog(pageButton, [&](std::string id) -> QCoro::Task<bool> {
    located.push_back(id);
    // On this answer the dialog closes by itself, which is why no click on "close" comes before
    // the task is awaited.
    co_return true;
  });
  settle();
  ASSERT_NE(shownDialog(), nullptr);
  clickOn(shownDialog()->findChild<QWidget*>(QStringLiteral("locate")));
  settle();
  EXPECT_EQ(located, std::vector<std::string>{session.sessionId});
  EXPECT_EQ(shownDialog(), nullptr) << "closed once the page is shown";
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(showing)));
}

}  // namespace
}  // namespace pages
