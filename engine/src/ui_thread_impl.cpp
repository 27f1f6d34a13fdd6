/*
 * Forwards tasks to the dispatcher and turns a readable descriptor into a dispatcher turn.
 */
#include "ui_thread_impl.h"

#include <QObject>
#include <QSocketNotifier>

namespace engine::detail {
namespace {

class NotifierWatch : public ReadableWatch {
 public:
  NotifierWatch(int fd, std::shared_ptr<UiDispatcher> dispatcher, std::function<void()> on_readable)
      : notifier_(fd, QSocketNotifier::Read) {
    // The notifier is also the connection's context, so destroying the watch ends the connection
    // and with it the calls to the handler.
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                     [dispatcher = std::move(dispatcher), on_readable = std::move(on_readable)] {
                       dispatcher->RunTurnWith(on_readable);
                     });
  }

 private:
  QSocketNotifier notifier_;
};

}  // namespace

void UiThreadImpl::Post(std::function<void()> task) { dispatcher_->Post(std::move(task)); }

std::unique_ptr<ReadableWatch> UiThreadImpl::WatchReadable(int fd, std::function<void()> on_readable) {
  // A negative descriptor or an empty handler gives no watch; callers must check for null.
  if (fd < 0 || !on_readable) return nullptr;
  return std::make_unique<NotifierWatch>(fd, dispatcher_, std::move(on_readable));
}

}  // namespace engine::detail
