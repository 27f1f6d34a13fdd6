// The message picture dialog over a window of 1280 × 800: its width for wide and narrow
// pictures, the broken-picture area for a file that holds none, zoom limits, and the
// save flow's name and its two messages, the dialog staying open.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "dialog_world.h"
#include "model/records/message_model.h"
#include "widgets/timeline/message_picture_dialog.h"

namespace widgets::dialog_test {
namespace {

class MessagePictureDialogTest : public DialogWorld {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    window->resize(1280, 800);
    settle();
  }
  void TearDown() override {
    // A test may end with its dialog open, as the broken-picture one does. Rejecting it and
    // settling lets the launched coroutine finish while the window still exists.
    if (auto* dialog = shownDialog()) dialog->reject();
    core::Snack::hide();
    settle();
    DialogWorld::TearDown();
  }

  // Writes a plain one-colour picture; the extension of `name` decides the format it is saved in.
  std::filesystem::path picture(const char* name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = folder.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path));
    return path.toStdString();
  }
  MessagePictureDialog* open(const std::filesystem::path& file, PickSavePath pick = {}) {
    // The task is launched and not awaited, because it runs as long as the dialog is open and the
    // test has to act on that dialog meanwhile.
    core::launch(showMessagePictureDialog(pageButton, message, file, std::move(pick)), "dialog");
    settle();
    // Null when no dialog is visible or when it is of another type, so callers assert the pointer
    // before using it.
    return dynamic_cast<MessagePictureDialog*>(shownDialog());
  }
  QString snackText() const {
    // Frames without an `overlayText` label are passed over, and the first match wins. An earlier
    // message must therefore be hidden before the next one is read.
    for (auto* frame : window->findChildren<QFrame*>())
      if (!frame->isHidden())
        if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
    return {};
  }

  // Deleted with its files when the fixture is destroyed, which comes after `TearDown` has closed
  // the dialog showing them.
  QTemporaryDir folder;
  // The camera name and the time are fixed because the tests expect them in the time label and in
  // the suggested file name.
  std::shared_ptr<model::MessageModel> message = std::make_shared<model::MessageModel>(
      std::nullopt, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), model::MessageType(1), "CAM1", true, false,
      nullptr, std::nullopt, std::nullopt, std::nullopt);
};

TEST_F(MessagePictureDialogTest, WidthFollowsThePictureAndAFileWithoutOneShowsTheBrokenArea) {
  auto* wide = open(picture("wide.jpg", {1920, 1080}));
  ASSERT_TRUE(wide);
  EXPECT_DOUBLE_EQ(wide->dialogWidth(), 760);
  EXPECT_TRUE(wide->showsPicture());
  auto* view = static_cast<MessagePictureView*>(wide->findChild<QWidget*>("messagePictureView"));
  ASSERT_TRUE(view);
  // The height keeps the picture's proportions at the dialog's width: 760 × 1080 / 1920 = 427.5,
  // which becomes 428.
  EXPECT_EQ(view->height(), 428);
  shoot(QStringLiteral("message_picture_dialog"));
  // The factors are extreme on purpose: a hundredfold zoom must stop at the upper limit, and the
  // tiny factor from there must stop at the lower one.
  view->zoomBy(100);
  EXPECT_DOUBLE_EQ(view->scale(), MessagePictureView::kMaxScale);
  view->zoomBy(0.0001);
  EXPECT_DOUBLE_EQ(view->scale(), MessagePictureView::kMinScale);
  EXPECT_EQ(wide->findChild<QLabel*>("messagePictureTime")->text(), "2024-03-05 07:08:09");
  wide->reject();
  settle();

  auto* narrow = open(picture("narrow.png", {100, 400}));
  ASSERT_TRUE(narrow);
  // A picture only 100 pixels wide still gets a dialog of 340, leaving room for more than the
  // picture itself.
  EXPECT_DOUBLE_EQ(narrow->dialogWidth(), 340);
  narrow->reject();
  settle();

  // The name says JPEG but the content is plain text, so the file exists and only decoding it can
  // fail.
  QFile junk(folder.filePath("junk.jpg"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no picture here");
  junk.close();
  auto* broken = open(junk.fileName().toStdString());
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->showsPicture());
  auto* area = broken->findChild<QWidget*>("messagePreviewBroken");
  ASSERT_TRUE(area);
  EXPECT_EQ(area->size(), QSize(560, 315));
  shoot(QStringLiteral("message_picture_dialog_broken"));
}

TEST_F(MessagePictureDialogTest, SavingSuggestsThePictureKindAndAFailedCopyKeepsTheDialogOpen) {
  QString suggested;
  // The folder "missing/folder" is never created, so copying to this path must fail.
  QString target = folder.filePath("missing/folder/x.png");
  // Captures by reference, so changing `target` later redirects the second save of the same
  // dialog. Both locals must outlive the dialog, which is closed before the test ends.
  auto* dialog = open(picture("own.png", {64, 64}), [&](const QString& name) {
    suggested = name;
    return target;
  });
  ASSERT_TRUE(dialog);
  dialog->findChild<QToolButton*>("messagePictureDownload")->click();
  settle();
  // Made of the camera name, the message time 2024-03-05 07:08:09 written without separators, and
  // the ending for a PNG picture.
  EXPECT_EQ(suggested, "message_CAM1_20240305070809.png");
  EXPECT_EQ(snackText(), "下载失败");
  EXPECT_EQ(shownDialog(), dialog);

  // Hides the failure message first, so that `snackText` cannot find it again after the second
  // save.
  core::Snack::hide();
  settle();
  target = folder.filePath("saved.png");
  dialog->findChild<QToolButton*>("messagePictureDownload")->click();
  settle();
  EXPECT_EQ(snackText(), "图片已保存");
  EXPECT_TRUE(QFileInfo::exists(target));
  EXPECT_EQ(dialog->findChild<QToolButton*>("messagePictureDownload")->toolTip(), "下载图片");
  dialog->findChild<QToolButton*>("messagePictureClose")->click();
  settle();
  EXPECT_EQ(shownDialog(), nullptr);
}

}  // namespace
}  // namespace widgets::dialog_test
