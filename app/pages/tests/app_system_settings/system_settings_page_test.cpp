// The system settings page over the controller of the settings world, in a dialog
// window of its own over a main window: the category list and the scroll following
// each other on the fake clock, rebuilds, a page closed while its timers run, and the
// rows each edition shows.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "cloud_api/http/tls_config.h"
#include "cloudsim_fixture.h"
#include "core/navigator.h"
#include "pages/app_system_settings/avatar_download.h"
#include "pages/app_system_settings/views/agreement_dialog.h"
#include "pages/app_language_setting/app_language_setting_page.h"
#include "pages/app_system_settings/views/app_system_settings_page.h"
#include "pages/chrome/text_marquee.h"
#include "shell/brand/app_global.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/startup/ui_language_change.h"
#include "system_settings_world.h"
#include "widget_grab.h"
#include "widgets/webview/app_webview.h"

#include <QWebEngineView>

namespace pages::testing {
namespace {

using namespace std::chrono_literals;

// Holds the main window, the navigator in it and the dialog with the page. A test calls openPage()
// and then moves time with advance(); the dialog and the page have to go before the controller and
// the main window they rest on.
class SystemSettingsPageTest : public SystemSettingsWorld {
 protected:
  void SetUp() override {
    // The base set-up comes first because the theme controller registered next needs its key-value
    // store.
    SystemSettingsWorld::SetUp();
    shell::AppGlobal::registerThemeController(&kv());
    main_ = std::make_unique<QWidget>();
    main_->resize(1200, 800);
    main_->move(40, 30);
    // The main window is the navigator's parent and deletes it, so root_ is a plain pointer that
    // must not be deleted here.
    root_ = new core::Navigator(core::RouteTable{AppLanguageSettingPage::routeEntry()}, main_.get());
    core::Navigator::setRoot(root_);
    main_->show();
  }
  void TearDown() override {
    // The dialog has two owners, this pointer and its Qt parent main_. Destroying main_ first
    // would delete the dialog as a child, and the unique_ptr would then delete it a second time.
    dialog_.reset();
    // The theme's palette is the application's: the next test starts light.
    if (auto* theme = core::tryFind<shell::AppThemeController>()) (void)theme->setThemeMode(shell::AppThemeMode::light);
    // The global root is cleared while the navigator still exists, because main_.reset() destroys
    // it.
    core::Navigator::setRoot(nullptr);
    main_.reset();
    // The product name is removed before the cached package info is dropped, so that the next read
    // does not pick up this test's edition.
    qunsetenv("CORVANE_PRODUCT_NAME");
    shell::AppGlobal::resetPackageInfo();
    SystemSettingsWorld::TearDown();
  }

  // Signs in and creates the controller before the page is built on it. The dialog's layout takes
  // ownership of the page, so resetting dialog_ destroys the page as well.
  AppSystemSettingsPage& openPage() {
    signInAs("pagetester");
    open();
    dialog_ = std::make_unique<QDialog>(main_.get(), Qt::Dialog | Qt::FramelessWindowHint);
    auto* column = new QVBoxLayout(dialog_.get());
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new AppSystemSettingsPage;
    page_->build();
    column->addWidget(page_);
    // For the 1200 × 800 main window, 960 × 760 is 80 % of the width and 95 % of the height, and
    // the offset (120, 20) centres it.
    dialog_->setGeometry(QRect(main_->geometry().topLeft() + QPoint(120, 20), QSize(960, 760)));
    dialog_->show();
    settle();
    return *page_;
  }
  // processEvents() alone does not carry out deleteLater() requests made outside a running event
  // loop, so they are sent explicitly. The rounds are repeated because handling one event may post
  // others.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  AppSystemSettingsState& state() { return core::Locator::global().find<AppSystemSettingsLogic>().state(); }
  QScrollBar* bar() { return page_->column()->verticalScrollBar(); }
  // Measured from the top of the main window, not of the dialog, so the value includes the
  // dialog's own offset of 20.
  double sectionTop(int index) {
    return page_->section(index)->mapToGlobal(QPoint()).y() - main_->mapToGlobal(QPoint()).y();
  }
  // Time moves in steps of 10 ms with events handled after each, so that a timer started by
  // another one gets its turn within the same span. A span that is not a multiple of 10 is rounded
  // up.
  void advance(std::chrono::milliseconds span) {
    for (auto done = 0ms; done < span; done += 10ms) {
      clock_.advance(10ms);
      QApplication::processEvents();
    }
  }
  QWidget* category(int index) { return page_->findChild<QWidget*>(QStringLiteral("category%1").arg(index)); }

  std::unique_ptr<QWidget> main_;
  core::Navigator* root_ = nullptr;
  std::unique_ptr<QDialog> dialog_;
  // Becomes null by itself when the dialog deletes the page, which lets a test check that the page
  // is really gone.
  QPointer<AppSystemSettingsPage> page_;
};

TEST_F(SystemSettingsPageTest, ACategoryClickHighlightsAtOnceAndScrollsItsTopUnderTheHeaderBand) {
  openPage();
  // Without anything to scroll, the checks on the position below would prove nothing.
  ASSERT_GT(bar()->maximum(), 0);
  std::vector<int> highlights;
  auto watch = state().selectedCategoryIndex.listen([&](const int& index) { highlights.push_back(index); });
  QTest::mouseClick(category(4), Qt::LeftButton, {}, category(4)->rect().center());
  // The clock has not moved since the click, so the highlight comes from the click itself and not
  // from the scroll that follows.
  EXPECT_EQ(highlights, std::vector<int>{4});
  EXPECT_TRUE(state().isUserScrolling);
  advance(320ms);
  // A section near the end cannot rise to 150 once the bar has reached its maximum, so that
  // position is demanded only if the bar stops short of it.
  const double expected = bar()->value() == bar()->maximum() ? sectionTop(4) : 150.0;
  EXPECT_NEAR(sectionTop(4), expected, 1.0);
  EXPECT_TRUE(bar()->value() == bar()->maximum() || std::abs(sectionTop(4) - 150.0) <= 1.0);
  EXPECT_EQ(highlights, std::vector<int>{4});  // the animation's updates move nothing
  EXPECT_TRUE(state().isUserScrolling);
  // The flag outlives the movement: it is still set 320 ms after the click and must be down by 630
  // ms, so that late scroll events of the animation cannot change the highlight.
  advance(310ms);
  EXPECT_FALSE(state().isUserScrolling);
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog_.get(), QStringLiteral("system_settings_other")).isEmpty());
}

TEST_F(SystemSettingsPageTest, TheHighlightFollowsTheScrollFiftyMillisecondsLater) {
  openPage();
  // Ten short of the maximum is within the 20 that count as the end, so the last category, 5, is
  // expected whatever the heights of the sections.
  bar()->setValue(bar()->maximum() - 10);
  EXPECT_EQ(state().selectedCategoryIndex.value(), 0);
  // Six steps of 10 ms carry the clock just past the 50 ms delay; the check before it shows that
  // nothing happens at once.
  advance(60ms);
  EXPECT_EQ(state().selectedCategoryIndex.value(), 5);
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog_.get(), QStringLiteral("system_settings_about")).isEmpty());
  bar()->setValue(0);
  advance(60ms);
  EXPECT_EQ(state().selectedCategoryIndex.value(), 0);
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog_.get(), QStringLiteral("system_settings_basic")).isEmpty());
}

TEST_F(SystemSettingsPageTest, AThemeSwitchOrAResizeBuildsThePageAgainAtTheTopOutOfEditing) {
  openPage();
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"theme", [] { (void)shell::AppThemeController::to().setThemeMode(shell::AppThemeMode::dark); }},
      {"resize", [this] { main_->resize(1100, 760); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // The button is looked up anew in each round, because the rebuild of the round before has
    // replaced the page's widgets.
    auto* edit = page_->findChild<QWidget*>(QStringLiteral("editNicknameButton"));
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(page_->findChild<QLineEdit*>(QStringLiteral("nicknameField"))->isVisibleTo(page_));
    // Leaving the top first gives the later check for 0 its meaning; the open nickname field above
    // does the same for the editing state.
    bar()->setValue(bar()->maximum() / 2);
    change();
    settle();
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_FALSE(page_->findChild<QLineEdit*>(QStringLiteral("nicknameField"))->isVisibleTo(page_));
  }
  // The second change made the main window 1100 × 760, and 1100 * 0.8 = 880, 760 * 0.95 = 722.
  EXPECT_EQ(dialog_->size(), QSize(880, 722));  // 80 % × 95 % of the window
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog_.get(), QStringLiteral("system_settings_dark")).isEmpty());
}

TEST_F(SystemSettingsPageTest, ALanguageChangeReadsTheTranslatedTextsOfTheStateAgain) {
  openPage();
  EXPECT_EQ(state().trayCloseActionLabel.value(), QStringLiteral("最小化到托盘"));
  // Changing the desktop's answer does not touch the state by itself; the language change must
  // make the controller ask again, and the rebuilt label must then show the new text.
  desktop_->closeActionRemembered = false;  // the label the desktop gives now
  shell::retranslateAllWindows();
  settle();
  EXPECT_EQ(state().trayCloseActionLabel.value(), QStringLiteral("每次询问"));
  auto* label = page_->findChild<QLabel*>(QStringLiteral("closeActionLabel"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), QStringLiteral("每次询问"));
}

TEST_F(SystemSettingsPageTest, APageClosedWhileItsTimersRunRunsNothingLate) {
  openPage();
  QTest::mouseClick(category(3), Qt::LeftButton, {}, category(3)->rect().center());
  advance(100ms);  // mid-animation
  // Moving the bar by hand during the animation gives the delayed highlight something to do as
  // well, so the page closes with both kinds of work pending.
  bar()->setValue(bar()->value() + 5);
  dialog_.reset();
  settle();
  EXPECT_TRUE(page_.isNull());
  // 700 ms is longer than the 630 ms within which the click's scroll and its flag are finished, so
  // a timer that survived the page would have fired by now.
  advance(700ms);
  // The controller lives in the locator and outlasts the page, so its state can still be read, and
  // it keeps the category that was clicked.
  EXPECT_EQ(state().selectedCategoryIndex.value(), 3);
  EXPECT_FALSE(state().scrollSnapshot());  // the page's reader of the column is gone with it
}

TEST_F(SystemSettingsPageTest, EachEditionShowsItsRows) {
  struct Case {
    const char* edition;
    const char* banner;  // the banner's object name; null: no banner card
  };
  const std::vector<Case> cases{
      {"Corvane Durud", "wideview"}, {"Ruvo Pro", "wideview"}, {"Faldor", "wideview"},
      {"Zelmora", "zelmoraBanner"},  {"Tebrano", nullptr},     {"Someone Else", nullptr},
  };
  // Each round takes the page and the controller down at its end, as both would otherwise carry
  // the previous edition into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    qputenv("CORVANE_PRODUCT_NAME", c.edition);
    // The package info is cached, so a new product name takes effect only after a reset followed
    // by a fresh read, both before the page is built.
    shell::AppGlobal::resetPackageInfo();
    shell::AppGlobal::ensurePackageInfo();
    const shell::AppBrandConfig brand = shell::AppGlobal::brandConfig();
    openPage();
    // The expected rows come from the edition's own configuration, so this checks that the page
    // obeys the switches, not which value an edition gives them.
    EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("themeRow")) != nullptr, brand.enableSetThemeMode);
    EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("aiCommandRow")) != nullptr, brand.enableAiCommand);
    // The row depends on whether a choice is known, not on what it is: a stored false would still
    // show it.
    EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("autoLoginRow"))->isVisibleTo(page_),
              state().isAutoLogin.value().has_value());
    for (const char* name : {"localVideoDir", "cloudVideoDir", "snapshotDir"}) {
      auto* block = page_->findChild<QWidget*>(QString::fromLatin1(name));
      ASSERT_TRUE(block) << name;
      // isVisibleTo() asks whether the button would show if the page did, so the result does not
      // depend on the state of the window.
      EXPECT_EQ(block->findChild<QWidget*>(QStringLiteral("resetDirButton"))->isVisibleTo(page_), false) << name;
    }
    EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("phoneRow"))
                  ->findChild<QLabel*>(QStringLiteral("bindingValue"))
                  ->text(),
              QStringLiteral("未绑定"));
    auto* card = page_->findChild<QWidget*>(QStringLiteral("bannerCard"));
    EXPECT_EQ(card != nullptr, c.banner != nullptr);
    // The check above does not stop the test, so a missing card must not be dereferenced here.
    if (card && c.banner) {
      EXPECT_TRUE(card->findChild<QWidget*>(QString::fromLatin1(c.banner)));
    }
    dialog_.reset();
    settle();
    core::Locator::global().deleteInstance<AppSystemSettingsLogic>();
  }
}

TEST_F(SystemSettingsPageTest, EachOfTheBannersThreeClickAreasOpensTheWideviewPageOnce) {
  qputenv("CORVANE_PRODUCT_NAME", "Corvane Durud");
  shell::AppGlobal::resetPackageInfo();
  shell::AppGlobal::ensurePackageInfo();
  openPage();
  // The points are in each widget's own coordinates; (2, 2) on the card is its corner, away from
  // the parts inside it.
  const std::vector<std::pair<const char*, QPoint>> areas{
      {"wideview", QPoint(150, 30)}, {"wideviewButtonArea", QPoint(35, 50)}, {"bannerCard", QPoint(2, 2)}};
  size_t opened = 0;
  for (const auto& [name, point] : areas) {
    SCOPED_TRACE(name);
    auto* area = page_->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_TRUE(area);
    QTest::mouseClick(area, Qt::LeftButton, {}, point);
    ASSERT_TRUE(waitUntil([&] { return desktop_->opened.size() > opened; }));
    // The wait above ends at the first opening. The extra 100 ms give a second one, from a click
    // handled by more than one area, time to show up in the count.
    advance(100ms);
    // The expected count goes up inside the comparison, so the three rounds demand 1, 2 and 3
    // openings in total.
    ASSERT_EQ(desktop_->opened.size(), ++opened);
    EXPECT_EQ(desktop_->opened.back(), QUrl(QStringLiteral("https://wideview.example/wideviewMobile/index")));
  }
  // The user is taken away under the open page, so the banner has to look at the sign-in at the
  // time of the click; the count stays at 3.
  provider_->user = nullptr;  // signed out
  QTest::mouseClick(page_->findChild<QWidget*>(QStringLiteral("wideview")), Qt::LeftButton, {}, QPoint(150, 30));
  advance(200ms);
  EXPECT_EQ(desktop_->opened.size(), opened);
  bar()->setValue(bar()->maximum());
  advance(60ms);
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog_.get(), QStringLiteral("system_settings_banner")).isEmpty());
}

// A text too long for its box (a longer language's, a long account) scrolls to its end
// after the pause, waits and comes back, with each box's timing; set after the build, it
// is placed again at its new width at once.
TEST_F(SystemSettingsPageTest, TheBannerTextsAndTheAccountScrollWhenTooLong) {
  struct Case {
    const char* edition;
    const char* marquee;
    const char* label;
    MarqueeTiming timing;
  };
  // The three banner texts share one timing, while the account row has its own.
  const MarqueeTiming banner{3000ms, 800ms, 1200ms};
  const std::vector<Case> cases{
      {"Corvane Durud", "wideviewSloganMarquee", "wideviewSlogan", banner},
      {"Corvane Durud", "wideviewWatchNowMarquee", "wideviewWatchNow", banner},
      {"Zelmora", "zelmoraWelcomeMarquee", "zelmoraWelcome", banner},
      {"Corvane Durud", "accountMarquee", "accountValue", {4000ms, 800ms, 1500ms}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marquee);
    qputenv("CORVANE_PRODUCT_NAME", c.edition);
    shell::AppGlobal::resetPackageInfo();
    shell::AppGlobal::ensurePackageInfo();
    openPage();
    auto* marquee = page_->findChild<TextMarquee*>(QString::fromLatin1(c.marquee));
    auto* label = page_->findChild<QLabel*>(QString::fromLatin1(c.label));
    ASSERT_TRUE(marquee && label);
    // The text is set after the build, which is the case where the label would keep its old,
    // narrower place if the marquee did not react.
    label->setText(QStringLiteral("A text far longer than any box of the settings page gives it, in one line ").repeated(3));
    settle();
    const double extent = marquee->maxExtent();
    ASSERT_GT(extent, 0);
    EXPECT_GE(label->width(), label->sizeHint().width()) << "placed at its new width";
    // Stopping 20 ms short, two steps of the clock, shows that the text has not set off early. The
    // next advance adds those 20 ms to the length of the movement, so for a pause of 3000 ms the
    // check falls at 2980 ms.
    advance(c.timing.pause - 20ms);
    EXPECT_EQ(marquee->offset(), 0) << "through the pause";
    advance(20ms + c.timing.animation);
    EXPECT_DOUBLE_EQ(marquee->offset(), extent) << "at its end";
    advance(c.timing.pause - 20ms);
    EXPECT_DOUBLE_EQ(marquee->offset(), extent) << "through the pause at its end";
    // The way back has a duration of its own, apart from the one of the way to the end.
    advance(20ms + c.timing.back);
    EXPECT_EQ(marquee->offset(), 0) << "back";
    dialog_.reset();
    settle();
    core::Locator::global().deleteInstance<AppSystemSettingsLogic>();
  }
}

TEST_F(SystemSettingsPageTest, TheLanguageRowOpensTheLanguageDialogAboveTheSettings) {
  openPage();
  auto* row = page_->findChild<QWidget*>(QStringLiteral("languageRow"));
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 20));
  // The card is drawn in the window it covers: the settings dialog, not the main window
  // beneath it.
  QWidget* shown = nullptr;
  // The dialog does not have to be there when the click returns, so the application's widgets are
  // searched again until a visible one with this name turns up.
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == QStringLiteral("navigatorDialog") && widget->isVisible()) shown = widget;
    return shown != nullptr;
  }));
  EXPECT_EQ(shown->parentWidget(), dialog_.get());
  // The card may be visible before its page is in it, so the page gets a wait of its own.
  ASSERT_TRUE(waitUntil([&] { return shown->findChild<AppLanguageSettingPage*>() != nullptr; }));
  shown->close();
  settle();
}

// "用户协议" opens the edition's document from the deployment's article host (cloudsim,
// its certificate from the configuration's extra CA) in a card at most 600 wide and 80 %
// of the main window's height; a click outside the card closes it.
TEST_F(SystemSettingsPageTest, TheUserAgreementShowsItsDocumentInACardThatAClickOutsideCloses) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // the engine's sandbox cannot start for root
  qputenv("CORVANE_PRODUCT_NAME", "Corvane Durud");
  shell::AppGlobal::resetPackageInfo();
  shell::AppGlobal::ensurePackageInfo();
  const std::optional<std::string> address = shell::AppGlobal::userAgreementUrl();
  ASSERT_TRUE(address);
  // The article's id is the last segment of the agreement's path: /articlePage/abc would give abc.
  // The simulated host must offer its document under that same id.
  const std::string id = QUrl(QString::fromStdString(*address)).path().section(QLatin1Char('/'), -1).toStdString();
  auto fixture = testsupport::CloudsimFixture::defaultFixture();
  fixture["articles"] = {{id, "<!DOCTYPE html><title>User agreement</title><p>Terms.</p>"}};
  testsupport::CloudsimFixture::Options options;
  options.fixture = fixture;
  testsupport::CloudsimFixture cloud(options);
  ASSERT_TRUE(cloud.started()) << cloud.error();
  shell::BrandDeploymentSettings& deployment = shell::AppGlobal::deploymentSettings();
  // The settings are held by reference and shared by the process, so a copy is kept for the guard
  // below to put back.
  const shell::BrandDeploymentSettings saved = deployment;
  // The host and port are asked of the simulator once it has started, and they must be in place
  // before the click builds the address.
  deployment.articleHost = cloud.hostPort();
  ASSERT_TRUE(cloud_api::http::setExtraCaFile(cloud.caPath()));
  // Declared after the simulator, the guard runs before it is destroyed and also on a failed
  // ASSERT, so later tests find neither its address nor its certificate.
  const auto restore = qScopeGuard([&] {
    deployment = saved;
    (void)cloud_api::http::setExtraCaFile({});
  });

  openPage();
  auto* button = page_->findChild<QWidget*>(QStringLiteral("userAgreementButton"));
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
  system_settings::AgreementDialog* shown = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* dialog = qobject_cast<system_settings::AgreementDialog*>(widget); dialog && dialog->isVisible())
        shown = dialog;
    return shown != nullptr;
  }));
  EXPECT_EQ(shown->parentWidget(), dialog_.get()) << "drawn in the settings window";
  EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("agreementTitle"))->text(), QStringLiteral("用户协议"));
  EXPECT_LE(shown->card()->width(), system_settings::AgreementDialog::kMaxWidth);
  // int(800 * 0.8) = 640; taken from the 760 high settings window it would be 608.
  EXPECT_EQ(shown->findChild<QWidget*>(QStringLiteral("agreementContent"))->height(), int(main_->height() * 0.8))
      << "a share of the main window's height, not of the settings window's";
  auto* view = shown->findChild<widgets::AppWebview*>();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->url().toStdString(), "https://" + cloud.hostPort() + "/articlePage/" + id);
  // The web engine loads in real time, which the fake clock does not drive, so this waits for up
  // to 60 seconds. The title comes from the document itself and so proves that it was loaded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->view()->title() == QStringLiteral("User agreement"); }, 60000))
      << view->view()->title().toStdString();
  EXPECT_FALSE(testsupport::grabWidgetPng(dialog_.get(), QStringLiteral("system_settings_agreement")).isEmpty());

  // The dialog may be deleted as it closes, so a QPointer is used and either outcome, gone or
  // hidden, counts as closed.
  QPointer<QWidget> open(shown);
  QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
  settle();
}

// The avatar from the account's cloud address (cloudsim's object store over HTTPS):
// shown clipped to a circle once fetched; an address that is not http(s), a missing
// object or one over the size cap leaves the default picture and sends nothing that way.
TEST_F(SystemSettingsPageTest, TheAvatarShowsThePictureAtItsCloudAddressWithinItsCaps) {
  QTemporaryDir objects;
  QImage red(64, 64, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(objects.filePath(QStringLiteral("face.jpg")), "JPEG"));
  QFile big(objects.filePath(QStringLiteral("big.jpg")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  QFile face(objects.filePath(QStringLiteral("face.jpg")));
  ASSERT_TRUE(face.open(QIODevice::ReadOnly));
  // The file begins with the bytes of the valid picture and is padded past the cap, so its size is
  // what must keep it from being shown.
  big.write(face.readAll() + QByteArray(int(system_settings::kMaxAvatarDownloadBytes), '\0'));
  big.close();
  auto fixture = testsupport::CloudsimFixture::defaultFixture();
  fixture["uploadFolder"] = objects.path().toStdString();
  testsupport::CloudsimFixture::Options options;
  options.fixture = fixture;
  testsupport::CloudsimFixture cloud(options);
  ASSERT_TRUE(cloud.started()) << cloud.error();
  ASSERT_TRUE(cloud_api::http::setExtraCaFile(cloud.caPath()));
  const auto restore = qScopeGuard([] { (void)cloud_api::http::setExtraCaFile({}); });

  openPage();
  auto* picture = page_->findChild<QWidget*>(QStringLiteral("avatarPicture"));
  ASSERT_TRUE(picture);
  // The centre is inside the circle the picture is clipped to, so it shows the picture's own
  // colour and not the background at the corners.
  const auto centre = [&] { return picture->grab().toImage().pixelColor(picture->width() / 2, picture->height() / 2); };
  const QColor standard = centre();
  // The default picture must not be reddish itself, or the colour check could not tell it from the
  // fetched one.
  EXPECT_NE(standard.red() - standard.green() > 100, true) << "the default picture is grey and white";
  struct Case {
    const char* name;
    std::string address;
    bool shown;
  };
  const std::vector<Case> cases{
      {"the object over https", cloud.baseUrl() + "/objects/face.jpg", true},
      {"a file address", "file://" + objects.filePath(QStringLiteral("face.jpg")).toStdString(), false},
      {"no such object", cloud.baseUrl() + "/objects/none.jpg", false},
      {"over the size cap", cloud.baseUrl() + "/objects/big.jpg", false},
  };
  const auto user = state().model.value();
  ASSERT_TRUE(user);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The address changes on the open page without a rebuild. The first row leaves the red picture
    // showing, so the second also proves that a refused address brings the default back.
    user->imageUrl.set(c.address);
    if (c.shown) {
      // JPEG does not keep colours exactly, so the check takes a range instead of pure red.
      EXPECT_TRUE(QTest::qWaitFor([&] { return centre().red() > 200 && centre().green() < 80; }, 20000));
    } else {
      // That nothing appears cannot be waited for as a condition, so a fixed time passes first:
      // shorter for the file address, which needs no answer from the server, and longer for the
      // others.
      QTest::qWait(c.address.rfind("file:", 0) == 0 ? 200 : 1500);
      EXPECT_EQ(centre(), standard);
    }
  }
  // The scheme is compared without regard to case and a port is accepted, while an address without
  // a host is refused even with the right scheme.
  EXPECT_FALSE(system_settings::isFetchableAvatarAddress("ftp://127.0.0.1/face.jpg"));
  EXPECT_FALSE(system_settings::isFetchableAvatarAddress("https:///face.jpg"));
  EXPECT_TRUE(system_settings::isFetchableAvatarAddress("HTTPS://127.0.0.1:1/a.jpg"));
}

}  // namespace
}  // namespace pages::testing
