#include "mqtt_side.h"

#include <google/protobuf/descriptor.h>
#include <mosquitto.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <iostream>

#include "command_line.h"
#include "refresh_api.pb.h"
#include <openssl/evp.h>

namespace cloudsim {

namespace mqtt_side_cpp {

constexpr size_t kMaxRequestBytes = 64 * 1024;

std::string encodeReply(const nlohmann::json& reply) {
  refreshDataRsp message;
  if (reply.contains("name") && reply["name"].is_string()) message.set_name(reply["name"].get<std::string>());
  if (reply.contains("version") && reply["version"].is_number_integer()) message.set_version(reply["version"].get<int>());
  if (reply.contains("data")) {
    message.set_data(reply["data"].is_string() ? reply["data"].get<std::string>() : reply["data"].dump());
  }
  if (reply.contains("appType") && reply["appType"].is_string()) message.set_apptype(reply["appType"].get<std::string>());
  return message.SerializeAsString();
}

// Standard Base64 with padding; none when it does not decode.
std::optional<std::string> base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() > 1 && text[text.size() - 2] == '=' ? 2 : 1;
  out.resize(static_cast<size_t>(length) - padding);
  return out;
}

// The request's counter of a category; none when the request has no such field.
std::optional<int> counterOf(const refreshDataReq& request, const std::string& name) {
  const google::protobuf::FieldDescriptor* field = request.GetDescriptor()->FindFieldByName(name);
  if (!field || field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_INT32) return std::nullopt;
  return request.GetReflection()->GetInt32(request, field);
}

// `text` with every "{n}" replaced by `number`.
std::string numbered(const std::string& text, int64_t number) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", from)) {
    out.append(text, from, at - from).append(std::to_string(number));
    from = at + 3;
  }
  return out.append(text, from);
}

}  // namespace mqtt_side_cpp

bool parseBrokerAddress(const std::string& text, std::string* host, int* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  *host = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  const auto [end, code] = std::from_chars(digits.data(), digits.data() + digits.size(), *port);
  return code == std::errc() && end == digits.data() + digits.size() && *port > 0 && *port <= 65535 &&
         isLoopbackAddress(*host);
}

MqttSide::MqttSide(MqttSideOptions options, nlohmann::json replies)
    : options_(std::move(options)), replies_(std::move(replies)) {}

MqttSide::~MqttSide() {
  if (!handle_) return;
  stopping_ = true;
  mosquitto_disconnect(handle_);
  if (network_.joinable()) network_.join();
  mosquitto_destroy(handle_);
}

std::unique_ptr<MqttSide> MqttSide::start(const MqttSideOptions& options, const nlohmann::json& fixture,
                                          std::string* error) {
  mosquitto_lib_init();
  nlohmann::json replies = nlohmann::json::object();
  if (fixture.contains("mqtt") && fixture["mqtt"].is_object() && fixture["mqtt"].contains("replies") &&
      fixture["mqtt"]["replies"].is_object()) {
    replies = fixture["mqtt"]["replies"];
  }
  std::unique_ptr<MqttSide> side(new MqttSide(options, std::move(replies)));
  const std::string id = "cloudsim-" + std::to_string(::getpid());
  side->handle_ = mosquitto_new(id.c_str(), true, side.get());
  if (!side->handle_) {
    *error = "mqtt: no client";
    return nullptr;
  }
  mosquitto_int_option(side->handle_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  // The network thread is ours (runNetwork), while control lines publish from another.
  mosquitto_threaded_set(side->handle_, true);
  mosquitto_message_callback_set(side->handle_, &MqttSide::onMessage);
  mosquitto_connect_callback_set(side->handle_, &MqttSide::onConnect);
  int rc = mosquitto_username_pw_set(side->handle_, options.user.c_str(), options.password.c_str());
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_set(side->handle_, options.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_connect(side->handle_, options.host.c_str(), options.port, 60);
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_subscribe(side->handle_, nullptr, "app/+/refresh_data", 1);
  if (rc != MOSQ_ERR_SUCCESS) {
    *error = std::string("mqtt: ") + mosquitto_strerror(rc);
    return nullptr;
  }
  side->network_ = std::thread([raw = side.get()] { raw->runNetwork(); });
  return side;
}

void MqttSide::onConnect(mosquitto* handle, void* self, int code) {
  if (code != 0) return;
  // A clean session: a new connection holds no subscription of the last one.
  (void)mosquitto_subscribe(handle, nullptr, "app/+/refresh_data", 1);
  static_cast<MqttSide*>(self)->connectedSinceReport_ = true;
  static_cast<MqttSide*>(self)->connected_ = true;
}

void MqttSide::runNetwork() {
  // libmosquitto's own loop thread ends for good on a TLS or protocol error (a broker
  // gone in the middle of a handshake): this loop connects again instead, never
  // blocking longer than a loop pass, so that the destructor's stop is seen at once.
  // Nor does it report a TLS handshake whose connection a broker going down reset: the
  // attempt waited for the keep-alive (60 s). An attempt without a CONNACK within
  // kAttemptLimit is given up and made again, as a service's client times its connects out.
  using namespace std::chrono_literals;
  constexpr auto kAttemptLimit = 3s;
  int reported = MOSQ_ERR_SUCCESS;
  auto attemptStart = std::chrono::steady_clock::now();  // the connection start() began
  while (!stopping_) {
    int rc = mosquitto_loop(handle_, 200, 1);
    if (rc == MOSQ_ERR_SUCCESS && !connected_ && std::chrono::steady_clock::now() - attemptStart > kAttemptLimit)
      rc = MOSQ_ERR_TIMEOUT;
    if (rc == MOSQ_ERR_SUCCESS || stopping_) continue;
    connected_ = false;
    const bool reconnected = connectedSinceReport_.exchange(false);
    if (rc != reported || reconnected)
      std::cerr << "cloudsim: mqtt: " << mosquitto_strerror(rc) << ", connecting again\n";
    reported = rc;
    for (int tenth = 0; tenth < 10 && !stopping_; ++tenth) std::this_thread::sleep_for(100ms);
    if (stopping_) break;
    (void)mosquitto_reconnect_async(handle_);  // closes the socket of a given-up attempt first
    attemptStart = std::chrono::steady_clock::now();
  }
}

void MqttSide::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
  if (!message->topic || message->payloadlen < 0 || static_cast<size_t>(message->payloadlen) > mqtt_side_cpp::kMaxRequestBytes)
    return;
  const std::string topic = message->topic;
  const std::string prefix = "app/";
  const std::string suffix = "/refresh_data";
  if (topic.size() <= prefix.size() + suffix.size() || topic.compare(0, prefix.size(), prefix) != 0 ||
      topic.compare(topic.size() - suffix.size(), suffix.size(), suffix) != 0)
    return;
  const std::string uid = topic.substr(prefix.size(), topic.size() - prefix.size() - suffix.size());
  static_cast<MqttSide*>(self)->answer(
      uid, std::string(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen)));
}

void MqttSide::answer(const std::string& uid, const std::string& payload) {
  refreshDataReq request;
  if (!request.ParseFromString(payload)) {
    std::cerr << "cloudsim: mqtt: a refresh request of " << uid << " does not decode\n";
    return;
  }
  std::vector<std::string> out;
  {
    std::lock_guard lock(mutex_);
    if (!replies_.contains(uid) || !replies_[uid].is_array()) return;
    for (const nlohmann::json& reply : replies_[uid]) {
      if (!reply.is_object()) continue;
      const std::string name = reply.value("name", "");
      const int version = reply.value("version", 0);
      const std::optional<int> counter = mqtt_side_cpp::counterOf(request, name);
      if (counter && version <= *counter) continue;
      out.push_back(mqtt_side_cpp::encodeReply(reply));
    }
  }
  for (const std::string& reply : out) publish("app/" + uid + "/refresh_data/resp", reply);
}

int MqttSide::publish(const std::string& topic, const std::string& payload) {
  if (!connected_) return MOSQ_ERR_NO_CONN;
  return mosquitto_publish(handle_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                           false);
}

bool MqttSide::control(const nlohmann::json& command, std::string* error) {
  if (!command.is_object() || !command.contains("cmd") || !command["cmd"].is_string()) return false;
  const std::string cmd = command["cmd"].get<std::string>();
  if (cmd == "mqtt_reply") {
    if (!command.contains("uid") || !command["uid"].is_string() || !command.contains("reply") ||
        !command["reply"].is_object()) {
      *error = "mqtt_reply needs \"uid\" and \"reply\"";
      return true;
    }
    std::lock_guard lock(mutex_);
    nlohmann::json& list = replies_[command["uid"].get<std::string>()];
    if (!list.is_array()) list = nlohmann::json::array();
    list.push_back(command["reply"]);
    return true;
  }
  if (cmd != "mqtt_publish") return false;
  if (!command.contains("topic") || !command["topic"].is_string()) {
    *error = "mqtt_publish needs a \"topic\"";
    return true;
  }
  std::string payload;
  if (command.contains("reply") && command["reply"].is_object()) {
    payload = mqtt_side_cpp::encodeReply(command["reply"]);
  } else if (command.contains("text") && command["text"].is_string()) {
    payload = command["text"].get<std::string>();
  } else if (command.contains("base64") && command["base64"].is_string()) {
    const auto bytes = mqtt_side_cpp::base64Decode(command["base64"].get<std::string>());
    if (!bytes) {
      *error = "mqtt_publish: \"base64\" does not decode";
      return true;
    }
    payload = *bytes;
  } else if (command.contains("filler") && command["filler"].is_number_integer()) {
    // A publication of the given size (bounded by MQTT's own limit), for a client's cap.
    constexpr int64_t kMaxMqttPayload = 268435455 - 1024;
    const int64_t size = command["filler"].get<int64_t>();
    if (size < 0 || size > kMaxMqttPayload) {
      *error = "mqtt_publish: \"filler\" is larger than an MQTT publication";
      return true;
    }
    payload.assign(static_cast<size_t>(size), 'x');
  } else {
    *error = "mqtt_publish needs \"reply\", \"text\", \"base64\" or \"filler\"";
    return true;
  }
  // A burst: the same publication `count` times, one right after another, as the cloud
  // sends the notices of many events at once.
  constexpr int64_t kMaxBurst = 100000;
  const nlohmann::json count = command.value("count", nlohmann::json(1));
  if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > kMaxBurst) {
    *error = "mqtt_publish: \"count\" must be a whole number from 1 to 100000";
    return true;
  }
  // "numbered": every "{n}" of the text is the publication's number in the burst (1 to
  // count), so that a subscriber can tell the order it took them in.
  const nlohmann::json numbered = command.value("numbered", nlohmann::json(false));
  if (!numbered.is_boolean()) {
    *error = "mqtt_publish: \"numbered\" must be true or false";
    return true;
  }
  for (int64_t i = 0; i < count.get<int64_t>(); ++i) {
    const std::string text = numbered.get<bool>() ? mqtt_side_cpp::numbered(payload, i + 1) : payload;
    if (const int rc = publish(command["topic"].get<std::string>(), text); rc != MOSQ_ERR_SUCCESS) {
      *error = std::string("mqtt_publish: not sent (") + mosquitto_strerror(rc) + ")";
      break;
    }
  }
  return true;
}

}  // namespace cloudsim
