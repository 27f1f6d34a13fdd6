// The overlays and controls of one grid cell, above its video, built from the cell's
// control state: title, number, recording indicator, full-screen button, the control
// bar with its volume popups and menus, the reset-zoom button, the speed scrub bar and
// the two preview time-limit overlays. Pointer events outside its buttons pass through
// to the cell.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "core/subscription.h"

#include "video_grid/cell_pictures.h"
#include "video_grid/cell_rules.h"

namespace video_grid {

class MarqueeWidget;
class VideoCell;
class VolumePopup;

// A round or square icon button of the overlay.
class OverlayButton : public QAbstractButton {
  Q_OBJECT
 public:
  OverlayButton(Icon icon, QColor color, int iconSize, QWidget* parent);
  void setLook(Icon icon, QColor color);
  void setSpinning(bool spinning, QColor color);
  void setBadge(bool badge, QColor color);
  void setBackground(QColor background, bool round);
  QSize sizeHint() const override;
  Icon icon() const { return icon_; }
  QColor color() const { return color_; }
  bool spinning() const { return spinning_; }
  bool badge() const { return badge_; }

 signals:
  void hoverEntered();
  void hoverLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Icon icon_;
  QColor color_;
  int iconSize_;
  bool spinning_ = false;
  bool badge_ = false;
  QColor badgeColor_;
  QColor background_ = Qt::transparent;
  bool round_ = false;
  int spinAngle_ = 0;
};

class CellOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit CellOverlay(VideoCell* cell);
  // Follows the cell after it was bound again (`newState`: to another control state).
  void rebind(bool newState);
  // Stops following the cell: it is left without video and this overlay goes.
  void detach();

  const CellLayers& layers() const { return layers_; }
  std::vector<ControlButton> barButtons() const;
  OverlayButton* button(ControlButton which) const;
  OverlayButton* fullScreenButton() const { return fullScreen_; }
  OverlayButton* resetZoomButton() const { return resetZoom_; }
  MarqueeWidget* titleMarquee() const { return title_; }
  QString recordingText() const;
  QString countdownText() const;
  QRect scrubBarRect() const;
  // While scrubbing: the option under x (overlay coordinates).
  void scrubTo(int x);
  void refresh();

  // Opens the sound (talk = false) or microphone volume popup of the cell.
  void openVolumePopup(bool microphone);
  void showSpeedMenu();
  void showResolutionMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void watchState();
  // What each group of children was made from (empty: none).
  struct ChildSignatures {
    QString title;
    QString fullScreen;
    QString resetZoom;
    QString bar;
    bool operator==(const ChildSignatures&) const = default;
  };
  void rebuildChildren(const ChildSignatures& wanted);
  // What the overlay paints itself: it paints again only when this changed.
  struct Painted {
    CellLayers layers;
    int layout = -1;
    int64_t number = -1;
    std::optional<int64_t> recordingTime;
    std::vector<double> scrubOptions;
    std::optional<int> scrubIndex;
    std::optional<int> secondsLeft;
    bool operator==(const Painted&) const = default;
  };
  void placeChildren();
  void pressed(ControlButton which);
  void scheduleClose(bool microphone);
  CellFacts facts() const;
  QString titleText() const;
  QColor accent() const;

  VideoCell* cell_;
  CellLayers layers_;
  ChildSignatures children_;
  Painted painted_;
  bool detached_ = false;
  std::vector<core::Subscription> stateWatch_;
  MarqueeWidget* title_ = nullptr;
  OverlayButton* fullScreen_ = nullptr;
  OverlayButton* resetZoom_ = nullptr;
  std::map<ControlButton, OverlayButton*> bar_;
};

}  // namespace video_grid
