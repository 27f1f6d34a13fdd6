// Hands work from any thread to the UI thread. The runner installs its
// implementation once the main window exists; until then instance() is null.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class IMainThreadRunner {
 public:
  using Task = std::function<void()>;

  virtual ~IMainThreadRunner();

  // The installed runner, or null. Process-wide (one copy in libbasedeps.so).
  static IMainThreadRunner* instance();
  // Takes ownership; replaces (and destroys) a previously installed runner.
  static void setInstance(std::unique_ptr<IMainThreadRunner> runner);

  // Runs `task` on the UI thread: before returning when called there, else later.
  virtual void post(Task task) = 0;
  virtual bool isMainThread() const = 0;
  // Timers whose callbacks run on the UI thread. Ids start at 1 and increase.
  virtual uint32_t scheduleOnce(Task task, int32_t delay_ms) = 0;
  virtual uint32_t scheduleRepeating(Task task, int32_t interval_ms) = 0;
  // True when the id was scheduled and is now removed.
  virtual bool cancel(uint32_t timer_id) = 0;
  virtual void cancelAll() = 0;

 protected:
  IMainThreadRunner() = default;
};

// Hands `task` to the installed runner's post; drops it silently when none is installed.
void PostToMainThread(IMainThreadRunner::Task task);
