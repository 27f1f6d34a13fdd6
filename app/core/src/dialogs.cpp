#include "core/dialogs.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <coroutine>
#include <memory>

#include "core/navigator.h"

namespace core {

void showDialog(QDialog* dialog, std::function<void(int)> onResult, Navigator* navigator, const char* routeName) {
  if (!navigator) navigator = Navigator::root();
  if (navigator && !dialog->parentWidget()) {
    dialog->setParent(navigator->window(), dialog->windowFlags() | Qt::Dialog);
  }
  QPointer<Navigator> nav(navigator);
  QPointer<QDialog> guard(dialog);
  // Ends the route and reports once, whether the dialog finishes or is destroyed.
  auto state = std::make_shared<std::pair<bool, RouteId>>(false, kNoRoute);
  auto finish = [state, nav, onResult = std::move(onResult)](int result) {
    if (state->first) return;
    state->first = true;
    if (nav) nav->completeRoute(state->second);
    if (onResult) onResult(result);
  };
  if (nav) {
    state->second = nav->pushOverlayRoute(routeName, RouteKind::Dialog, [guard] {
      if (guard) guard->reject();
    });
  }
  QObject::connect(dialog, &QDialog::finished, dialog, [finish, dialog](int result) {
    dialog->deleteLater();
    finish(result);
  });
  QObject::connect(dialog, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
  dialog->open();
}

namespace {

struct DialogAwaiter {
  QDialog* dialog;
  Navigator* navigator;
  const char* route_name;
  int result = QDialog::Rejected;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) {
    showDialog(
        dialog,
        [this, waiter](int code) {
          result = code;
          waiter.resume();
        },
        navigator, route_name);
  }
  int await_resume() const noexcept { return result; }
};

}  // namespace

QCoro::Task<int> execDialog(QDialog* dialog, Navigator* navigator, const char* routeName) {
  DialogAwaiter awaiter{dialog, navigator, routeName};  // named: see docs/app_core.md on awaiters
  co_return co_await awaiter;
}

}  // namespace core
