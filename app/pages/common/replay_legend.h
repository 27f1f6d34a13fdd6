// The legend in a replay timeline's header (the cloud tab's categories, the device
// recordings' record types): each item an icon and its name in its colour; a tap shows
// or hides that kind on the timelines. A hidden item is unfilled and faded. Object names
// start with the tab's prefix ("cloud", "local").
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <functional>

class QPainter;

#include "core/clock.h"
#include "core/clock_animation.h"

namespace pages {

// The pictures a legend item may show.
enum class ReplayLegendIcon {
  videocam,
  allInclusive,
  motion,
  sparkle,
  picture,
  person,
  fire,
  warning,
  cropFree,
  clock,
  parking,
  arrows,
  work,
  car,
  parcel,
  bike,
  timelapse,
  notification,
  soundWave,
  child,
  thermostat,
  pets,
  recordDot,
};

void drawReplayLegendIcon(QPainter& painter, ReplayLegendIcon icon, const QRectF& box, const QColor& colour);

class ReplayLegendItem final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFade{120};
  // `wasVisible` differs from `visible` right after a tap: the item then animates to
  // its new look.
  ReplayLegendItem(const QString& prefix, int category, QString name, QColor colour, ReplayLegendIcon icon, bool visible,
                   bool wasVisible, std::function<void(int)> onTap, QWidget* parent = nullptr);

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
  ReplayLegendIcon icon_;
  bool visible_;
  double shown_;
  std::function<void(int)> onTap_;
  core::ClockAnimation fade_;
};

// The row of items, scrollable sideways, at most `maxWidth` px wide.
class ReplayTimelineLegend final : public QScrollArea {
  Q_OBJECT
 public:
  ReplayTimelineLegend(const QString& prefix, int maxWidth, QWidget* parent = nullptr);
  void addItem(ReplayLegendItem* item);
  std::vector<ReplayLegendItem*> items() const { return items_; }
  int maxLegendWidth() const { return maxWidth_; }

 private:
  int maxWidth_;
  QWidget* row_;
  std::vector<ReplayLegendItem*> items_;
};

}  // namespace pages
