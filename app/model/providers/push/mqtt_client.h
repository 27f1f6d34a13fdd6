// One MQTT client over TLS (libmosquitto) driven by the UI thread's event loop:
// socket notifiers for reads and writes on the current socket (renewed after every
// reconnect), loop_misc every 500 ms through core::Clock, and the write notifier set
// by mosquitto_want_write after every call into the library. Automatic reconnection
// is ours: after a connection that was accepted drops, the client reports each
// attempt (autoReconnect), retries at its own pace and renews its subscriptions;
// every attempt ends after the connect time-out like the first connection; the owner
// decides when to give up (close). Callbacks run on later turns of the
// event loop, never inside libmosquitto, so an owner may drop the client from one.
//
// It speaks MQTT 5 and tells the broker the largest packet it takes (maxMessageBytes
// and a packet's own head), so the broker drops a larger publication instead of sending
// it, and that it takes as many publications unacknowledged as MQTT 5 allows (it
// acknowledges each as it reads it); the session is kept across connections as MQTT
// 3.1.1's persistent session is. A broker that refuses MQTT 5 is spoken to in MQTT
// 3.1.1, where a publication of any size arrives and the library holds it whole (twice:
// the packet and its message) before the cap applies.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"

struct mosquitto;
struct mosquitto_message;

namespace model::push {

// Why a connection attempt failed: the network (refused, unreachable, time-out) or a
// rejection by the broker's certificate, the credentials or the protocol.
enum class ConnectFailure { network, rejected };

struct ConnectError {
  ConnectFailure kind;
  std::string text;
};

struct MqttClientOptions {
  std::string host;
  int port = 8883;
  std::string clientId;
  std::string username;
  std::string password;  // never logged
  std::string willTopic;
  std::string willPayload;
  int willQos = 1;
  std::chrono::seconds keepAlive{180};
  bool cleanSession = false;
  // The CA file the broker's certificate must chain to; empty: the system's roots.
  std::string caFile;
  std::chrono::milliseconds connectTimeout{30000};
  // Pace of the automatic reconnect attempts.
  std::chrono::milliseconds reconnectDelay{1000};
  // Publications above this size are dropped as they arrive, never copied; none: no
  // cap. Under MQTT 5 the broker is asked not to send them at all.
  std::optional<size_t> maxMessageBytes;
  // Try MQTT 5 first (MQTT 3.1.1 when the broker refuses it); false: MQTT 3.1.1 only.
  bool preferMqtt5 = true;
};

// What a packet carries besides a publication's payload, at most: the fixed head, the
// topic (up to 65535 bytes), the packet id and MQTT 5's publication properties.
inline constexpr size_t kMqttPacketAllowance = 70 * 1024;

struct MqttMessage {
  std::string topic;
  std::vector<uint8_t> payload;
};

struct MqttClientCallbacks {
  std::function<void()> connected;               // first connection and every reconnect
  std::function<void(ConnectError)> connectFailed;  // the first connection failed
  std::function<void()> autoReconnect;           // an automatic reconnect attempt begins
  std::function<void()> autoReconnected;         // an automatic reconnect succeeded
  std::function<void()> disconnected;            // disconnected for good (a requested disconnect)
  std::function<void()> pong;                    // a keep-alive ping was answered
  std::function<void(const std::vector<MqttMessage>&)> message;
};

class MqttClient : public QObject {
 public:
  enum class State { idle, connecting, connected, reconnecting, closed };

  MqttClient(MqttClientOptions options, MqttClientCallbacks callbacks);
  ~MqttClient() override;
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // Starts the first connection; the outcome arrives as connected or connectFailed.
  void connect();
  // Requests a clean disconnect (the will is not published) and stops for good.
  void disconnect();
  bool isConnected() const { return state_ == State::connected; }
  State state() const { return state_; }
  // The protocol of the current (or last) connection attempt.
  bool speaksMqtt5() const { return mqtt5_; }
  const std::string& clientId() const { return options_.clientId; }

  // Subscriptions are kept and renewed after reconnects; publications and
  // subscriptions need a connection and are skipped without one (false).
  bool subscribe(const std::string& topic, int qos);
  bool unsubscribe(const std::string& topic);
  bool publish(const std::string& topic, const std::vector<uint8_t>& payload, int qos, bool retain);

 private:
  struct Event;
  static void onConnectC(mosquitto*, void* self, int rc);
  static void onDisconnectC(mosquitto*, void* self, int rc);
  static void onMessageC(mosquitto*, void* self, const mosquitto_message* message);
  static void onLogC(mosquitto*, void* self, int level, const char* text);

  void post(std::function<void()> work);
  // Makes the handle for the protocol in use and starts its connection; false (the
  // failure reported) when it could not start.
  void startConnect();
  [[nodiscard]] int setConnectProperties();
  // A first connection in MQTT 5 that the broker refused for its protocol: once more
  // in MQTT 3.1.1 on a new handle. False when it does not apply.
  [[nodiscard]] bool fallBackToMqtt311(int rc);
  void watchSocket();
  void dropSocket();
  void afterCall();
  bool socketFailed();
  void onReadable();
  void onWritable();
  void onMisc();
  void checkLoop(int rc);
  void handleConnack(int rc);
  void handleLost(std::optional<ConnectError> error);
  void failFirst(ConnectError error);
  void scheduleReconnect();
  void attemptReconnect();
  void stop();

  MqttClientOptions options_;
  MqttClientCallbacks callbacks_;
  mosquitto* handle_ = nullptr;
  State state_ = State::idle;
  bool everConnected_ = false;
  bool mqtt5_ = true;
  int handles_ = 0;  // handles made so far: tells an old handle's late answer apart
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  int socket_ = -1;
  core::TimerHandle misc_;
  core::TimerHandle connectTimer_;
  core::TimerHandle reconnectTimer_;
  std::vector<std::pair<std::string, int>> subscriptions_;
};

// The text of a libmosquitto result (errno's text for a system error).
std::string mosquittoErrorText(int rc);

}  // namespace model::push
