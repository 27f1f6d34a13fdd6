// What the push fuzz target dispatches into: a preferences store in a temporary
// folder with user 100001 signed in, a fake clock, two device models and the channel's
// outside services as stand-ins that answer at once. One world per process: the models
// are new for every input, and the store starts again empty every few thousand inputs
// so that it does not grow.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "model/providers/push/push_dispatcher.h"

namespace model::push::fuzzing {

inline constexpr const char* kFuzzUid = "100001";

class DispatchWorld {
 public:
  DispatchWorld();
  ~DispatchWorld();

  PushDispatcher& dispatcher() { return *dispatcher_; }
  // Runs the event loop and the clock (one second a step) until the task is done,
  // then 10 s more for what it launched; false when it is still running after `seconds`.
  bool finish(QCoro::Task<void> task, int seconds);
  // Before each input: new models, and after every `period` inputs an empty store.
  void beginInput(int period);

 private:
  void openStore();
  void closeStore();
  PushChannelServices services();

  QTemporaryDir dir_;
  core::FakeClock clock_;
  core::ScopedClock scopedClock_;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::unique_ptr<core::KvStore> store_;
  ModelList models_;
  PushChannelServices services_;
  std::unique_ptr<PushDispatcher> dispatcher_;
  int calls_ = 0;
};

}  // namespace model::push::fuzzing
