// A one-line text of the add-device list: cut with an ellipsis and scrolling sideways
// when too long (3 s there, 800 ms back, 800 ms pause), the tooltip "长按复制" after a
// 2-second hover, and a long press that copies the text and toasts "复制成功".
#pragma once

#include <QWidget>
#include <chrono>

#include "core/clock.h"

class QLabel;

namespace pages::app_add_device {

class CopyableText final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kTooltipDelay{2000};
  static constexpr std::chrono::milliseconds kLongPress{500};

  explicit CopyableText(const QString& text, QWidget* parent = nullptr);

  const QString& text() const { return text_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void copy();

  QString text_;
  core::TimerHandle tooltip_;
  core::TimerHandle long_press_;
};

}  // namespace pages::app_add_device
