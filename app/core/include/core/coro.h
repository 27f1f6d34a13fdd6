// Conventions for asynchronous code of the app:
// - An asynchronous operation returns QCoro::Task<T> (T often a core::Result).
// - A QObject method that awaits keeps a guard of `this` and checks it after every
//   co_await, since the object may have been deleted while it waited:
//
//     QCoro::Task<> DeviceLogic::refresh() {
//       auto self = core::guard(this);
//       auto reply = co_await provider.load();
//       CORE_GUARD_OR_RETURN(self);
//       status.set(reply.value());
//     }
//
// - Where an operation starts (a click, a timer, a channel call), start it with
//   core::launch: an exception that escapes the task becomes one log line instead of
//   ending the process.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <string>

namespace core {

// Thrown out of a wait whose owner went before it ended (core::sleepFor): the awaiting
// coroutines unwind, releasing what their frames hold, and run nothing that followed the
// wait. Not a std::exception, so that a handler of failures does not take it for one;
// core::launch ends quietly on it.
struct WaitAbandoned {};

template <typename T>
QPointer<T> guard(T* object) {
  return QPointer<T>(object);
}

// Ends the coroutine when the guarded object is gone; a value to co_return may follow.
#define CORE_GUARD_OR_RETURN(guardPointer, ...) \
  do {                                          \
    if (!(guardPointer)) co_return __VA_ARGS__; \
  } while (false)

// Resumes on a later turn of the thread's event loop (a queued call, not a timer: it
// runs whatever clock a test installed), so that long work on the UI thread done in
// slices leaves the events between them their turns. At once without an event loop.
QCoro::Task<void> nextTurn();

// Writes "<operation> failed: <what>" to the app log at ERROR.
void logOperationFailure(const std::string& operation, const std::string& what);

namespace detail {
// The task lives in this coroutine's frame until it ends.
template <typename T>
QCoro::Task<void> runLogged(QCoro::Task<T> task, std::string operation) {
  try {
    co_await task;
  } catch (const WaitAbandoned&) {
  } catch (const std::exception& error) {
    logOperationFailure(operation, error.what());
  } catch (...) {
    logOperationFailure(operation, "unknown exception");
  }
}
}  // namespace detail

// Runs `task` to its end without awaiting it; an exception from it is logged.
template <typename T>
void launch(QCoro::Task<T>&& task, std::string operation) {
  (void)detail::runLogged(std::move(task), std::move(operation));
}

}  // namespace core
