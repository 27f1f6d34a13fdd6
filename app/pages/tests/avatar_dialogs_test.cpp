// The avatar's crop dialog as a user meets it, light and dark (screenshots
// avatar_crop_dialog_*): 500 × 600, "确定" gives the picture's centred square, "取消"
// gives nothing; the frame moved and resized by the pointer gives the square it frames;
// and the frame's rules alone.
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
#include "pages/app_system_settings/avatar_crop_frame.h"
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

// The frame dragged 60 picture pixels to the right gives the right-hand square (red on
// the left half of the picture, blue on the right); a drag of its bottom-right corner
// 100 pixels in makes it 100 wide.
TEST_P(AvatarDialogsTest, TheFrameMovesAndResizesUnderThePointer) {
  QImage picture(320, 200, QImage::Format_RGB32);
  picture.fill(QColor(220, 40, 40));
  for (int y = 0; y < 200; ++y)
    for (int x = 160; x < 320; ++x) picture.setPixelColor(x, y, QColor(40, 60, 220));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  const auto dialogs = IAvatarDialogs::processDefault();
  auto cropped = dialogs->crop(bytes);
  settle();
  QDialog* dialog = cropDialog();
  ASSERT_NE(dialog, nullptr);
  auto* area = dialog->findChild<QWidget*>(QStringLiteral("cropArea"));
  ASSERT_NE(area, nullptr);
  // Where a picture pixel shows in the area.
  const double scale = std::min(area->width() / 320.0, area->height() / 200.0);
  const QPointF origin((area->width() - 320 * scale) / 2, (area->height() - 200 * scale) / 2);
  const auto at = [&](double x, double y) { return (origin + QPointF(x * scale, y * scale)).toPoint(); };
  // A drag from `from` over `via` to `to` (picture pixels), the dialog then kept as `shot`.
  const auto drag = [&](QPoint from, QPoint via, QPoint to, const char* shot) {
    QTest::mousePress(area, Qt::LeftButton, {}, at(from.x(), from.y()));
    QTest::mouseMove(area, at(via.x(), via.y()));
    QTest::mouseMove(area, at(to.x(), to.y()));
    QTest::mouseRelease(area, Qt::LeftButton, {}, at(to.x(), to.y()));
    settle();
    EXPECT_FALSE(testsupport::grabWidgetPng(dialog, QString::fromLatin1(shot) + themeName()).isEmpty());
  };
  drag({160, 100}, {190, 100}, {220, 100}, "avatar_crop_dialog_moved_");
  drag({320, 200}, {260, 150}, {220, 100}, "avatar_crop_dialog_resized_");
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
  const auto result = testsupport::awaitTask(std::move(cropped), std::chrono::seconds(2));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->outcome, AvatarCrop::Outcome::cropped);
  const QImage cut = QImage::fromData(result->picture);
  ASSERT_EQ(cut.size(), QSize(100, 100)) << "from (120, 0): the moved frame, its bottom-right corner dragged in";
  EXPECT_EQ(cut.pixelColor(5, 50), QColor(220, 40, 40));
  EXPECT_EQ(cut.pixelColor(95, 50), QColor(40, 60, 220));
  core::LoadingIndicator::dismiss();
}

INSTANTIATE_TEST_SUITE_P(Themes, AvatarDialogsTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           return std::string(info.param == shell::AppThemeMode::dark ? "dark" : "light");
                         });

// The frame's rules: the largest centred square first; a move stops at the edges; a
// corner drag keeps the opposite corner, stays inside the picture and square, and never
// goes below the smallest side.
TEST(AvatarCropFrame, MovesAndCornerDragsKeepASquareInsideThePicture) {
  using system_settings::AvatarCropFrame;
  using Corner = AvatarCropFrame::Corner;
  AvatarCropFrame frame(QSize(320, 200));
  EXPECT_EQ(frame.cut(), QRect(60, 0, 200, 200));
  frame.move(QPoint(500, 40));
  EXPECT_EQ(frame.cut(), QRect(120, 0, 200, 200)) << "stopped at the right and bottom edges";
  frame.dragCorner(Corner::topLeft, QPoint(220, 150));
  EXPECT_EQ(frame.cut(), QRect(220, 100, 100, 100)) << "the bottom-right corner stays";
  frame.dragCorner(Corner::topLeft, QPoint(318, 199));
  EXPECT_EQ(frame.cut(), QRect(288, 168, 32, 32)) << "never below the smallest side";
  frame.dragCorner(Corner::bottomRight, QPoint(400, 400));
  EXPECT_EQ(frame.cut(), QRect(288, 168, 32, 32)) << "no room beyond the picture's corner";
  frame.move(QPoint(-1000, -1000));
  frame.dragCorner(Corner::bottomRight, QPoint(400, 120));
  EXPECT_EQ(frame.cut(), QRect(0, 0, 200, 200)) << "as large as the picture allows";
  EXPECT_EQ(system_settings::cropCornerAt(frame.cut(), QPoint(197, 203), 5), Corner::bottomRight);
  EXPECT_FALSE(system_settings::cropCornerAt(frame.cut(), QPoint(100, 100), 5));
  AvatarCropFrame tiny(QSize(20, 30));
  EXPECT_EQ(tiny.cut(), QRect(0, 5, 20, 20));
  tiny.dragCorner(Corner::bottomRight, QPoint(1, 6));
  EXPECT_EQ(tiny.cut(), QRect(0, 5, 20, 20)) << "a picture smaller than the smallest side keeps its square";
}

}  // namespace
}  // namespace pages
