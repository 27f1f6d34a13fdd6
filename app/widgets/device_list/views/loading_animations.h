// The two busy marks of the shared widgets, both stepped by core::Clock: a packaged
// animated picture ("icons/loadimage2.gif") and a spinning arc in the theme's primary
// colour.
#pragma once

#include <QColor>
#include <QMovie>
#include <QWidget>
#include <optional>
#include <string_view>

namespace widgets {

class AnimatedPicture final : public QWidget {
  Q_OBJECT
 public:
  AnimatedPicture(std::string_view assetPath, int side, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QMovie movie_;
};

class ProgressSpinner final : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressSpinner(int side = 36, QWidget* parent = nullptr);
  // Another colour and stroke than the theme's primary colour and the default stroke.
  void setLook(QColor colour, qreal stroke);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int step_ = 0;
  std::optional<QColor> colour_;
  std::optional<qreal> stroke_;
};

}  // namespace widgets
