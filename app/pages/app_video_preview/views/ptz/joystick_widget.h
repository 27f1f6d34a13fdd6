// The round on-screen joystick: a base disc, a knob that follows the pointer, four
// arrow marks and a highlight band on the side of the direction. Every press and move
// reports the direction under the pointer to `onHandleListener`, a release reports
// `center`; a direction driven from elsewhere (`externalDirection`) is shown without
// being reported. It knows nothing of devices: its owner decides what a direction means.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/app_video_preview/views/ptz/joystick_state.h"

namespace pages {

// What the owner gives on every rebuild.
struct JoystickConfig {
  static constexpr QRgb kDefaultButtonColor = 0xFF9E9E9E;
  static constexpr QRgb kDefaultOperationColor = 0xFF46BCD5;

  double zoneR = 45;
  double handleR = 18;
  std::function<void(DirectionMovement)> onHandleListener;
  QColor backgroundColor;
  QColor borderColor;
  QColor buttonColor = QColor::fromRgba(kDefaultButtonColor);
  QColor centerColor;
  std::optional<QColor> operationColor;
  bool isActivate = true;
  bool isSupportVertical = true;
  bool isSupportHorizontal = true;
  DirectionMovement externalDirection = DirectionMovement::center;
};

class JoystickWidget : public QWidget {
  Q_OBJECT

 public:
  explicit JoystickWidget(JoystickConfig config, QWidget* parent = nullptr);

  // A rebuild by the owner: a changed `externalDirection` is shown; the radii stay
  // those of the first configuration.
  void setConfig(JoystickConfig config);
  const JoystickConfig& config() const { return config_; }
  const JoystickState& joystickState() const { return state_; }
  // The configured highlight colour, or the default one.
  QColor operationColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void parse(const QPointF& position);
  void release();
  void report();

  JoystickConfig config_;
  JoystickState state_;
};

}  // namespace pages
