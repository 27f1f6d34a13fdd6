// The Wideview banner of the system settings page: a picture, the slogan and "前往
// “柯凡看世界”" on a tinted card, and at its right end the logo with the "立即观看"
// button. The whole banner is one click area and so is its button area; a click runs
// the settings controller's WideviewLogic once.
#pragma once

#include <QWidget>
#include <functional>

namespace pages {

class Wideview : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 74;
  explicit Wideview(QWidget* parent = nullptr);
  QString tag;  // kept with the view; unused

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The card around a banner (the theme's card colour, radius 5, a soft grey shadow);
// a click on the card outside its banner runs `onClick`.
QWidget* myCard(QWidget* banner, std::function<void()> onClick);

}  // namespace pages
