// What the snack messages and the toasts share: the window a message goes to, labels
// that show their text as plain text, and a layer that keeps itself over its host.
#pragma once

#include <QFrame>
#include <QLabel>

namespace core::overlay {

// `anchor`'s window; without one the root navigator's window, else the active window.
QWidget* windowFor(QWidget* anchor);

// A label that never reads its text as markup.
QLabel* plainLabel(const QString& text, QWidget* parent);

// A frame over its host that follows the host's size: place() runs at every resize.
class HostedFrame : public QFrame {
 public:
  HostedFrame(QWidget* host, const char* name);

 protected:
  virtual void place() = 0;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace core::overlay
