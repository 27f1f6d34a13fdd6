// The mark of a chosen option on the working-mode page: the check glyph of the
// "DeviceWorkingModeIcons" font in the theme's primary colour, filling its space.
#pragma once

#include <QWidget>

namespace widgets {

class DeviceModeSelectionMark final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 24;
  explicit DeviceModeSelectionMark(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace widgets
