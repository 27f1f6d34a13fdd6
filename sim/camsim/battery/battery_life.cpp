#include "battery_life.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <vector>

#include "sim/common/length_frames.h"

namespace camsim {

using nlohmann::ordered_json;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr auto kTick = std::chrono::milliseconds(20);
constexpr auto kRelinkAfter = std::chrono::milliseconds(300);

// P2P_WAKE_* -> the status text a node keeps for it.
const char* statusText(int state) {
  switch (state) {
    case P2P_WAKE_ONLINE: return "activation";
    case P2P_WAKE_SLEEP: return "sleep";
    case P2P_WAKE_DEEPSLEEP: return "ULPC";
    case P2P_WAKE_POWEROFF: return "power_off";
    default: return "offline";
  }
}

// A value the device holds now (params first, then status), or none.
std::optional<std::string> valueOf(const Device& device, const std::string& name) {
  for (const auto& [key, value] : device.paramValues())
    if (key == name) return value;
  for (const auto& [key, value] : device.statusValues())
    if (key == name) return value;
  return std::nullopt;
}

long numberOf(const std::optional<std::string>& text, long fallback) {
  if (!text || text->empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  return end && *end == '\0' ? value : fallback;
}

// How the camera spends its power now: the numbered V2 work mode on a camera that
// supports them, else its low-power level with the AOV switch. A camera that never
// got a level saves power (it sleeps when idle, as before any choice).
std::string powerModeOf(const Device& device) {
  if (numberOf(valueOf(device, "support_mode"), 0) > 0) {
    switch (numberOf(valueOf(device, "work_mode"), 1)) {
      case 2: return "aov";
      case 3: return "constant_power";
      case 6: return "sleep";
      default: return "eco";
    }
  }
  const long level = numberOf(valueOf(device, "lowPower"), 30);
  if (level == 10000) return "super_power_saving";
  if (numberOf(valueOf(device, "AOV_mode_enable"), 0) == 1) return "aov";
  return level == 0 ? "continuous" : "power_saving";
}

bool charging(const Device& device) { return numberOf(valueOf(device, "isCharge"), 0) == 1; }

bool parseNode(const std::string& text, sockaddr_in* address) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  *address = {};
  address->sin_family = AF_INET;
  const int port = std::atoi(text.c_str() + colon + 1);
  if (port < 1 || port > 65535 || inet_pton(AF_INET, text.substr(0, colon).c_str(), &address->sin_addr) != 1)
    return false;
  address->sin_port = htons(static_cast<uint16_t>(port));
  return true;
}

}  // namespace

struct BatteryLife::Camera {
  std::shared_ptr<Device> device;
  int state = P2P_WAKE_ONLINE;
  int64_t lastContact = 0;
  std::chrono::milliseconds idleSleep{0};  // 0: stays awake
  std::chrono::milliseconds wakeDelay{200};
  bool hasNode = false;
  sockaddr_in node{};
  int link = -1;
  sim::LengthFrameReader reader;
  SteadyClock::time_point lastActivity = SteadyClock::now();
  SteadyClock::time_point nextLink{};
  std::optional<SteadyClock::time_point> wakeAt;
  std::string powerMode;
  std::optional<SteadyClock::time_point> aovWakeAt;

  ~Camera() {
    if (link >= 0) ::close(link);
  }
};

BatteryLife::BatteryLife(const Fixture& fixture, p2p::DeviceServer& server, sim::JsonLinesLog& log)
    : fixture_(fixture), server_(server), log_(log) {
  const int64_t started = std::time(nullptr);
  for (const auto& device : fixture.devices) {
    const std::string& id = device->id();
    const auto& config = device->config();
    if (config.wakeState != P2P_WAKE_ONLINE && config.lastContact == 0 && !device->isNvr()) {
      p2p::DeviceEntry entry{config.wakeState, config.maxSessions, config.refuse, config.connectDelayMs, started};
      server_.setDevice(id, entry);
    }
    if (config.kind != DeviceKind::Battery) continue;
    const auto& raw = config.raw;
    auto camera = std::make_unique<Camera>();
    camera->device = device;
    camera->state = config.wakeState;
    camera->lastContact = config.lastContact ? config.lastContact : started;
    try {
      camera->idleSleep = std::chrono::milliseconds(raw.value("idle_sleep_ms", 0));
      camera->wakeDelay = std::chrono::milliseconds(raw.value("wake_delay_ms", device->duration("wakeDelayMs").count()));
      if (raw.contains("wake_node")) {
        camera->hasNode = parseNode(raw.at("wake_node").get<std::string>(), &camera->node);
        if (!camera->hasNode) throw std::runtime_error("\"wake_node\" must be \"IPv4:port\"");
      }
    } catch (const std::exception& e) {
      throw std::runtime_error("fixture: device \"" + id + "\": " + e.what());
    }
    if (camera->idleSleep.count() < 0 || camera->wakeDelay.count() < 0)
      throw std::runtime_error("fixture: device \"" + id + "\": times must not be negative");
    cameras_[id] = std::move(camera);
  }
  if (!cameras_.empty()) thread_ = std::thread([this] { run(); });
}

BatteryLife::~BatteryLife() { stop(); }

void BatteryLife::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void BatteryLife::activity(const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  const auto found = cameras_.find(deviceId);
  if (found != cameras_.end()) found->second->lastActivity = SteadyClock::now();
}

void BatteryLife::wakeStateSet(const std::string& deviceId, int state) {
  std::lock_guard lock(mutex_);
  const auto found = cameras_.find(deviceId);
  if (found != cameras_.end()) {
    changeState(*found->second, state, "control");
  } else if (state != P2P_WAKE_ONLINE) {
    server_.closeSessions(deviceId);  // a mains camera put to sleep by a control line
  }
}

void BatteryLife::motion(const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  const auto found = cameras_.find(deviceId);
  if (found == cameras_.end()) return;
  Camera& camera = *found->second;
  if (camera.state != P2P_WAKE_ONLINE) changeState(camera, P2P_WAKE_ONLINE, "motion");
  else camera.lastActivity = SteadyClock::now();
}

// Under mutex_.
bool BatteryLife::sleepsWhenIdle(const Camera& camera) const {
  if (camera.powerMode == "continuous") return false;
  return !(camera.powerMode == "constant_power" && charging(*camera.device));
}

std::chrono::milliseconds BatteryLife::aovInterval(const Camera& camera) const {
  const long seconds = numberOf(valueOf(*camera.device, "aov_wake_interval"), 5);
  return std::chrono::seconds(seconds > 0 ? seconds : 5);
}

// Under mutex_: a new power mode is logged and told to the node; super power saving
// puts the camera to sleep at once, AOV starts its wake clock.
void BatteryLife::followPowerMode(Camera& camera, SteadyClock::time_point now) {
  const std::string mode = powerModeOf(*camera.device);
  if (mode == camera.powerMode) return;
  const bool first = camera.powerMode.empty();
  camera.powerMode = mode;
  const std::string& id = camera.device->id();
  camera.aovWakeAt.reset();
  if (mode == "aov") camera.aovWakeAt = now + aovInterval(camera);
  if (first) return;  // the mode the camera starts in
  log_.write(ordered_json{{"event", "power_mode"}, {"device", id}, {"mode", mode}, {"charging", charging(*camera.device)}});
  if (camera.link >= 0) {
    const auto report = ordered_json{{"event", "devicePowerMode"}, {"did", id}, {"mode", mode}};
    const std::string frame = sim::lengthFrame(report.dump());
    if (::send(camera.link, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
      ::close(camera.link);
      camera.link = -1;
    }
  }
  camera.lastActivity = now;  // idle time counts from the change
  if (mode == "super_power_saving" && camera.state == P2P_WAKE_ONLINE) changeState(camera, P2P_WAKE_SLEEP, "power_mode");
}

// Under mutex_.
void BatteryLife::changeState(Camera& camera, int state, const char* why) {
  const auto& config = camera.device->config();
  const bool wasOnline = camera.state == P2P_WAKE_ONLINE;
  camera.state = state;
  camera.wakeAt.reset();
  camera.lastActivity = SteadyClock::now();
  if (state != P2P_WAKE_ONLINE && wasOnline) camera.lastContact = std::time(nullptr);
  camera.device->setWakeState(state);
  // Online: the service reports "now"; otherwise the moment the camera left.
  server_.setDevice(config.id, {state, config.maxSessions, config.refuse, config.connectDelayMs,
                                state == P2P_WAKE_ONLINE ? 0 : camera.lastContact});
  if (state != P2P_WAKE_ONLINE) server_.closeSessions(config.id);
  log_.write(ordered_json{{"event", "wake_state"}, {"device", config.id}, {"state", statusText(state)}, {"why", why}});
  if (camera.link >= 0) {
    const auto report = ordered_json{{"event", "deviceStatus"}, {"did", config.id}, {"status", statusText(state)}};
    const std::string frame = sim::lengthFrame(report.dump());
    if (::send(camera.link, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
      ::close(camera.link);
      camera.link = -1;
    }
  }
}

void BatteryLife::run() {
  while (!stopping_) {
    std::vector<pollfd> fds;
    std::vector<Camera*> owners;
    {
      std::lock_guard lock(mutex_);
      const auto now = SteadyClock::now();
      for (auto& [id, cameraPtr] : cameras_) {
        Camera& camera = *cameraPtr;
        followPowerMode(camera, now);
        if (camera.wakeAt && now >= *camera.wakeAt) changeState(camera, P2P_WAKE_ONLINE, "wakeup");
        if (camera.aovWakeAt && now >= *camera.aovWakeAt) {
          camera.aovWakeAt = now + aovInterval(camera);
          if (camera.state != P2P_WAKE_ONLINE) changeState(camera, P2P_WAKE_ONLINE, "aov");
        }
        if (camera.state == P2P_WAKE_ONLINE && camera.idleSleep.count() > 0 && sleepsWhenIdle(camera) &&
            now - camera.lastActivity >= camera.idleSleep)
          changeState(camera, P2P_WAKE_SLEEP, "idle");
        if (camera.hasNode && camera.link < 0 && now >= camera.nextLink) {
          camera.nextLink = now + kRelinkAfter;
          const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&camera.node), sizeof camera.node) == 0) {
            camera.link = fd;
            camera.reader = {};
            const auto hello =
                ordered_json{{"event", "deviceLogin"}, {"did", id}, {"status", statusText(camera.state)}};
            const std::string frame = sim::lengthFrame(hello.dump());
            (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
            log_.write(ordered_json{{"event", "wake_link"}, {"device", id}});
          } else if (fd >= 0) {
            ::close(fd);
          }
        }
        if (camera.link >= 0) {
          fds.push_back({camera.link, POLLIN, 0});
          owners.push_back(&camera);
        }
      }
    }
    if (fds.empty()) {
      std::this_thread::sleep_for(kTick);
      continue;
    }
    if (::poll(fds.data(), fds.size(), static_cast<int>(kTick.count())) <= 0) continue;
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Camera& camera = *owners[i];
      if (camera.link != fds[i].fd) continue;
      char bytes[4096];
      const ssize_t n = ::recv(camera.link, bytes, sizeof bytes, 0);
      std::vector<std::string> texts;
      if (n <= 0 || !camera.reader.push(std::string_view(bytes, static_cast<size_t>(n)), &texts)) {
        ::close(camera.link);
        camera.link = -1;
        continue;
      }
      for (const auto& text : texts) {
        const auto message = ordered_json::parse(text, nullptr, false);
        if (!message.is_object() || message.value("event", "") != "wakeup") continue;
        if (camera.powerMode == "super_power_saving") {
          log_.write(ordered_json{{"event", "wake_request"}, {"device", camera.device->id()}, {"refused", true}});
          continue;
        }
        log_.write(ordered_json{{"event", "wake_request"}, {"device", camera.device->id()}});
        if (camera.state != P2P_WAKE_ONLINE && !camera.wakeAt)
          camera.wakeAt = SteadyClock::now() + camera.wakeDelay;
        else if (camera.state == P2P_WAKE_ONLINE)
          camera.lastActivity = SteadyClock::now();
      }
    }
  }
}

}  // namespace camsim
