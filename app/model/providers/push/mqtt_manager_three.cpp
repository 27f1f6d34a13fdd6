/*
 * Keeps one broker connection alive for the signed-in user. A start closes the old client, reads
 * the app information, builds a client and waits for its first outcome; once connected it
 * subscribes, publishes a refresh request and passes incoming publications to dispatcher_. Client
 * reports drive the rest: a first connect that fails for lack of network, or a sixth automatic
 * reconnect attempt, drops the client and arms a 60 s timer that starts afresh. generation_ and
 * the check of client_ keep a superseded start from building a second client.
 */
#include "model/providers/push/mqtt_manager_three.h"

#include <coroutine>

#include "core/coro.h"

#include "logging/kq_log.h"
#include "model/providers/push/push_log.h"
#include "model/providers/push/app_type_table.h"
#include "model/providers/push/refresh_reply.h"
#include "model/providers/push/refresh_request.h"
#include "stores/device_manager.h"

namespace model::push {

namespace mqtt_manager_three_cpp {

constexpr std::chrono::seconds kRetryDelay{60};
constexpr int kMaxReconnects = 5;


// Completes when the connect step of one client has an outcome.
struct ConnectWait {
  // Held by shared_ptr because the callback in pendingFinish_ and the waiting coroutine each own a
  // copy of the wait and must see the same outcome.
  struct Shared {
    std::optional<bool> outcome;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();

  void finish(bool connected) const {
    // The first outcome wins; a later finish neither changes it nor resumes the coroutine twice.
    if (shared->outcome) return;
    shared->outcome = connected;
    if (auto waiter = std::exchange(shared->waiter, {})) waiter.resume();
  }
  bool await_ready() const noexcept { return shared->outcome.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) const noexcept { shared->waiter = handle; }
  bool await_resume() const noexcept { return shared->outcome.value_or(false); }
};

}  // namespace mqtt_manager_three_cpp


// Deferred because client_ is reset from within the client's own callbacks, for example in
// onConnectFailed; an immediate delete would destroy the object whose method is still running.
void MQTTManagerThree::DeleteLater::operator()(MqttClient* client) const {
  if (client) client->deleteLater();
}

MQTTManagerThree::MQTTManagerThree(PushChannelServices services)
    : services_(std::move(services)),
      _baseUrl(services_.settings.brokerHostOfRegion("1")),
      dispatcher_(services_) {}

MQTTManagerThree::~MQTTManagerThree() {
  _countTimer.cancel();
  if (client_) client_->disconnect();
}

QCoro::Task<void> MQTTManagerThree::inits() {
  // Comes first: it raises generation_, so an earlier start still reading the app information
  // gives up.
  closeConnect();
  if (const std::optional<SignedInUser> user = services_.signedInUser()) {
    userid_ = std::to_string(user->id);
    authkey_ = user->authKey;
  }
  const std::optional<std::string> region = stores::DeviceManager::getInstance().getRegionByCode();
  // Without a region _baseUrl keeps its value: the region "1" host from the constructor, or what
  // an earlier start left.
  if (region && !region->empty()) _baseUrl = services_.settings.brokerHostOfRegion(*region);
  _needPublish = true;
  core::launch(configMqttConnectTopic(), "configMqttConnectTopic");
  co_return;
}

QCoro::Task<void> MQTTManagerThree::configMqttConnectTopic() {
  if (userid_.empty() || userid_ == "null") co_return;
  // User 42 at 1700000000123 ms gives "42_1700000000". Automatic reconnects keep this id, and with
  // it the broker's session; a new start in a later second gets a new one.
  const std::string identifier = userid_ + "_" + std::to_string(core::Clock::instance().nowMsSinceEpoch() / 1000);
  const uint64_t generation = generation_;
  auto self = core::guard(this);
  auto infoTask = services_.appInfo();
  const core::Result<platform::AppInfo> infoResult = co_await infoTask;
  CORE_GUARD_OR_RETURN(self);
  // A close or a new start while the app information was read ends this one.
  if (generation != generation_ || client_) co_return;
  const platform::AppInfo info = infoResult.value.value_or(platform::AppInfo{});
  std::string host = _baseUrl;
  testBroker_ = info.isDebug.value_or("") == "1";
  if (testBroker_) {
    host = _baseUrl = services_.settings.testBrokerHost;
    port_ = services_.settings.testBrokerPort;
  } else {
    port_ = services_.settings.brokerPort;
  }
  const std::string code = info.pushMask.value_or("");
  // An unknown code leaves appType_ as it was.
  if (const std::optional<int> number = appTypeOfPushMask(code)) appType_ = *number;
  _pushMask = info.pushMask;
  dispatcher_.setIdentity(userid_, _pushMask);
  pushLog("MQTT3 PushMask:" + info.pushMask.value_or("null") + " appType：" + std::to_string(appType_));
  pushLog("MQTT3 Connect init URL：" + _baseUrl + " ClientIdentifier:" + identifier);

  MqttClientOptions options;
  options.host = host;
  options.port = port_;
  options.clientId = identifier;
  options.username = userid_;
  options.password = authkey_;
  options.willTopic = "app/" + userid_ + "/will";
  options.willPayload = "My Will message";
  options.willQos = 1;
  options.caFile = services_.settings.caFile;
  options.maxMessageBytes = kMaxPayloadBytes;
  // The client reports on later turns, and its deletion is deferred: a report can come
  // after this manager went.
  MqttClientCallbacks callbacks;
  callbacks.connected = [self] {
    if (self) self->onConnected();
  };
  callbacks.autoReconnect = [self] {
    if (self) self->onAutoReconnect();
  };
  callbacks.autoReconnected = [self] {
    if (self) self->onAutoReconnected();
  };
  callbacks.pong = [self] {
    if (self) self->pong();
  };
  // One listener per client, added with the client and kept across its reconnects.
  callbacks.message = [self](const std::vector<MqttMessage>& messages) {
    if (self) core::launch(self->onMessage(messages), "MQTT onMessage");
  };
  // The callbacks must exist before the client they compare against, so they share a slot that is
  // filled after construction and before connect() can report anything.
  auto created = std::make_shared<MqttClient*>(nullptr);
  callbacks.connectFailed = [self, created](const ConnectError& error) {
    if (self) self->onConnectFailed(*created, error);
  };
  callbacks.disconnected = [self, created] {
    // After _disconnectMqtt client_ is already empty or holds a newer client, so the old one's
    // late report is ignored.
    if (self && self->client_.get() == *created) self->onDisconnected();
  };
  client_.reset(new MqttClient(std::move(options), std::move(callbacks)));
  *created = client_.get();
  // The subscription is made by onConnected, before the refresh request goes out.
  auto connect = _connectMqtt();
  co_await connect;
}

QCoro::Task<void> MQTTManagerThree::_connectMqtt() {
  if (!client_ || client_->isConnected()) co_return;
  const mqtt_manager_three_cpp::ConnectWait wait;
  // Stored before connect(): if no library handle can be made, the client reports the failure
  // inside that call, and the wait below then finds its outcome without suspending.
  pendingFinish_ = [wait](bool connected) { wait.finish(connected); };
  client_->connect();
  (void)co_await wait;
}

void MQTTManagerThree::onConnectFailed(MqttClient* failed, const ConnectError& error) {
  // A report from a client already replaced must not tear down the current one.
  if (client_.get() != failed) return;
  pushLog("MQTT3 connect failed _baseUrl:" + _baseUrl + "  " + error.text);
  failed->disconnect();
  client_.reset();
  finishConnectStep(false);
  // A first connect that failed for lack of network is retried like a dropped one.
  if (error.kind == ConnectFailure::network) startMqttReconnectCountTimer();
}

void MQTTManagerThree::finishConnectStep(bool connected) {
  // Emptied before the call, since finish resumes the waiting coroutine at once, and a second call
  // finds nothing to do.
  if (auto finish = std::exchange(pendingFinish_, nullptr)) finish(connected);
}

void MQTTManagerThree::closeConnect() {
  // Raised even when there is no client, to end a start that has not built one yet.
  ++generation_;
  stopMqttReconnectCountTimer();
  if (!client_) return;
  pushLog("App call closeConnect 3");
  // Needs the live connection, so it precedes the disconnect; while reconnecting it is skipped.
  _unSubscribeTopic(allTopics());
  _disconnectMqtt();
}

void MQTTManagerThree::_disconnectMqtt() {
  pushLog("Prepare to disconnect by self");
  // A client disconnected while connecting never reports connectFailed, so without this the
  // coroutine in _connectMqtt would stay suspended.
  finishConnectStep(false);
  if (client_) client_->disconnect();
  client_.reset();
}

void MQTTManagerThree::_subscribeTopic(const std::string& topic) {
  if (client_ && client_->isConnected()) (void)client_->subscribe(topic, 1);
}

void MQTTManagerThree::_unSubscribeTopic(const std::string& topic) {
  if (client_ && client_->isConnected()) (void)client_->unsubscribe(topic);
}

QCoro::Task<void> MQTTManagerThree::apiSync() {
  const RefreshRequest request = buildRefreshRequest(userid_, appType_, testBroker_);
  pushLog("DataReqVersion.toString():" + request.text);
  std::string bytes = "[";
  for (size_t i = 0; i < request.bytes.size(); ++i) {
    if (i) bytes += ", ";
    bytes += std::to_string(request.bytes[i]);
  }
  pushLog("apiSync buffer:" + bytes + "]");
  // Without a connection publish returns false and the request is dropped, not queued.
  if (client_) (void)client_->publish("app/" + userid_ + "/refresh_data", request.bytes, 1, false);
  co_return;
}

void MQTTManagerThree::onConnected() {
  pushLog("MQTT3 Connected Success:" + (client_ ? client_->clientId() : std::string("null")) +
          ", _needPublish " + (_needPublish ? "true" : "false"));
  finishConnectStep(true);
  // Subscribed before the request goes out, so that no reply precedes the subscription.
  _subscribeTopic(allTopics());
  // Also reached after an automatic reconnect, where the count is at least 1 and _needPublish
  // alone decides.
  if (_reconnectCount == 0 || _needPublish) core::launch(apiSync(), "apiSync");
}

void MQTTManagerThree::onAutoReconnect() {
  ++_reconnectCount;
  pushLog("Begin reconnect:Callback onAutoReconnect:" + std::to_string(_reconnectCount));
  // Attempts 1 to 5 go ahead. The sixth closes the client from inside its callback, and the
  // client, finding itself closed, does not make that attempt.
  if (_reconnectCount > mqtt_manager_three_cpp::kMaxReconnects) {
    pushLog("Reconnect 5 times, retry after 60s");
    _reconnectCount = 0;
    closeConnect();
    // Must follow closeConnect(), which cancels _countTimer and would otherwise discard the retry.
    startMqttReconnectCountTimer();
  }
}

void MQTTManagerThree::onAutoReconnected() { pushLog("Callback onAutoReconnected"); }

void MQTTManagerThree::onDisconnected() {
  pushLog("MQTT3 disconnect: " + userid_ + " ");
  client_.reset();
}

void MQTTManagerThree::pong() { pushLog("Receive callback pong3"); }

void MQTTManagerThree::startMqttReconnectCountTimer() {
  _countTimer.cancel();
  _reconnectCount = 0;
  _countTimer = core::Clock::instance().singleShot(mqtt_manager_three_cpp::kRetryDelay, this, [this] {
    // Skips inits(), so the retry reuses the user id, key and host already held.
    core::launch(configMqttConnectTopic(), "configMqttConnectTopic");
  });
}

void MQTTManagerThree::stopMqttReconnectCountTimer() {
  _reconnectCount = 0;
  _countTimer.cancel();
  _countTimer = {};
}

// Taken by value because the client's list is a temporary that ends with the callback. Messages
// are launched, not awaited, so one that suspends does not hold up the next.
QCoro::Task<void> MQTTManagerThree::onMessage(std::vector<MqttMessage> messages) {
  for (MqttMessage& message : messages) core::launch(dispatcher_.handle(std::move(message)), "MQTT message");
  co_return;
}

}  // namespace model::push
