// The brief toast of a finished AI command beside the title bar's icon: a 222 × 32
// bubble (a card with a status circle and one line "action · operation · status", and
// an arrow on its right edge pointing at the icon) that fades out over its last
// second of 5. A click on it runs `onTap`.
#pragma once

#include <QColor>
#include <QSizeF>
#include <QWidget>
#include <functional>

#include "ai_command/ai_command_records.h"
#include "core/clock_animation.h"

class QPainter;

namespace pages {

// The arrow: a triangle pointing right, filled, with its two slanted edges stroked.
class AiCommandToastArrowPainter {
 public:
  AiCommandToastArrowPainter(QColor color, QColor borderColor) : color(color), borderColor(borderColor) {}
  void paint(QPainter& canvas, const QSizeF& size) const;
  bool shouldRepaint(const AiCommandToastArrowPainter& previous) const;

  QColor color;
  QColor borderColor;
};

class AiCommandBriefToastBubble final : public QWidget {
 public:
  static constexpr int kWidth = 222;
  static constexpr int kHeight = 32;
  static constexpr int kBodyWidth = 214;
  static constexpr std::chrono::milliseconds kDuration{5000};

  AiCommandBriefToastBubble(ai_command::AiCommandReceivedRecord record, QString operationText, QString statusText,
                            QColor statusColor, std::function<void()> onTap, QWidget* parent = nullptr);

  const ai_command::AiCommandReceivedRecord& record() const { return record_; }
  // The line the bubble shows.
  QString text() const;
  double opacity() const { return opacity_; }
  // The opacity at a progress of its 5 s (0 to 1): full for 80 % of the eased
  // progress, then falling linearly to 0.
  static double opacityAt(double progress);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ai_command::AiCommandReceivedRecord record_;
  QString operationText_;
  QString statusText_;
  QColor statusColor_;
  std::function<void()> onTap_;
  core::ClockAnimation controller_;
  double opacity_ = 1.0;
};

}  // namespace pages
