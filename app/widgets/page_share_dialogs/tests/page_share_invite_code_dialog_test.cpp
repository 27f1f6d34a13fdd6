// The invite-code dialogs: the QR code read back from the screen by zbarimg (also for
// the longest code), rotation (the new code copied and drawn; an answer after closing
// changes nothing), the extension window's form without rotation, and the share's
// dialog over a real share service (a stopped share shows only the snack message).
#include "widgets/page_share_dialogs/page_share_invite_code_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include "await_task.h"
#include "core/overlay_messages.h"
#include "dialog_world.h"
#include "page_share_session_fixture.h"
#include "widgets/page_share_dialogs/page_share_qr_code.h"

namespace widgets::dialog_test {
namespace {

using namespace std::chrono_literals;

// What zbarimg reads from the screen's pixels `image`: the one code's text, empty when
// it finds none. The pixels are doubled first (each one to a 2 x 2 block, nothing
// blended): the longest code has 1.5 pixels per module on screen, where the reader's
// scanner needs more samples, while a phone camera sees the square much larger.
QString decodeQr(const QImage& image) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("qr.png"));
  if (!image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path)) return {};
  QProcess zbar;
  zbar.start(QStringLiteral(CORVANE_ZBARIMG), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
  if (!zbar.waitForFinished(20000)) return {};
  QString text = QString::fromUtf8(zbar.readAllStandardOutput());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

// An invite-code-like text of `length` characters.
QString codeOf(int length, char salt = 'a') {
  QString text = QStringLiteral("torvik-share.1.");
  for (int i = 0; text.size() < length; ++i) text += QLatin1Char(static_cast<char>(salt + i % 26));
  return text.left(length);
}

class InviteDialogTest : public DialogWorld {
 protected:
  void TearDown() override {
    core::Snack::hide();
    DialogWorld::TearDown();
  }
  template <typename T = QWidget>
  T* part(const char* name) const {
    MessageDialog* dialog = shownDialog();
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  // The QR code as the window shows it.
  QImage shownQr() {
    settle();
    QWidget* qr = part("inviteQr");
    if (!qr) return {};
    const QImage whole = window->grab().toImage();
    const QRect at(qr->mapTo(window.get(), QPoint(0, 0)), qr->size());
    return whole.copy(QRect(at.topLeft() * whole.devicePixelRatio(), at.size() * whole.devicePixelRatio()));
  }
  QString snackText() const {
    auto* label = window->findChild<QLabel*>(QStringLiteral("overlayText"));
    return label ? label->text() : QString();
  }
};

TEST_F(InviteDialogTest, TheQrCodeOnScreenReadsAsTheCodeUpToTheLongest) {
  for (const int length : {80, 600, 2048}) {
    SCOPED_TRACE(length);
    const QString code = codeOf(length);
    auto pending = showPageShareInviteCodeValueDialog(pageButton, code, QStringLiteral("Lobby"));
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(part("inviteQr")->size(), QSize(232, 232));
    const QImage qr = shownQr();
    EXPECT_EQ(qr.pixelColor(1, 1), QColor(Qt::white)) << "a quiet zone";
    EXPECT_EQ(decodeQr(qr), code);
    auto* text = part<QPlainTextEdit>("inviteCodeText");
    EXPECT_EQ(text->toPlainText(), code);
    EXPECT_LE(text->height(), kInviteCodeTextMaxHeight);
    if (length == 2048) {
      EXPECT_GT(text->verticalScrollBar()->maximum(), 0) << "the longest code scrolls";
      // Byte mode at level L: version 32 holds 1952 bytes, 33 holds 2068.
      EXPECT_EQ(part("inviteQr")->property("qrVersion").toInt(), 33);
    }
    clickButton("close");
    EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));
  }
}

TEST_F(InviteDialogTest, ARotatedCodeIsDrawnAndCopiedAndALateAnswerChangesNothing) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  const QString first = codeOf(120, 'a');
  const QString second = codeOf(120, 'k');
  int rotations = 0;
  std::optional<std::string> next = second.toStdString();
  InviteCodeRotation rotate = [&]() -> QCoro::Task<std::optional<std::string>> {
    ++rotations;
    const std::optional<std::string> answer = next;
    co_await core::sleepFor(100ms);
    co_return answer;
  };
  auto pending = showPageShareInviteCodeValueDialog(pageButton, first, QStringLiteral("Lobby"), rotate);
  settle();
  EXPECT_EQ(part("rotate")->toolTip(), QStringLiteral("轮换分享码"));
  clickButton("rotate");
  clock.advance(100ms);
  settle();
  EXPECT_EQ(part<QPlainTextEdit>("inviteCodeText")->toPlainText(), second);
  EXPECT_EQ(decodeQr(shownQr()), second);
  // A refused rotation keeps the code shown.
  next.reset();
  clickButton("rotate");
  clock.advance(100ms);
  settle();
  EXPECT_EQ(part<QPlainTextEdit>("inviteCodeText")->toPlainText(), second);
  QApplication::clipboard()->clear();
  clickButton("copy");
  EXPECT_EQ(shownDialog(), nullptr) << "copying closes it";
  EXPECT_EQ(QApplication::clipboard()->text(), second);
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));

  // An answer that comes after the dialog closed.
  next = codeOf(120, 'p').toStdString();
  auto again = showPageShareInviteCodeValueDialog(pageButton, first, QStringLiteral("Lobby"), rotate);
  settle();
  clickButton("rotate");
  clickButton("close");
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(again)));
  clock.advance(100ms);
  settle();
  EXPECT_EQ(rotations, 3);
  EXPECT_EQ(QApplication::clipboard()->text(), second);
}

TEST_F(InviteDialogTest, WithoutARotationOnlyCopyAndCloseAreOffered) {
  auto pending = showPageShareInviteCodeValueDialog(pageButton, codeOf(100), QStringLiteral("Window share"));
  settle();
  EXPECT_EQ(part("rotate"), nullptr);
  ASSERT_NE(part("copy"), nullptr);
  EXPECT_EQ(part("copy")->property("text").toString(), QStringLiteral("复制分享码"));
  EXPECT_EQ(part("close")->property("text").toString(), QStringLiteral("关闭"));
  clickButton("close");
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));
}

class InviteServiceDialogTest : public InviteDialogTest {
 protected:
  void drain() {
    for (int i = 0; i < 5; ++i) {
      shares.clock.advance(0ms);
      settle();
    }
  }
  page_share_test::SessionWorld shares;
};

TEST_F(InviteServiceDialogTest, AnActiveShareShowsItsCodeAndRotatesItAStoppedOneOnlyTheNotice) {
  const auto session = shares.active(page_share_test::shareOptions("Lobby"));
  const std::string code = shares.service->getInviteCode(session.sessionId).value_or("");
  ASSERT_FALSE(code.empty());
  auto pending = showPageShareInviteCodeDialog(pageButton, session, shares.service.get());
  settle();
  ASSERT_NE(shownDialog(), nullptr);
  EXPECT_EQ(part<QPlainTextEdit>("inviteCodeText")->toPlainText().toStdString(), code);
  clickButton("rotate");
  drain();
  settle();
  const std::string rotated = shares.service->getInviteCode(session.sessionId).value_or("");
  EXPECT_NE(rotated, code);
  EXPECT_EQ(part<QPlainTextEdit>("inviteCodeText")->toPlainText().toStdString(), rotated);
  EXPECT_EQ(decodeQr(shownQr()).toStdString(), rotated);
  shoot(QStringLiteral("page_share_invite_code"));
  clickButton("close");
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));

  (void)testsupport::awaitTaskVoid(shares.service->stopShare(session.sessionId));
  auto stopped = showPageShareInviteCodeDialog(pageButton, *shares.service->findSession(session.sessionId),
                                               shares.service.get());
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(stopped)));
  settle();
  EXPECT_EQ(shownDialog(), nullptr);
  EXPECT_EQ(snackText(), QStringLiteral("当前分享不可用"));
}

TEST_F(InviteServiceDialogTest, Screenshots) {
  const auto session = shares.active(page_share_test::shareOptions("大厅 · 第 1 页"));
  for (const auto mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    useTheme(mode);
    window->resize(900, 700);
    auto pending = showPageShareInviteCodeDialog(pageButton, session, shares.service.get());
    settle();
    shoot(QStringLiteral("page_share_invite"));
    clickButton("close");
    (void)testsupport::awaitTaskVoid(std::move(pending));
  }
}

}  // namespace
}  // namespace widgets::dialog_test
