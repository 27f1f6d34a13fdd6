// The category legend in the cloud timeline's header: the five recording categories,
// each an icon and its name in its colour; a tap shows or hides the category on the
// timelines. A hidden item is unfilled and faded.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <functional>

#include "core/clock.h"
#include "core/clock_animation.h"

namespace pages {

class CloudLegendItem final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFade{120};
  // `wasVisible` differs from `visible` right after a tap: the item then animates to
  // its new look.
  CloudLegendItem(int category, QString name, QColor colour, bool visible, bool wasVisible,
                  std::function<void(int)> onTap, QWidget* parent = nullptr);

  int category() const { return category_; }
  bool categoryVisible() const { return visible_; }
  // 1 fully shown, 0 fully hidden (between while animating).
  double shownAmount() const { return shown_; }
  // The item's opacity: 1 when shown, 0.42 when hidden.
  double itemOpacity() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int category_;
  QString name_;
  QColor colour_;
  bool visible_;
  double shown_;
  std::function<void(int)> onTap_;
  core::ClockAnimation fade_;
};

// The row of items, scrollable sideways, at most 520 px wide.
class CloudTimelineLegend final : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 520;
  explicit CloudTimelineLegend(QWidget* parent = nullptr);
  void addItem(CloudLegendItem* item);
  std::vector<CloudLegendItem*> items() const { return items_; }

 private:
  QWidget* row_;
  std::vector<CloudLegendItem*> items_;
};

}  // namespace pages
