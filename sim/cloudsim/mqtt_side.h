// cloudsim's MQTT side: a client of the broker under cloudsim's own user that answers
// every refresh request on "app/<uid>/refresh_data" with the fixture's replies for
// that user whose version is above the request's counter of their category, on
// "app/<uid>/refresh_data/resp"; and publishes on demand (control line "mqtt_publish").
// The broker must be on a loopback address. As a service's client does, it connects
// again a second after any loss (a broker restarted, or gone in the middle of a
// handshake) and subscribes again.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

struct mosquitto;
struct mosquitto_message;

namespace cloudsim {

struct MqttSideOptions {
  std::string host;  // loopback
  int port = 0;
  std::string caFile;
  std::string user;
  std::string password;
};

class MqttSide {
 public:
  // Connects and subscribes; null with the reason in `error`.
  static std::unique_ptr<MqttSide> start(const MqttSideOptions& options, const nlohmann::json& fixture,
                                         std::string* error);
  ~MqttSide();
  MqttSide(const MqttSide&) = delete;
  MqttSide& operator=(const MqttSide&) = delete;

  // {"cmd":"mqtt_publish","topic":T, one of "reply":{name,version,data,appType},
  //  "text":UTF-8 text, "base64":bytes, "filler":N bytes} and {"cmd":"mqtt_reply","uid":U,"reply":{...}}
  // (adds a reply the next request is answered with). False when not one of these.
  bool control(const nlohmann::json& command, std::string* error);
  nlohmann::json address() const { return {{"host", options_.host}, {"port", options_.port}}; }

 private:
  explicit MqttSide(MqttSideOptions options, nlohmann::json replies);
  static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
  static void onConnect(mosquitto*, void* self, int code);
  // The network thread: the client's traffic, and a new connection a second after each loss.
  void runNetwork();
  void answer(const std::string& uid, const std::string& payload);
  // A libmosquitto code (MOSQ_ERR_SUCCESS once queued).
  int publish(const std::string& topic, const std::string& payload);

  MqttSideOptions options_;
  std::mutex mutex_;
  nlohmann::json replies_;  // uid -> list of {name, version, data, appType}
  mosquitto* handle_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> connectedSinceReport_{false};  // a loss after it is reported again
  // Between a CONNACK and the next loss: a publication is refused otherwise, since the
  // library would queue it for a connection that may never take it.
  std::atomic<bool> connected_{false};
  std::thread network_;
};

// "host:port" of a loopback broker; false when it is not one.
bool parseBrokerAddress(const std::string& text, std::string* host, int* port);

}  // namespace cloudsim
