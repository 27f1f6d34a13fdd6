// The picture area of the message preview card and dialog when no picture can be shown:
// dark grey, with a small progress ring (18 × 18) while the picture loads, else a
// picture outline of 28, broken when the picture failed.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QWidget>

namespace widgets {

void paintMessagePreviewPlaceholder(QPainter& painter, const QRectF& area, bool loading, bool failed);

class MessagePreviewPlaceholder : public QWidget {
 public:
  MessagePreviewPlaceholder(bool loading, bool failed, QWidget* parent = nullptr);
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool loading_;
  bool failed_;
};

QWidget* _buildMessagePreviewPlaceholder(bool loading, bool failed);

}  // namespace widgets
