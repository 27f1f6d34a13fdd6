// An on/off switch: a rounded track with a round knob, in the primary colour when on.
// A click (or Space) asks for the other state through `toggled`; the owner shows the
// new state with setChecked once it took effect. A disabled switch is drawn faded.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace widgets {

class SwitchButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SwitchButton(QColor onColour, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {44, 24}; }

 signals:
  void switchRequested(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override;

 private:
  QColor onColour_;
};

}  // namespace widgets
