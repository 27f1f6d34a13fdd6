// The AI command switch's dialogs as a user meets them, light and dark (screenshots
// ai_command_risk_dialog_*, ai_command_guide_dialog_*): the risk notice answers its
// buttons and stays on a click outside, the guide shows the folder selectable and says
// whether "复制路径" closed it.
#include <gtest/gtest.h>

#include <QLabel>

#include "await_task.h"
#include "dialog_world.h"
#include "pages/app_system_settings/ai_command_dialogs.h"
#include "translations/app_translation_service.h"

namespace pages {
namespace {

class AiCommandDialogsTest : public widgets::dialog_test::DialogWorld,
                             public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    useTheme(GetParam());
  }
  std::shared_ptr<IAiCommandDialogs> dialogs_ = IAiCommandDialogs::processDefault();
};

TEST_P(AiCommandDialogsTest, RiskNoticeAnswersItsButtons) {
  for (const auto& [button, answer] : {std::pair{"confirm", true}, std::pair{"cancel", false}}) {
    SCOPED_TRACE(button);
    auto asked = dialogs_->askRisk();
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), "开启外部 AI 控制？");
    clickAt(outsideTheCard());
    ASSERT_NE(shownDialog(), nullptr) << "a click outside leaves the notice open";
    if (answer) shoot(QStringLiteral("ai_command_risk_dialog"));
    clickButton(button);
    EXPECT_EQ(testsupport::awaitTask(std::move(asked), std::chrono::seconds(2)), std::optional<bool>(answer));
  }
}

TEST_P(AiCommandDialogsTest, GuideShowsTheFolderSelectable) {
  const QString folder = QStringLiteral("/home/anna/.local/share/app/AiCommandDocs");
  for (const auto& [button, copy] : {std::pair{"copyPath", true}, std::pair{"close", false}}) {
    SCOPED_TRACE(button);
    auto shown = dialogs_->showGuide(folder);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    auto* line = shownDialog()->findChild<QLabel*>(QStringLiteral("dialogSelectable"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), folder);
    EXPECT_TRUE(line->textInteractionFlags() & Qt::TextSelectableByMouse);
    if (copy) shoot(QStringLiteral("ai_command_guide_dialog"));
    clickButton(button);
    EXPECT_EQ(testsupport::awaitTask(std::move(shown), std::chrono::seconds(2)), std::optional<bool>(copy));
  }
}

// In German both titles take two lines: the whole card, its buttons included, is shown
// without scrolling.
TEST_P(AiCommandDialogsTest, GermanTextsKeepTheButtonsInsideTheCard) {
  struct LocaleBack {
    std::optional<shell::UiLocale> saved = shell::AppTranslationService::currentLocale();
    ~LocaleBack() { shell::AppTranslationService::setCurrentLocale(saved); }
  } localeBack;
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"de", "", ""});
  const auto buttonInside = [&](const char* name) {
    settle();
    widgets::MessageDialog* dialog = shownDialog();
    if (dialog == nullptr) return ::testing::AssertionFailure() << "no dialog";
    auto* card = dialog->findChild<QWidget*>(QStringLiteral("dialogCard"));
    auto* button = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    const QRect at(button->mapTo(card, QPoint(0, 0)), button->size());
    if (card->rect().contains(at)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " at " << at.y() << ".." << at.bottom() << " in a card of "
                                         << card->height();
  };
  auto asked = dialogs_->askRisk();
  EXPECT_TRUE(buttonInside("confirm"));
  shoot(QStringLiteral("ai_command_risk_dialog_de"));
  clickButton("cancel");
  (void)testsupport::awaitTask(std::move(asked), std::chrono::seconds(2));
  auto shown = dialogs_->showGuide(QStringLiteral("/home/anna/.local/share/app/AiCommandDocs"));
  EXPECT_TRUE(buttonInside("close"));
  shoot(QStringLiteral("ai_command_guide_dialog_de"));
  clickButton("close");
  (void)testsupport::awaitTask(std::move(shown), std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Themes, AiCommandDialogsTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           return std::string(info.param == shell::AppThemeMode::dark ? "dark" : "light");
                         });

}  // namespace
}  // namespace pages
