// The vertical volume slider (0..150) that a cell's sound or talk button opens in the
// window's overlay.
#pragma once

#include <QFrame>

class QLabel;
class QSlider;

namespace video_grid {

class VolumePopup : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeight = 178;
  VolumePopup(QWidget* overlay, int width, QColor accent, int value);
  void setValue(int value);
  QSlider* slider() const { return slider_; }

 signals:
  void dragged(int value);
  void released(int value);
  void hoverEntered();
  void hoverLeft();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QSlider* slider_;
  QLabel* label_;
};

}  // namespace video_grid
