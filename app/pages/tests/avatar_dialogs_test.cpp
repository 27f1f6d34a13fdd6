// The avatar's crop dialog as a user meets it, light and dark (screenshots
// avatar_crop_dialog_*): 500 × 600, "确定" gives the picture's centred square, "取消"
// gives nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "await_task.h"
#include "core/overlay_messages.h"
#include "dialog_world.h"
#include "pages/app_system_settings/avatar_dialogs.h"
#include "widget_grab.h"

namespace pages {
namespace {

class AvatarDialogsTest : public widgets::dialog_test::DialogWorld,
                          public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    useTheme(GetParam());
  }
  static QDialog* cropDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("cropDialog") && widget->isVisible()) return qobject_cast<QDialog*>(widget);
    return nullptr;
  }
};

TEST_P(AvatarDialogsTest, CropGivesTheCentredSquare) {
  QImage picture(320, 200, QImage::Format_RGB32);
  picture.fill(QColor(200, 80, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  const auto dialogs = IAvatarDialogs::processDefault();
  for (const char* button : {"confirm", "cancel"}) {
    SCOPED_TRACE(button);
    auto cropped = dialogs->crop(bytes);
    settle();
    QDialog* dialog = cropDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(500, 600));
    if (std::string(button) == "confirm") {
      const QString shot = testsupport::grabWidgetPng(dialog, QStringLiteral("avatar_crop_dialog_") + themeName());
      EXPECT_FALSE(shot.isEmpty());
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    const auto result = testsupport::awaitTask(std::move(cropped), std::chrono::seconds(2));
    ASSERT_TRUE(result);
    if (std::string(button) == "confirm") {
      ASSERT_EQ(result->outcome, AvatarCrop::Outcome::cropped);
      EXPECT_EQ(QImage::fromData(result->picture).size(), QSize(200, 200));
    } else {
      EXPECT_EQ(result->outcome, AvatarCrop::Outcome::cancelled);
    }
  }
  core::LoadingIndicator::dismiss();
}

INSTANTIATE_TEST_SUITE_P(Themes, AvatarDialogsTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           return std::string(info.param == shell::AppThemeMode::dark ? "dark" : "light");
                         });

}  // namespace
}  // namespace pages
