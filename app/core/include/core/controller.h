// Base of objects whose life the locator manages: onInit runs right after the locator
// stores a new instance, onClose right before it deletes it.
#pragma once

#include <QObject>

namespace core {

class Controller : public QObject {
  Q_OBJECT
 public:
  Controller() = default;
  ~Controller() override = default;

  virtual void onInit() {}
  virtual void onClose() {}

  bool isClosed() const { return closed_; }

 private:
  friend class Locator;
  bool closed_ = false;
};

// A controller that also follows the application's state changes: onResumed when the
// application becomes active, onInactive, onHidden and onPaused (suspended) as it
// leaves that state, onDetached when the application is about to quit.
class FullLifeCycleController : public Controller {
  Q_OBJECT
 public:
  FullLifeCycleController();

  virtual void onResumed() {}
  virtual void onInactive() {}
  virtual void onPaused() {}
  virtual void onHidden() {}
  virtual void onDetached() {}
};

}  // namespace core
