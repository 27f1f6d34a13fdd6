// The account's push channel as the account provider starts and closes it. The MQTT
// manager fills this slot when it exists; until then a stand-in counts the calls.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>

namespace model {

class IPushChannel {
 public:
  virtual ~IPushChannel() = default;
  // Connects for the signed-in user (completes once the start was handed over).
  virtual QCoro::Task<void> inits() = 0;
  virtual void closeConnect() = 0;
};

// Counts starts and closes; connects nowhere.
class RecordingPushChannel final : public IPushChannel {
 public:
  int starts = 0;
  int closes = 0;
  QCoro::Task<void> inits() override {
    ++starts;
    co_return;
  }
  void closeConnect() override { ++closes; }
};

// The process's push channel; the recording stand-in until replaced.
std::shared_ptr<IPushChannel>& pushChannelSlot();

}  // namespace model
