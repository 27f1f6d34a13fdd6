// The video panel's keys, seen by the whole application before the focused widget:
// the early hook (PTZ by keyboard) may take a key; then the panel's key handler
// (Escape) looks at it. Each key is looked at once, where it reaches the window.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace pages {

class LiftKeyHooks final : public QObject {
 public:
  using Handler = std::function<bool(const QKeyEvent&)>;
  // Installs itself on the application; removed with the object.
  LiftKeyHooks(Handler early, Handler keyPress);
  ~LiftKeyHooks() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler early_;
  Handler keyPress_;
};

}  // namespace pages
