#include "audio_endpoints.h"

#include <jack/jack.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace rtc::detail {

namespace {

constexpr const char* kEndpointKinds[] = {"audiooutput", "audioinput"};

const char* endpointKindOf(AudioDirection direction) {
  return kEndpointKinds[direction == AudioDirection::output ? 0 : 1];
}

std::shared_ptr<GstDevice> shareDevice(GstDevice* device) {
  return std::shared_ptr<GstDevice>(GST_DEVICE(gst_object_ref(device)), [](GstDevice* d) { gst_object_unref(d); });
}

// The id of a monitor's device: its type and the name its provider knows it by
// (card or server name), else its display name.
std::string deviceIdOf(GstDevice* device) {
  std::string name;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name") != nullptr) {
    gchar* internal = nullptr;
    g_object_get(device, "internal-name", &internal, nullptr);
    if (internal != nullptr) name = internal;
    g_free(internal);
  }
  if (name.empty()) {
    gchar* display = gst_device_get_display_name(device);
    if (display != nullptr) name = display;
    g_free(display);
  }
  return std::string(G_OBJECT_TYPE_NAME(device)) + ":" + name;
}

void appendMonitorDevices(std::vector<AudioEndpoint>& out) {
  GstRef<GstDeviceMonitor> monitor(gst_device_monitor_new());
  gst_device_monitor_add_filter(monitor.get(), "Audio/Sink", nullptr);
  gst_device_monitor_add_filter(monitor.get(), "Audio/Source", nullptr);
  // Not started: each provider probes once, which is what a list asks for.
  GList* devices = gst_device_monitor_get_devices(monitor.get());
  for (GList* item = devices; item != nullptr; item = item->next) {
    auto* device = GST_DEVICE(item->data);
    for (const AudioDirection direction : {AudioDirection::output, AudioDirection::input}) {
      if (!gst_device_has_classes(device, direction == AudioDirection::output ? "Audio/Sink" : "Audio/Source")) {
        continue;
      }
      gchar* label = gst_device_get_display_name(device);
      AudioEndpoint endpoint;
      endpoint.info = {endpointKindOf(direction), deviceIdOf(device), label != nullptr ? label : ""};
      g_free(label);
      endpoint.makeElement = [shared = shareDevice(device)] {
        return gst_device_create_element(shared.get(), nullptr);
      };
      out.push_back(std::move(endpoint));
    }
  }
  g_list_free_full(devices, gst_object_unref);
}

GST_DEBUG_CATEGORY_STATIC(rtc_sound_debug);

// libjack's messages go to GStreamer's log ("rtcsound" category) rather than stderr.
// Offering one of our own streams as a device would feed our own sound back into us:
// a microphone's client offered as the speaker sends what the speaker plays straight
// out as talk.
bool ownJackClient(const std::string& name) {
  return isOwnJackClientName(name, program_invocation_short_name, std::to_string(::getpid()));
}

void logJack(const char* message) { GST_CAT_INFO(rtc_sound_debug, "jack: %s", message); }

}  // namespace

// The client the list looks at the JACK server's ports through. It stays open while
// its owners live: a client opened and closed at every look churns the server's graph
// and the other clients of this process (libjack is fragile there). A client the
// server shut down is opened again at the next look.
class JackLookout {
 public:
  ~JackLookout() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  // Runs `look` with the open client; false when no server can be reached.
  template <class Look>
  bool look(Look&& lookAt) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (client_ != nullptr && lost_.exchange(false)) {
      jack_client_close(client_);
      client_ = nullptr;
    }
    if (client_ == nullptr) open();
    if (client_ == nullptr) return false;
    lookAt(client_);
    return true;
  }

 private:
  void open() {
    jack_status_t status{};
    // A busy server now and then refuses a client with a server error (not the
    // failure of there being none): it takes one a moment later.
    for (int attempt = 0; attempt < 10 && client_ == nullptr; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      client_ = jack_client_open("corvane-device-list", JackNoStartServer, &status);
      if (client_ == nullptr && (status & JackServerError) == 0) break;
    }
    if (client_ == nullptr) {
      GST_CAT_INFO(rtc_sound_debug, "no JACK server (status 0x%x)", static_cast<unsigned>(status));
      return;
    }
    jack_on_shutdown(
        client_, [](void* self) { static_cast<JackLookout*>(self)->lost_ = true; }, this);
  }

  std::mutex mutex_;
  jack_client_t* client_ = nullptr;
  std::atomic<bool> lost_{false};
};

std::shared_ptr<JackLookout> makeJackLookout() { return std::make_shared<JackLookout>(); }

namespace {

// One output per JACK client with sound input ports and one input per client with
// sound output ports, on the default server; our own elements' clients are left out.
void appendJackClients(JackLookout& jack, std::vector<AudioEndpoint>& out) {
  static std::once_flag quiet;
  // Without a server libjack reports the failed connection on stderr at every look.
  std::call_once(quiet, [] {
    GST_DEBUG_CATEGORY_INIT(rtc_sound_debug, "rtcsound", 0, "the receiver's sound devices");
    jack_set_error_function(logJack);
    jack_set_info_function(logJack);
  });
  // client name → its ports taking sound (playback) and giving it (capture)
  std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> clients;
  const bool reached = jack.look([&](jack_client_t* client) {
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i) {
      const std::string port = ports[i];
      const auto colon = port.find(':');
      if (colon == std::string::npos || colon == 0) continue;
      const std::string owner = port.substr(0, colon);
      if (ownJackClient(owner)) continue;
      jack_port_t* handle = jack_port_by_name(client, ports[i]);
      if (handle == nullptr) continue;
      const int flags = jack_port_flags(handle);
      auto& entry = clients[owner];
      if ((flags & JackPortIsInput) != 0) entry.first.push_back(port);
      if ((flags & JackPortIsOutput) != 0) entry.second.push_back(port);
    }
    if (ports != nullptr) jack_free(ports);
  });
  if (!reached) return;

  for (const AudioDirection direction : {AudioDirection::output, AudioDirection::input}) {
    for (const auto& [owner, lists] : clients) {
      const auto& names = direction == AudioDirection::output ? lists.first : lists.second;
      if (names.empty()) continue;
      std::string joined;
      for (const auto& name : names) joined += (joined.empty() ? "" : ",") + name;
      AudioEndpoint endpoint;
      endpoint.info = {endpointKindOf(direction), "jack:" + owner, owner + " (JACK)"};
      endpoint.channels = static_cast<int>(std::min<size_t>(names.size(), 2));
      endpoint.makeElement = [direction, joined] {
        const bool output = direction == AudioDirection::output;
        GstElement* element = makeElement(output ? "jackaudiosink" : "jackaudiosrc");
        if (element == nullptr) return element;
        const std::string clientName = std::string(kOwnJackClientPrefix) + (output ? "-out" : "-in");
        g_object_set(element, "connect", 1 /* auto: to the ports named */, "port-names", joined.c_str(), "client-name",
                     clientName.c_str(), nullptr);
        return element;
      };
      out.push_back(std::move(endpoint));
    }
  }
}

// Brings the element to READY, where it opens its device. A device that another
// stream has just let go of (a busy JACK server between two clients, an ALSA device
// still closing) can refuse for a moment, so a refusal is tried again shortly.
bool openElement(GstElement* element) {
  constexpr int kAttempts = 5;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(60));
    if (gst_element_set_state(element, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) return true;
    gst_element_set_state(element, GST_STATE_NULL);
  }
  return false;
}

// The highest-ranked element of sound sinks or sources that opens.
GstElement* openDefault(AudioDirection direction, std::string* error) {
  const GstElementFactoryListType type =
      (direction == AudioDirection::output ? GST_ELEMENT_FACTORY_TYPE_SINK : GST_ELEMENT_FACTORY_TYPE_SRC) |
      GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO;
  GList* factories = gst_element_factory_list_get_elements(type, GST_RANK_MARGINAL);
  factories = g_list_sort(factories, gst_plugin_feature_rank_compare_func);
  GstElement* chosen = nullptr;
  for (GList* item = factories; item != nullptr && chosen == nullptr; item = item->next) {
    GstElement* element = gst_element_factory_create(GST_ELEMENT_FACTORY(item->data), nullptr);
    if (element == nullptr) continue;
    gst_object_ref_sink(element);
    if (openElement(element)) {
      chosen = element;
    } else {
      gst_object_unref(element);
    }
  }
  gst_plugin_feature_list_free(factories);
  if (chosen == nullptr) {
    *error = direction == AudioDirection::output ? "no sound output can be opened" : "no sound input can be opened";
  }
  return chosen;
}

}  // namespace

bool isOwnJackClientName(const std::string& name, const std::string& program, const std::string& pid) {
  constexpr size_t kAlsaPlugNameLength = 31;
  if (name.starts_with(kOwnJackClientPrefix)) return true;
  std::string base = name;
  if (const auto dash = base.rfind('-'); dash != std::string::npos && dash + 1 < base.size() &&
                                         base.find_first_not_of("0123456789", dash + 1) == std::string::npos) {
    base.resize(dash);
  }
  for (const char* direction : {".P.", ".C."}) {
    const std::string full = program + direction + pid + ".";
    if (base.size() == kAlsaPlugNameLength && full.starts_with(base)) return true;
    const std::string marker = direction + pid;
    for (size_t at = name.find(marker); at != std::string::npos; at = name.find(marker, at + 1)) {
      const size_t end = at + marker.size();
      if (end == name.size() || name[end] == '.') return true;
    }
  }
  return false;
}

std::vector<AudioEndpoint> listAudioEndpoints(JackLookout& jack) {
  std::vector<AudioEndpoint> endpoints;
  appendMonitorDevices(endpoints);
  appendJackClients(jack, endpoints);
  std::stable_sort(endpoints.begin(), endpoints.end(), [](const AudioEndpoint& a, const AudioEndpoint& b) {
    return a.info.kind == "audiooutput" && b.info.kind != "audiooutput";
  });
  return endpoints;
}

GstElement* openAudioEndpoint(JackLookout& jack, AudioDirection direction, const std::string& deviceId, int* channels,
                              std::string* error) {
  *channels = 0;
  if (deviceId.empty()) return openDefault(direction, error);
  for (const auto& endpoint : listAudioEndpoints(jack)) {
    if (endpoint.info.kind != endpointKindOf(direction) || endpoint.info.deviceId != deviceId) continue;
    GstElement* element = endpoint.makeElement();
    if (element == nullptr) {
      *error = "the element of sound device \"" + deviceId + "\" is missing";
      return nullptr;
    }
    gst_object_ref_sink(element);
    if (!openElement(element)) {
      gst_object_unref(element);
      *error = std::string(direction == AudioDirection::output ? "sound output" : "sound input") + " \"" + deviceId +
               "\" cannot be opened";
      return nullptr;
    }
    *channels = endpoint.channels;
    return element;
  }
  *error = std::string("no ") + (direction == AudioDirection::output ? "sound output" : "sound input") + " \"" +
           deviceId + "\"";
  return nullptr;
}

}  // namespace rtc::detail
