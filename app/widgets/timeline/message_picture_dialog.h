// The picture dialog of a right click on a message file: the message's text and time,
// a download and a close button, and the picture shown at its dialog size in a view
// that zooms from 0.5 to 5 times and pans; the broken-picture area when the picture
// does not decode within the caps. A click on the barrier closes it. The download saves
// a copy where the user chooses and says so in a snack message; the dialog stays open.
#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "widgets/message_dialog/message_dialog.h"

namespace model {
class MessageModel;
}

namespace widgets {

// The save-file dialog: the chosen path for the suggested name, empty when cancelled.
using PickSavePath = std::function<QString(const QString& suggestedName)>;
PickSavePath platformSavePathPicker(QWidget* parent);

// Copies `file` where the user chooses; "图片已保存" or "下载失败" under "提示" for 2 s.
QCoro::Task<void> _downloadMessagePreviewImage(std::shared_ptr<model::MessageModel> message,
                                               std::filesystem::path file, PickSavePath pick);

// The picture fitted into its box, zoomed by the wheel (0.5 to 5) and panned by a drag.
class MessagePictureView : public QWidget {
 public:
  static constexpr double kMinScale = 0.5;
  static constexpr double kMaxScale = 5.0;

  MessagePictureView(QImage picture, QSizeF shown, QWidget* parent = nullptr);
  double scale() const { return scale_; }
  void zoomBy(double factor);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  QSizeF shown_;
  double scale_ = 1.0;
  QPointF offset_;
  QPointF dragFrom_;
};

class MessagePictureDialog : public MessageDialog {
 public:
  static constexpr QColor kPictureBarrier{0, 0, 0, 184};  // black at 72 %

  MessagePictureDialog(QWidget* host, std::shared_ptr<model::MessageModel> message, std::filesystem::path file,
                       PickSavePath pick);
  double dialogWidth() const { return width_; }
  bool showsPicture() const { return showsPicture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  int cardWidth(const QRect& area) const override;

 private:
  double width_;
  bool showsPicture_ = false;
};

// Opens the dialog over `context`'s window and completes when it closes.
QCoro::Task<void> showMessagePictureDialog(QWidget* context, std::shared_ptr<model::MessageModel> message,
                                           std::filesystem::path file, PickSavePath pick);

}  // namespace widgets
