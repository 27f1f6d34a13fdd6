#include "model/providers/push/mqtt_client.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "model/providers/push/push_log.h"

namespace model::push {

namespace mqtt_client_cpp {

constexpr std::chrono::milliseconds kMiscInterval{500};
// Packets one turn of the event loop reads before the next turn goes on reading.
constexpr int kPacketsPerTurn = 256;
// Unacknowledged publications the broker may send at once: MQTT 5's largest.
constexpr int kReceiveMaximum = 65535;
constexpr const char* kSystemRoots = "/etc/ssl/certs";

void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

bool isNetworkErrno(int error) {
  switch (error) {
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ECONNRESET:
    case ENETDOWN:
    case EHOSTDOWN:
      return true;
    default:
      return false;
  }
}

ConnectError classify(int rc, int savedErrno) {
  if (rc == MOSQ_ERR_ERRNO) {
    return {isNetworkErrno(savedErrno) ? ConnectFailure::network : ConnectFailure::rejected, std::strerror(savedErrno)};
  }
  if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_EAI || rc == MOSQ_ERR_UNKNOWN) {
    return {ConnectFailure::network, mosquittoErrorText(rc)};
  }
  return {ConnectFailure::rejected, mosquittoErrorText(rc)};
}

}  // namespace mqtt_client_cpp

std::string mosquittoErrorText(int rc) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

MqttClient::MqttClient(MqttClientOptions options, MqttClientCallbacks callbacks)
    : options_(std::move(options)), callbacks_(std::move(callbacks)), mqtt5_(options_.preferMqtt5) {
  mqtt_client_cpp::initLibrary();
}

MqttClient::~MqttClient() {
  dropSocket();
  misc_.cancel();
  connectTimer_.cancel();
  reconnectTimer_.cancel();
  if (handle_) mosquitto_destroy(handle_);
}

void MqttClient::connect() {
  if (state_ != State::idle) return;
  state_ = State::connecting;
  startConnect();
}

int MqttClient::setConnectProperties() {
  mosquitto_property* properties = nullptr;
  int rc = MOSQ_ERR_SUCCESS;
  if (options_.maxMessageBytes) {
    const uint64_t largest = std::min<uint64_t>(*options_.maxMessageBytes + kMqttPacketAllowance, UINT32_MAX);
    rc = mosquitto_property_add_int32(&properties, MQTT_PROP_MAXIMUM_PACKET_SIZE, static_cast<uint32_t>(largest));
  }
  // MQTT 3.1.1 keeps a session that is not clean until the client cleans it; MQTT 5
  // ends it at the disconnect unless it is given an expiry: never.
  if (rc == MOSQ_ERR_SUCCESS && !options_.cleanSession)
    rc = mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, UINT32_MAX);
  if (rc == MOSQ_ERR_SUCCESS && properties) {
    // libmosquitto 2.0 has no asynchronous connect that takes CONNECT properties. It
    // keeps the properties mosquitto_connect_bind_v5 is given for every later connect
    // of the handle (mosquitto_connect_async, mosquitto_reconnect_async), and takes them
    // before it checks the other arguments: a keep-alive below 5 s is refused at once,
    // so that call stores them and connects nothing.
    rc = mosquitto_connect_bind_v5(handle_, options_.host.c_str(), options_.port, 1, nullptr, properties);
    if (rc == MOSQ_ERR_INVAL) rc = MOSQ_ERR_SUCCESS;
  }
  mosquitto_property_free_all(&properties);
  return rc;
}

void MqttClient::startConnect() {
  ++handles_;
  handle_ = mosquitto_new(options_.clientId.c_str(), options_.cleanSession, this);
  if (!handle_) {
    failFirst({ConnectFailure::rejected, "the client could not be created"});
    return;
  }
  mosquitto_int_option(handle_, MOSQ_OPT_PROTOCOL_VERSION, mqtt5_ ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
  // The client acknowledges a publication as it reads it and keeps none waiting, so it
  // lets the broker send as many unacknowledged as MQTT 5 allows. With the library's 20
  // the broker holds the rest of a burst in its queue for the client, and drops what
  // passes the queue's limit (mosquitto: 1,000) while the client is busy.
  if (mqtt5_) mosquitto_int_option(handle_, MOSQ_OPT_RECEIVE_MAXIMUM, mqtt_client_cpp::kReceiveMaximum);
  mosquitto_connect_callback_set(handle_, &MqttClient::onConnectC);
  mosquitto_disconnect_callback_set(handle_, &MqttClient::onDisconnectC);
  mosquitto_message_callback_set(handle_, &MqttClient::onMessageC);
  mosquitto_log_callback_set(handle_, &MqttClient::onLogC);
  int rc = mosquitto_username_pw_set(handle_, options_.username.c_str(), options_.password.c_str());
  if (rc == MOSQ_ERR_SUCCESS) {
    rc = mosquitto_will_set(handle_, options_.willTopic.c_str(), static_cast<int>(options_.willPayload.size()),
                            options_.willPayload.data(), options_.willQos, false);
  }
  if (rc == MOSQ_ERR_SUCCESS) {
    const char* caFile = options_.caFile.empty() ? nullptr : options_.caFile.c_str();
    rc = mosquitto_tls_set(handle_, caFile, caFile ? nullptr : mqtt_client_cpp::kSystemRoots, nullptr, nullptr, nullptr);
  }
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(handle_, 1, nullptr, nullptr);
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(handle_, false);
  if (rc == MOSQ_ERR_SUCCESS && mqtt5_) rc = setConnectProperties();
  if (rc != MOSQ_ERR_SUCCESS) {
    const ConnectError error{ConnectFailure::rejected, mosquittoErrorText(rc)};
    post([this, error] { failFirst(error); });
    return;
  }
  rc = mosquitto_connect_async(handle_, options_.host.c_str(), options_.port, static_cast<int>(options_.keepAlive.count()));
  if (rc != MOSQ_ERR_SUCCESS) {
    const ConnectError error = mqtt_client_cpp::classify(rc, errno);
    post([this, error] { failFirst(error); });
    return;
  }
  misc_ = core::Clock::instance().repeating(mqtt_client_cpp::kMiscInterval, this, [this] { onMisc(); });
  connectTimer_ = core::Clock::instance().singleShot(options_.connectTimeout, this, [this] {
    if (state_ == State::connecting) failFirst({ConnectFailure::network, "connection timed out"});
  });
  watchSocket();
  afterCall();
}

bool MqttClient::fallBackToMqtt311(int rc) {
  // A broker of MQTT 3.1.1 answers "unacceptable protocol version" (1), one of MQTT 5
  // that will not speak it "unsupported protocol version" (132); a CONNACK of the older
  // form may also fail to read as MQTT 5.
  const bool protocol = rc == 1 || rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION || rc == MOSQ_ERR_PROTOCOL ||
                        rc == MOSQ_ERR_MALFORMED_PACKET;
  if (!mqtt5_ || everConnected_ || state_ != State::connecting || !protocol) return false;
  pushLog("MQTT 5 refused by the broker (" + std::to_string(rc) + "): MQTT 3.1.1, publications arrive at any size");
  dropSocket();
  misc_.cancel();
  connectTimer_.cancel();
  if (handle_) mosquitto_destroy(handle_);
  handle_ = nullptr;
  mqtt5_ = false;
  startConnect();
  return true;
}

void MqttClient::disconnect() {
  if (state_ == State::closed) return;
  const bool wasStarted = state_ != State::idle;
  if (handle_ && state_ == State::connected) {
    mosquitto_disconnect(handle_);
    (void)mosquitto_loop_write(handle_, 1);
  }
  stop();
  // Disconnected for good; reported on a later turn (not at all when the owner drops
  // the client first).
  if (wasStarted) {
    post([this] {
      // A copy: the owner may drop the client from the callback.
      if (const auto report = callbacks_.disconnected) report();
    });
  }
}

void MqttClient::stop() {
  state_ = State::closed;
  dropSocket();
  misc_.cancel();
  connectTimer_.cancel();
  reconnectTimer_.cancel();
}

bool MqttClient::subscribe(const std::string& topic, int qos) {
  if (!isConnected()) return false;
  if (mosquitto_subscribe(handle_, nullptr, topic.c_str(), qos) != MOSQ_ERR_SUCCESS) return false;
  std::erase_if(subscriptions_, [&](const auto& kept) { return kept.first == topic; });
  subscriptions_.emplace_back(topic, qos);
  afterCall();
  return true;
}

bool MqttClient::unsubscribe(const std::string& topic) {
  std::erase_if(subscriptions_, [&](const auto& kept) { return kept.first == topic; });
  if (!isConnected()) return false;
  const bool sent = mosquitto_unsubscribe(handle_, nullptr, topic.c_str()) == MOSQ_ERR_SUCCESS;
  afterCall();
  return sent;
}

bool MqttClient::publish(const std::string& topic, const std::vector<uint8_t>& payload, int qos, bool retain) {
  if (!isConnected()) return false;
  const bool sent = mosquitto_publish(handle_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                                      qos, retain) == MOSQ_ERR_SUCCESS;
  afterCall();
  return sent;
}

// ---- libmosquitto's callbacks: recorded, handled on a later turn ----

void MqttClient::onConnectC(mosquitto*, void* self, int rc) {
  auto* client = static_cast<MqttClient*>(self);
  // An answer to a handle given up meanwhile (MQTT 5 refused: a new one connects, maybe
  // at the same address) is not this connection's.
  client->post([client, rc, handle = client->handles_] {
    if (client->handles_ == handle) client->handleConnack(rc);
  });
}

void MqttClient::onDisconnectC(mosquitto*, void*, int) {
  // A drop is seen by the loop calls' results; a requested disconnect by stop().
}

void MqttClient::onMessageC(mosquitto*, void* self, const mosquitto_message* message) {
  auto* client = static_cast<MqttClient*>(self);
  const auto cap = client->options_.maxMessageBytes;
  if (cap && message->payloadlen > 0 && static_cast<size_t>(message->payloadlen) > *cap) return;
  MqttMessage copy;
  copy.topic = message->topic ? message->topic : "";
  const auto* bytes = static_cast<const uint8_t*>(message->payload);
  if (bytes && message->payloadlen > 0) copy.payload.assign(bytes, bytes + message->payloadlen);
  client->post([client, copy = std::move(copy)] {
    if (client->state_ == State::closed || !client->callbacks_.message) return;
    client->callbacks_.message({copy});
  });
}

void MqttClient::onLogC(mosquitto*, void* self, int, const char* text) {
  if (!text || !std::strstr(text, "PINGRESP")) return;
  auto* client = static_cast<MqttClient*>(self);
  client->post([client] {
    if (client->state_ != State::closed && client->callbacks_.pong) client->callbacks_.pong();
  });
}

void MqttClient::post(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// ---- the event loop's side ----

void MqttClient::watchSocket() {
  const int fd = mosquitto_socket(handle_);
  if (fd == socket_ && readNotifier_) return;
  dropSocket();
  if (fd < 0) return;
  socket_ = fd;
  readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, this, [this] { onReadable(); });
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, this, [this] { onWritable(); });
}

void MqttClient::dropSocket() {
  readNotifier_.reset();
  writeNotifier_.reset();
  socket_ = -1;
}

void MqttClient::afterCall() {
  if (!handle_ || state_ == State::closed) return;
  watchSocket();
  if (writeNotifier_) writeNotifier_->setEnabled(mosquitto_want_write(handle_));
}

bool MqttClient::socketFailed() {
  if (state_ == State::connected) return false;
  // A refused or unreachable connection shows as the socket's error.
  int error = 0;
  socklen_t length = sizeof(error);
  if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
  if (error == 0) {
    // The error may have been taken by the library's first write; a socket that
    // reports events but has no peer did not connect.
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof(peer);
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 || errno != ENOTCONN) return false;
    error = ECONNREFUSED;
  }
  errno = error;
  checkLoop(MOSQ_ERR_ERRNO);
  return true;
}

void MqttClient::onReadable() {
  if (!handle_ || state_ == State::closed || socketFailed()) return;
  // One call reads one packet (and what TLS has already decrypted), and TLS may hold
  // the records of more packets that the socket no longer shows as readable: read until
  // the library meets a read that would block, a slice of packets a turn.
  for (int packet = 0; packet < mqtt_client_cpp::kPacketsPerTurn; ++packet) {
    errno = 0;
    const int rc = mosquitto_loop_read(handle_, 1);
    const bool drained = errno == EAGAIN || errno == EWOULDBLOCK;
    checkLoop(rc);
    if (rc != MOSQ_ERR_SUCCESS || drained || !handle_ || state_ == State::closed) return;
  }
  post([this] { onReadable(); });  // the rest on a later turn
}

void MqttClient::onWritable() {
  if (!handle_ || state_ == State::closed || socketFailed()) return;
  errno = 0;
  checkLoop(mosquitto_loop_write(handle_, 1));
}

void MqttClient::onMisc() {
  if (!handle_ || state_ == State::closed || state_ == State::reconnecting) return;
  errno = 0;
  checkLoop(mosquitto_loop_misc(handle_));
}

void MqttClient::checkLoop(int rc) {
  // libmosquitto may close a dead socket and still answer success.
  if (rc == MOSQ_ERR_SUCCESS && state_ != State::closed && mosquitto_socket(handle_) < 0) {
    rc = errno != 0 ? MOSQ_ERR_ERRNO : MOSQ_ERR_CONN_LOST;
    if (errno == EPIPE) errno = ECONNRESET;
  }
  if (rc == MOSQ_ERR_SUCCESS) {
    afterCall();
    return;
  }
  const ConnectError error = mqtt_client_cpp::classify(rc, errno);
  switch (state_) {
    case State::connecting:
      if (!fallBackToMqtt311(rc)) failFirst(error);
      break;
    case State::connected:
    case State::reconnecting:
      handleLost(error);
      break;
    default:
      break;
  }
}

void MqttClient::handleConnack(int rc) {
  if (state_ == State::closed) return;
  if (rc != 0) {
    const ConnectError error{ConnectFailure::rejected, mosquitto_connack_string(rc)};
    if (state_ == State::connecting) {
      if (!fallBackToMqtt311(rc)) failFirst(error);
    } else {
      handleLost(error);
    }
    return;
  }
  const bool reconnect = state_ == State::reconnecting;
  state_ = State::connected;
  everConnected_ = true;
  connectTimer_.cancel();
  if (reconnect) {
    for (const auto& [topic, qos] : subscriptions_) (void)mosquitto_subscribe(handle_, nullptr, topic.c_str(), qos);
    afterCall();
    if (callbacks_.autoReconnected) callbacks_.autoReconnected();
    if (state_ == State::closed) return;
  }
  if (callbacks_.connected) callbacks_.connected();
}

void MqttClient::failFirst(ConnectError error) {
  if (state_ != State::connecting) return;
  stop();
  if (callbacks_.connectFailed) callbacks_.connectFailed(std::move(error));
}

void MqttClient::handleLost(std::optional<ConnectError>) {
  connectTimer_.cancel();
  dropSocket();
  state_ = State::reconnecting;
  scheduleReconnect();
}

void MqttClient::scheduleReconnect() {
  reconnectTimer_.cancel();
  reconnectTimer_ = core::Clock::instance().singleShot(options_.reconnectDelay, this, [this] { attemptReconnect(); });
}

void MqttClient::attemptReconnect() {
  if (state_ != State::reconnecting) return;
  if (callbacks_.autoReconnect) callbacks_.autoReconnect();
  if (state_ != State::reconnecting) return;
  const int rc = mosquitto_reconnect_async(handle_);
  if (rc != MOSQ_ERR_SUCCESS) {
    scheduleReconnect();
    return;
  }
  // Every attempt has the connect time-out: a broker that accepts and never answers
  // ends the attempt, and the next one follows at the reconnect pace.
  connectTimer_ = core::Clock::instance().singleShot(options_.connectTimeout, this, [this] {
    if (state_ == State::reconnecting) handleLost(ConnectError{ConnectFailure::network, "connection timed out"});
  });
  watchSocket();
  afterCall();
}

}  // namespace model::push
