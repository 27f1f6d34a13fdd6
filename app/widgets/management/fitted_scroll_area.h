// A vertical scroll area as high as its content needs, up to a greatest height; taller
// content scrolls. The greatest height is the caller's (a share of its window).
#pragma once

#include <QScrollArea>

namespace widgets {

class FittedScrollArea final : public QScrollArea {
  Q_OBJECT
 public:
  explicit FittedScrollArea(QWidget* parent = nullptr);

  void setMostHeight(int height);
  int mostHeight() const { return most_height_; }
  // The content's height at the width it is shown at.
  int contentHeight() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int most_height_ = QWIDGETSIZE_MAX;
};

}  // namespace widgets
