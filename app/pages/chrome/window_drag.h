// Moving the frameless window by a drag that starts on a strip (the title bar, the
// login page's top strip): the window manager's move when it takes it, else by hand.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QWidget;

namespace pages {

class WindowDrag : public QObject {
  Q_OBJECT
 public:
  // Follows presses on `strip` (children that take the press, such as buttons, keep
  // it). `onMoved` runs after a move by hand ends.
  explicit WindowDrag(QWidget* strip, std::function<void()> onMoved = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> strip_;
  std::function<void()> on_moved_;
  bool by_hand_ = false;
  QPoint press_offset_;
};

}  // namespace pages
