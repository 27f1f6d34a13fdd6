// The sign-up tips: the card's width and form by the window's width at opening, the
// edition's QR picture or the default one, and the support button, whose address a
// test URL handler catches and whose refused open shows the snack message with the
// dialog still open.
#include "widgets/message_dialog/registration_tips_dialog.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QUrl>

#include "await_task.h"
#include "core/overlay_messages.h"
#include "dialog_world.h"
#include "shell/brand/app_global.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets::dialog_test {
namespace {

// Catches the addresses the client asks the platform to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Qt calls the handler by the slot's name, so `open` must stay a slot of exactly that name and
  // the class needs `Q_OBJECT`, with the moc file included at the end of this source.
  explicit UrlCatcher(const QString& scheme) : scheme_(scheme) { QDesktopServices::setUrlHandler(scheme, this, "open"); }
  // Hands the scheme back to the platform. The support test relies on this: its last part needs an
  // address that no handler catches.
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
  std::vector<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }

 private:
  // Kept so that the destructor releases the same scheme the constructor took.
  QString scheme_;
};

class RegistrationTipsTest : public DialogWorld {
 protected:
  void TearDown() override {
    // The refused-open part ends with the message still showing, so it is hidden while the window
    // it belongs to exists.
    core::Snack::hide();
    DialogWorld::TearDown();
  }
  // Needs a visible dialog, since the result of `shownDialog()` is used unchecked. Gives null when
  // the dialog has no part of that name.
  QWidget* part(const char* name) const { return shownDialog()->findChild<QWidget*>(QString::fromLatin1(name)); }
};

TEST_F(RegistrationTipsTest, WidthAndFormFollowTheWindowAtOpening) {
  ScopedEdition edition("Corvane Durud");
  // The widths fit 85% of the window, cut to a whole number and limited to 500: 541 gives 459.85,
  // so 459, and 600 gives 510, so 500. The picture moves beside the text when the card reaches
  // 460, at a window of 542.
  const struct {
    int window;
    int card;
    bool beside;
  } rows[] = {{541, 459, false}, {542, 460, true}, {588, 499, true}, {600, 500, true}, {1200, 500, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window);
    window->resize(row.window, 700);
    settle();
    // Checks the layout function by itself first, then the dialog opened at the same width, so a
    // failure shows which of the two is off.
    EXPECT_EQ(registrationTipsLayout(row.window).cardWidth, row.card);
    EXPECT_EQ(registrationTipsLayout(row.window).pictureBeside, row.beside);
    auto pending = showRegistrationTipsDialog(pageButton);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->card()->width(), row.card);
    EXPECT_EQ(part("tipsArea")->property("pictureBeside").toBool(), row.beside);
    QWidget* qr = part("downloadQr");
    QWidget* heading = part("heading");
    EXPECT_EQ(qr->size(), QSize(180, 180));
    EXPECT_EQ(qr->property("tinted").toBool(), !row.beside) << "tinted in the column";
    // Both positions are mapped into the dialog's coordinates, because widgets with different
    // parents cannot be compared by their own positions.
    const QPoint headingAt = heading->mapTo(shownDialog(), QPoint(0, 0));
    const QRect qrAt(qr->mapTo(shownDialog(), QPoint(0, 0)), qr->size());
    if (row.beside) {
      EXPECT_GT(headingAt.x(), qrAt.right());
    } else {
      EXPECT_GT(headingAt.y(), qrAt.bottom());
    }
    clickButton("close");
    EXPECT_EQ(testsupport::awaitTask(std::move(pending)), std::optional<std::optional<bool>>(false));
  }
}

TEST_F(RegistrationTipsTest, TheStepsNameTheAppAndTheQrPictureIsTheEditionsOrTheDefault) {
  // The third edition has no QR picture of its own and gets the default one.
  const struct {
    const char* edition;
    const char* picture;
  } rows[] = {{"Corvane Durud", "icons/corvane_qrcode.png"},
              {"Faldor", "icons/faldor/qrcode.png"},
              {"Tebrano", "icons/QRCode_bg.png"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.edition);
    // Lives for one pass of the loop, so each edition is cleared before the next one is set.
    ScopedEdition edition(row.edition);
    EXPECT_EQ(registrationQrPicture(), row.picture);
    // A path can be right while the picture is absent from the resources; loading it here catches
    // that.
    EXPECT_FALSE(assetPixmap(row.picture).isNull()) << "packaged";
    auto pending = showRegistrationTipsDialog(pageButton);
    settle();
    // The label's `asset` property names the picture it was given, which spares comparing pixels.
    EXPECT_EQ(part("downloadQr")->property("asset").toString(), QString::fromLatin1(row.picture));
    EXPECT_EQ(static_cast<QLabel*>(part("stepOne"))->text(),
              QStringLiteral("1，请使用手机扫一扫识别二维码进行下载\"%1\"APP").arg(QString::fromLatin1(row.edition)));
    EXPECT_EQ(static_cast<QLabel*>(part("stepTwo"))->text(),
              QStringLiteral("2，打开\"%1\"APP进行注册").arg(QString::fromLatin1(row.edition)));
    clickButton("close");
    (void)testsupport::awaitTask(std::move(pending));
  }
}

TEST_F(RegistrationTipsTest, TheSupportButtonOpensTheEditionsAddressAndARefusalShowsTheSnack) {
  for (const char* name : {"Corvane Durud", "Ruvo Pro"}) {
    SCOPED_TRACE(name);
    ScopedEdition edition(name);
    const auto& settings = shell::AppGlobal::deploymentSettings();
    // "Corvane Durud" has a support address of its own; the other edition tried here expects the
    // maker's.
    const std::string expected =
        std::string(name) == "Corvane Durud" ? settings.corvaneSupportUrl : settings.makerSupportUrl;
    // Takes the scheme from the expected address. An address with another scheme would not reach
    // the catcher, and the count below would stay at zero.
    UrlCatcher catcher(QUrl(QString::fromStdString(expected)).scheme());
    auto pending = showRegistrationTipsDialog(pageButton);
    settle();
    clickButton("support");
    // Exactly one: a button that opened the address twice would fail as well.
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened.front(), QUrl(QString::fromStdString(expected)));
    EXPECT_NE(shownDialog(), nullptr) << "the dialog stays";
    EXPECT_FALSE(core::Snack::isShowing());
    clickButton("close");
    (void)testsupport::awaitTask(std::move(pending));
  }

  // No handler and no browser: the offscreen platform refuses to open anything.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) GTEST_SKIP() << "needs the offscreen platform";
  ScopedEdition edition("Corvane Durud");
  auto pending = showRegistrationTipsDialog(pageButton);
  settle();
  clickButton("support");
  // No extra `settle()` is needed, because `clickButton` settles after its click.
  ASSERT_TRUE(core::Snack::isShowing());
  QLabel* text = nullptr;
  // Frames of earlier messages may still exist hidden, so only one that is not hidden supplies the
  // text.
  for (auto* frame : window->findChildren<QFrame*>("snackMessage"))
    if (!frame->isHidden()) text = frame->findChild<QLabel*>("overlayText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "打开服务支持失败");
  ASSERT_NE(shownDialog(), nullptr) << "the dialog stays open";
  clickButton("close");
  (void)testsupport::awaitTask(std::move(pending));
}

}  // namespace
}  // namespace widgets::dialog_test

#include "registration_tips_test.moc"
