#include "core/dialogs.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <coroutine>
#include <memory>

#include "core/navigator.h"

namespace core {

namespace {

// Reports once, whether the dialog finishes or is destroyed first (a parent, a
// WA_DeleteOnClose or anyone else may delete it), and deletes it after it finished.
// Reporting never depends on an event queued to the dialog: such an event dies with it.
void reportEnd(QDialog* dialog, std::function<void(int)> report) {
  auto reported = std::make_shared<bool>(false);
  auto once = [reported, report = std::move(report)](int result) {
    if (*reported) return;
    *reported = true;
    if (report) report(result);
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [once, dialog](int result) {
    dialog->deleteLater();
    once(result);
  });
  QObject::connect(dialog, &QObject::destroyed, [once] { once(QDialog::Rejected); });
}

}  // namespace

void showDialog(QDialog* dialog, std::function<void(int)> onResult, Navigator* navigator, const char* routeName) {
  if (!navigator) navigator = Navigator::root();
  if (navigator && !dialog->parentWidget()) {
    dialog->setParent(navigator->window(), dialog->windowFlags() | Qt::Dialog);
  }
  QPointer<Navigator> nav(navigator);
  QPointer<QDialog> guard(dialog);
  // Ends the route before reporting.
  auto route = std::make_shared<RouteId>(kNoRoute);
  if (nav) {
    *route = nav->pushOverlayRoute(routeName, RouteKind::Dialog, [guard] {
      if (guard) guard->reject();
    });
  }
  reportEnd(dialog, [route, nav, onResult = std::move(onResult)](int result) {
    if (nav) nav->completeRoute(*route);
    if (onResult) onResult(result);
  });
  dialog->open();
}

namespace {

struct DialogAwaiter {
  QDialog* dialog;
  Navigator* navigator;
  const char* route_name;
  bool top_level = false;
  int result = QDialog::Rejected;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) {
    auto resume = [this, waiter](int code) {
      result = code;
      waiter.resume();
    };
    if (top_level) {
      reportEnd(dialog, resume);
      dialog->open();
    } else {
      showDialog(dialog, resume, navigator, route_name);
    }
  }
  int await_resume() const noexcept { return result; }
};

}  // namespace

QCoro::Task<int> execDialog(QDialog* dialog, Navigator* navigator, const char* routeName) {
  DialogAwaiter awaiter{dialog, navigator, routeName};  // named: see docs/app_core.md on awaiters
  co_return co_await awaiter;
}

QCoro::Task<int> execTopLevelDialog(QDialog* dialog) {
  DialogAwaiter awaiter{dialog, nullptr, nullptr, true};
  co_return co_await awaiter;
}

}  // namespace core
