// The live page with three camsim cameras playing through the real player library:
// the page in each of the twelve layouts, performance mode and the drop cells over
// live cells, as screenshots whose cells must show the cameras' moving pictures; and a
// language change reaching the playing page and the settings and language dialogs
// open above it without touching a stream.
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "chinese_texts.h"
#include "core/navigator.h"
#include "live_camsim_suite.h"
#include "pages/app_language_setting/app_language_setting_page.h"
#include "pages/app_language_setting/language_views.h"
#include "pages/app_system_settings/app_system_settings_logic.h"
#include "pages/app_system_settings/question_dialog.h"
#include "pages/app_system_settings/system_settings_environment.h"
#include "pages/app_system_settings/views/app_system_settings_page.h"
#include "pages/app_video_preview/views/app_video_preview_page.h"
#include "pages/app_video_preview/views/live_drop_overlay.h"
#include "pages/app_video_preview/views/the_lift.h"
#include "platform/scoped_app_data.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/language_sync_storage.h"
#include "translations/app_translation_service.h"
#include "video_grid/video_layout_manager.h"

namespace pages::live_logic_test {
namespace {

using widgets::DeviceVideoSyncService;

class LivePageScreensTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() { startWorld({"CAM1", "CAM2", "CAM3"}); }

  // Switches the native player to `layout` and registers its first page's scene, as
  // the toolbar's layout switch does.
  static void showLayout(AppVideoPreviewLogic& controller, LayoutMode layout) {
    auto& player = player_binding::AppPlayerDesktop::instance();
    const int64_t index = player_binding::indexOf(layout);
    ASSERT_TRUE(testsupport::awaitTask(player.setLayoutType(0, index)));
    controller.state().currentPage.set(0);
    controller.state().currentLayoutMode.set(layout);
    const auto scene = testsupport::awaitTask(player.renderRegisterScene2(index, 0));
    ASSERT_TRUE(scene && scene->ok());
    controller.state().setPageTexture(layout, 0, *scene->value);
    controller.state().currentSynthesizedTextureId.set(*scene->value);
  }

  // The part of the page's picture that shows grid cell `position`.
  static QImage cellPicture(AppVideoPreviewPage& page, int position) {
    TheLift* lift = page.lift();
    const QRect cell = lift->grid()->cellRect(position).toAlignedRect().adjusted(4, 4, -4, -4);
    return page.grab().toImage().copy(QRect(lift->grid()->mapTo(&page, cell.topLeft()), cell.size()));
  }
  // Camsim's colour bars: bright pixels along the lower quarter of the cell.
  static bool showsCameraBars(const QImage& cell) {
    int bright = 0;
    for (int x = 4; x < cell.width() - 4; x += 8) {
      const QColor c = cell.pixelColor(x, cell.height() * 3 / 4);
      if (c.red() + c.green() + c.blue() > 150) ++bright;
    }
    return bright > cell.width() / 32;
  }

  // Stream commands camsim logged for the cameras (starts and stops).
  static size_t streamCommands(const std::vector<std::string>& ids) {
    size_t count = 0;
    for (const std::string& id : ids)
      for (const std::string& text : cgiOf(id))
        if (text.rfind("livestream.cgi", 0) == 0) ++count;
    return count;
  }
  // Connects the cameras and plays them in the page's first cells.
  void playCameras(const std::vector<std::string>& cameras) {
    for (const std::string& id : cameras) ASSERT_TRUE(listAndConnect(id)) << id;
    startLivePage();
    core::Locator::global().putRef<AppVideoPreviewLogic>(*world.controller);
    for (const std::string& id : cameras) ASSERT_TRUE(startLive(id)) << id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1 && cell(1) > 1; }, 15000));
  }
  // Once the page shows: waits for the cameras' start commands and for nothing more
  // to come, and gives their count.
  static size_t settledStreamCommands(const std::vector<std::string>& cameras) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return streamCommands(cameras) >= cameras.size(); }, 5000));
    QTest::qWait(500);
    return streamCommands(cameras);
  }
};

TEST_F(LivePageScreensTest, ThePageShowsLiveCellsInEveryLayoutPerformanceModeAndDropCells) {
  const std::vector<std::string> cameras{"CAM1", "CAM2", "CAM3"};
  for (const std::string& id : cameras) ASSERT_TRUE(listAndConnect(id)) << id;
  auto sync = std::make_shared<DeviceVideoSyncService>();
  sync->appdir = QCoreApplication::applicationDirPath();
  core::Locator::global().put<DeviceVideoSyncService>(sync, {}, true);
  auto& controller = world.makeController(&player_binding::AppPlayerDesktop::instance());
  core::Locator::global().putRef<AppVideoPreviewLogic>(controller);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
  ASSERT_TRUE(controller.initialised());
  AppVideoPreviewState& state = controller.state();
  for (const std::string& id : cameras) {
    ASSERT_TRUE(testsupport::awaitTask(controller.startLivePlay(id)).value_or(false)) << id;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1 && cell(1) > 1 && cell(2) > 1; }, 15000));

  AppVideoPreviewPage page(engine_->texture_source());
  page.build();
  page.resize(1600, 820);
  page.show();
  for (int index = 0; index < player_binding::kLayoutModeCount; ++index) {
    const auto layout = static_cast<LayoutMode>(index);
    SCOPED_TRACE(layoutModeText(layout));
    showLayout(controller, layout);
    QTest::qWait(1500);  // pictures reach the page's scene
    const QImage first = cellPicture(page, 0);
    const std::string name = layoutModeText(layout);  // "LayoutMode.<name>"
    testsupport::grabWidgetPng(&page, QString::fromStdString("live_page_" + name.substr(name.find('.') + 1)));
    EXPECT_TRUE(showsCameraBars(first)) << "cell 1 shows CAM1's bars";
    if (layout == LayoutMode::grid2x2) {
      QTest::qWait(1000);
      EXPECT_NE(first, cellPicture(page, 0)) << "the picture moves";
      testsupport::grabWidgetPng(&page, "live_page_grid2x2_later");
      EXPECT_TRUE(showsCameraBars(cellPicture(page, 2))) << "cell 3 shows CAM3";
    }
  }

  // Performance mode: only the page's composed picture.
  showLayout(controller, LayoutMode::grid3x3);
  state.performanceModeShowSubWidgets.set(false);
  QTest::qWait(1000);
  ASSERT_TRUE(page.lift()->performanceView()->isVisible());
  EXPECT_EQ(page.lift()->performanceView()->shownTexture(), state.pageTexture(LayoutMode::grid3x3, 0));
  testsupport::grabWidgetPng(&page, "live_page_performance_mode");

  // Dragging a device over the live cells: red on the live cells, blue on free ones,
  // green under the payload.
  state.performanceModeShowSubWidgets.set(true);
  state.draggingLivePayload.set(LivePreviewDragPayload{"CAM4", "CAM4", std::nullopt, false, false});
  LiveDropOverlay* overlay = page.lift()->dropOverlay();
  ASSERT_TRUE(overlay->isVisible());
  EXPECT_TRUE(overlay->cellAt(0)->occupied());
  EXPECT_FALSE(overlay->cellAt(0)->available());
  std::unique_ptr<QMimeData> mime(state.draggingLivePayload.value()->toMimeData());
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(overlay->cellAt(4), &enter);
  EXPECT_TRUE(overlay->cellAt(4)->draggedOver());
  QTest::qWait(500);
  testsupport::grabWidgetPng(&page, "live_page_drop_overlay");
  state.draggingLivePayload.set(std::nullopt);

  for (const std::string& id : cameras) ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay(id)));
}


TEST_F(LivePageScreensTest, ALanguageChangeRetranslatesThePlayingPageWithoutTouchingItsStreams) {
  const std::vector<std::string> cameras{"CAM1", "CAM2"};
  playCameras(cameras);
  AppVideoPreviewPage page(engine_->texture_source());
  page.build();
  page.resize(1600, 820);
  page.show();
  const size_t commands = settledStreamCommands(cameras);
  const std::vector<int> textures{cell(0), cell(1)};
  ASSERT_FALSE(testsupport::chineseTexts(&page).isEmpty()) << "the page starts in Chinese";

  const auto previous = shell::AppTranslationService::currentLocale();
  const auto retranslate = [&](const std::optional<shell::UiLocale>& locale) {
    shell::AppTranslationService::setCurrentLocale(locale);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&page, &change);
    QTest::qWait(1000);
  };
  retranslate(shell::UiLocale{"en", "", ""});
  const QStringList left = testsupport::chineseTexts(&page);
  EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
  testsupport::grabWidgetPng(&page, QStringLiteral("live_page_english_playing"));
  retranslate(previous);
  EXPECT_FALSE(testsupport::chineseTexts(&page).isEmpty()) << "and back in Chinese";
  EXPECT_EQ(streamCommands(cameras), commands) << "no stream started or stopped";
  EXPECT_EQ((std::vector<int>{cell(0), cell(1)}), textures) << "the cells play on";
}

// The main window plays two cameras; the settings dialog is a window of its own above it
// and its language row opens the language card over it. English chosen in the card
// turns every window at once, and back; the cells play on.
TEST_F(LivePageScreensTest, EnglishChosenWithTheSettingsAndLanguageDialogsOpenTurnsEveryWindowButNoStream) {
  const std::vector<std::string> cameras{"CAM1", "CAM2"};
  testsupport::ScopedAppData data;  // the hand-over file's folder
  core::Locator::global().put<model::ILanguageProvider>(
      std::make_shared<shell::LanguageProvider>(world.preferences.get()), {}, true);
  const auto previous = shell::AppTranslationService::currentLocale();
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"zh", "Hans", "CN"});
  playCameras(cameras);

  QWidget main;
  main.resize(1600, 900);
  auto* column = new QVBoxLayout(&main);
  column->setContentsMargins(0, 0, 0, 0);
  auto* page = new AppVideoPreviewPage(engine_->texture_source());
  page->build();
  column->addWidget(page);
  // The root navigator knows the language page's route, as the main route table does.
  auto* root = new core::Navigator(core::RouteTable{AppLanguageSettingPage::routeEntry()}, &main);
  root->hide();
  core::Navigator::setRoot(root);
  const auto unroot = qScopeGuard([] { core::Navigator::setRoot(nullptr); });
  main.show();
  const size_t commands = settledStreamCommands(cameras);
  const std::vector<int> textures{cell(0), cell(1)};

  SystemSettingsEnvironment environment = SystemSettingsEnvironment::processDefaults();
  environment.preferences = [this] { return world.preferences.get(); };
  environment.aiCommandAllowed = [] { return false; };
  core::Locator::global().lazyPut<AppSystemSettingsLogic>(
      [environment] { return std::make_shared<AppSystemSettingsLogic>(environment); });
  ASSERT_TRUE(QTest::qWaitFor([] { return core::Locator::global().find<AppSystemSettingsLogic>().startFinished(); },
                              10000));
  QDialog settings(&main, Qt::Dialog | Qt::FramelessWindowHint);
  settings.setObjectName(QLatin1String(system_settings::kSystemSettingsDialogName));
  auto* holder = new QVBoxLayout(&settings);
  holder->setContentsMargins(0, 0, 0, 0);
  auto* settingsPage = new AppSystemSettingsPage;
  settingsPage->build();
  holder->addWidget(settingsPage);
  settings.setGeometry(QRect(main.geometry().topLeft() + QPoint(160, 22), QSize(1280, 855)));
  settings.show();
  QWidget* row = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (row = settingsPage->findChild<QWidget*>("languageRow")) != nullptr; }));
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 20));

  const auto cellNamed = [&](const QString& title) -> LanguageCell* {
    for (LanguageCell* entry : settings.findChildren<LanguageCell*>())
      if (entry->isVisible() && entry->title() == title) return entry;
    return nullptr;
  };
  const auto handedOver = [] {
    QFile file(shell::LanguageSyncStorage::syncFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  const QList<QWidget*> windows{&main, &settings};
  // Each language is named in its own script: those names are kept.
  const auto chineseLeft = [&] {
    QStringList ownScripts;
    for (LanguageCell* entry : settings.findChildren<LanguageCell*>()) ownScripts << entry->title();
    QStringList left;
    for (QWidget* window : windows) left << testsupport::chineseTexts(window, ownScripts);
    return left;
  };
  const auto languageTitle = [&] {
    auto* label = settings.findChild<QLabel*>(QStringLiteral("languageTitle"));
    return label ? label->text() : QString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return cellNamed(QStringLiteral("English")) != nullptr; }, 10000));
  ASSERT_FALSE(chineseLeft().isEmpty()) << "the windows start in Chinese";

  QTest::mouseClick(cellNamed(QStringLiteral("English")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver() == QStringLiteral("en"); }, 5000));
  // The settings page and the card build again on the next turns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return languageTitle() == QStringLiteral("Language") && chineseLeft().isEmpty(); },
                              5000));
  const QStringList left = chineseLeft();
  EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
  int shownCells = 0;
  for (LanguageCell* entry : settings.findChildren<LanguageCell*>()) shownCells += entry->isVisible() ? 1 : 0;
  EXPECT_EQ(shownCells, 24);
  auto* name = settings.findChild<QLabel*>(QStringLiteral("languageName"));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), QStringLiteral("English"));
  testsupport::grabWidgetPng(&main, QStringLiteral("live_page_english_under_settings"));
  testsupport::grabWidgetPng(&settings, QStringLiteral("settings_and_language_english_over_live"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return cellNamed(QStringLiteral("简体中文")) != nullptr; }, 5000));
  QTest::mouseClick(cellNamed(QStringLiteral("简体中文")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return handedOver() == QStringLiteral("zh,CN"); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return languageTitle() == QStringLiteral("设置语言"); }, 5000));
  EXPECT_FALSE(testsupport::chineseTexts(page).isEmpty()) << "the live page is back in Chinese";
  EXPECT_EQ(streamCommands(cameras), commands) << "no stream started or stopped";
  EXPECT_EQ((std::vector<int>{cell(0), cell(1)}), textures) << "the cells play on";

  settings.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  (void)core::Locator::global().deleteInstance<AppSystemSettingsLogic>({}, true);
  (void)core::Locator::global().deleteInstance<model::ILanguageProvider>({}, true);
  shell::AppTranslationService::setCurrentLocale(previous);
}

}  // namespace
}  // namespace pages::live_logic_test
