// The account's push channel: one MQTT connection per signed-in account to the
// broker of the account's region. After every accepted connection it publishes the
// refresh request; every publication on "app/<uid>/#" goes to the dispatcher. Its
// own reconnect policy sits on top of the client's automatic reconnection: more than
// five attempts since the last start close the client and try a fresh one after 60 s.
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "model/providers/push/mqtt_client.h"
#include "model/providers/push/push_dispatcher.h"
#include "model/providers/push/push_services.h"
#include "model/providers/push_channel.h"

namespace model::push {

class MQTTManagerThree final : public QObject, public IPushChannel {
 public:
  explicit MQTTManagerThree(PushChannelServices services = PushChannelServices::processDefaults());
  ~MQTTManagerThree() override;

  // IPushChannel: (re)start for the signed-in user; stop.
  QCoro::Task<void> inits() override;
  void closeConnect() override;

  QCoro::Task<void> configMqttConnectTopic();
  QCoro::Task<void> apiSync();
  void startMqttReconnectCountTimer();
  void stopMqttReconnectCountTimer();

  // The client's callbacks.
  void onConnected();
  void onDisconnected();
  void onAutoReconnect();
  void onAutoReconnected();
  void pong();
  QCoro::Task<void> onMessage(std::vector<MqttMessage> messages);

  // State, for the account provider and tests.
  MqttClient* client() const { return client_.get(); }
  const std::string& userid() const { return userid_; }
  const std::string& baseUrl() const { return _baseUrl; }
  int appType() const { return appType_; }
  int reconnectCount() const { return _reconnectCount; }
  bool retryPending() const { return _countTimer.isActive(); }
  PushDispatcher& dispatcher() { return dispatcher_; }

 private:
  struct DeleteLater {
    void operator()(MqttClient* client) const;
  };

  QCoro::Task<void> _connectMqtt();
  void _disconnectMqtt();
  void _subscribeTopic(const std::string& topic);
  void _unSubscribeTopic(const std::string& topic);
  void onConnectFailed(MqttClient* failed, const ConnectError& error);
  void finishConnectStep(bool connected);
  std::string allTopics() const { return "app/" + userid_ + "/#"; }

  PushChannelServices services_;
  std::unique_ptr<MqttClient, DeleteLater> client_;
  std::string userid_;
  std::string authkey_;  // the MQTT password; never logged
  std::string _baseUrl;
  int port_ = 0;
  bool testBroker_ = false;
  core::TimerHandle _countTimer;
  int _reconnectCount = 0;
  uint64_t generation_ = 0;  // counts closes; a connect step begun before one ends
  int appType_ = 1;
  bool _needPublish = false;
  std::optional<std::string> _pushMask;
  // Ends the wait of the current client's connect step.
  std::function<void(bool connected)> pendingFinish_;
  PushDispatcher dispatcher_;
};

}  // namespace model::push
