/*
 * Turns the application's state changes and its aboutToQuit signal into calls of the lifecycle
 * hooks, connected with this object as context so that they end with it.
 */
#include "core/controller.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace core {

FullLifeCycleController::FullLifeCycleController() {
  // A plain QCoreApplication has no state signal, so only onDetached is connected there.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      switch (state) {
        case Qt::ApplicationActive:
          onResumed();
          break;
        case Qt::ApplicationInactive:
          onInactive();
          break;
        case Qt::ApplicationHidden:
          onHidden();
          break;
        case Qt::ApplicationSuspended:
          onPaused();
          break;
      }
    });
  }
  if (auto* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { onDetached(); });
  }
}

}  // namespace core
