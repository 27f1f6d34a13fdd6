// The side panel beside the detection grid: the title and the scrolling hint, the
// sensor chips (two or more sensors), the live-picture switch, the painted-cell counter,
// the paint and erase tiles, clear and restore, and the hint of the mode. It shows what
// the dialog's state and background hold and hands every tap to them.
#pragma once

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace widgets {
class ProgressSpinner;
class SwitchButton;
}  // namespace widgets

namespace pages {

class DetectionAreaDialogState;
class LivePictureBackground;
class LivePictureSwitchRow;

// One of the mode tiles: 44 high, an icon and a text; the primary colour when selected.
class ModeButton final : public QAbstractButton {
  Q_OBJECT
 public:
  ModeButton(QString icon, QString text, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  QSize sizeHint() const override { return {120, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  bool selected_ = false;
};

class DetectionAreaSidePanel final : public QWidget {
  Q_OBJECT
 public:
  DetectionAreaSidePanel(DetectionAreaDialogState& state, LivePictureBackground& background, QWidget* parent = nullptr);
  // Shows the state as it is now.
  void refresh();

 private:
  void rebuildChips();

  DetectionAreaDialogState& state_;
  LivePictureBackground& background_;
  QWidget* sensorBox_ = nullptr;
  QHBoxLayout* chipRow_ = nullptr;
  std::vector<QPushButton*> chips_;
  LivePictureSwitchRow* switchRow_ = nullptr;
  QLabel* counter_ = nullptr;
  ModeButton* paint_ = nullptr;
  ModeButton* erase_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* restore_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace pages
