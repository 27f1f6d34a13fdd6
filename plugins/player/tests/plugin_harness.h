// An engine with the player plugin registered, the app side's channels to call it,
// and a main-thread runner so that task replies and events come back.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/event_stream.h"
#include "engine/method_channel.h"
#include "plugin/desk_player_plugin.h"
#include "player_fakes.h"
#include "qt_main_thread_runner.h"

namespace playertest {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

inline EncodableValue I32(int32_t v) { return EncodableValue(v); }
inline EncodableValue I64(int64_t v) { return EncodableValue(v); }
inline EncodableValue Str(const char* v) { return EncodableValue(std::string(v)); }
inline EncodableValue List(std::initializer_list<EncodableValue> items) { return EncodableValue(EncodableList(items)); }
inline EncodableValue Map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
  EncodableMap map;
  for (const auto& [k, v] : entries) map[EncodableValue(std::string(k))] = v;
  return EncodableValue(std::move(map));
}

struct Reply {
  enum class Kind { none, success, error, notImplemented };
  Kind kind = Kind::none;
  EncodableValue value;
  std::string code;
  std::string message;
  bool operator==(const Reply& o) const {
    return kind == o.kind && value == o.value && code == o.code && message == o.message;
  }
};

inline Reply Ok(EncodableValue v) { return Reply{Reply::Kind::success, std::move(v), "", ""}; }
inline Reply Failed(const char* code, const char* message) { return Reply{Reply::Kind::error, {}, code, message}; }
inline Reply NotImplemented() { return Reply{Reply::Kind::notImplemented, {}, "", ""}; }

inline std::string Describe(const Reply& r) {
  switch (r.kind) {
    case Reply::Kind::success:
      return "success " + engine::ToDebugString(r.value);
    case Reply::Kind::error:
      return "error " + r.code + " / " + r.message;
    case Reply::Kind::notImplemented:
      return "not implemented";
    default:
      return "no reply";
  }
}

class PluginHarness {
 public:
  // With the services given (a test's own mix of real parts and fakes).
  explicit PluginHarness(player::PlayerServices services) { Register(std::move(services)); }
  // With fakes for the compositor, device players and page share, or with no parts.
  explicit PluginHarness(bool with_fakes) {
    player::PlayerServices services;
    if (with_fakes) {
      compositor = std::make_shared<FakeCompositor>(log);
      pageShare = std::make_shared<FakePageShare>(log);
      services.compositor = compositor;
      services.pageShare = pageShare;
      services.makeDevicePlayer = [this](int64_t handle) {
        auto device = std::make_shared<FakeDevice>(log, handle);
        devices[handle] = device;
        return device;
      };
      services.probeVideoStreamCount = [](const std::string& path) { return path == "two.mp4" ? 2 : 0; };
    }
    Register(std::move(services));
  }
  ~PluginHarness() {
    streams.clear();
    engine_.reset();
    IMainThreadRunner::setInstance(nullptr);
  }

  Reply Call(const std::string& method, EncodableValue arguments = EncodableValue()) {
    engine::MethodChannel channel(engine_->app_messenger(), "app_player_desktop");
    auto reply = std::make_shared<Reply>();
    channel.InvokeMethod(method, std::make_unique<EncodableValue>(std::move(arguments)),
                         std::make_unique<engine::MethodResultFunctions>(
                             [reply](const EncodableValue& v) { *reply = Ok(v); },
                             [reply](const std::string& c, const std::string& m, const EncodableValue&) {
                               reply->kind = Reply::Kind::error;
                               reply->code = c;
                               reply->message = m;
                             },
                             [reply] { reply->kind = Reply::Kind::notImplemented; }));
    WaitFor([&] { return reply->kind != Reply::Kind::none; });
    return *reply;
  }

  // Listens on a channel with an argument; the events land in `events`.
  void Listen(const std::string& channel, EncodableValue argument, std::vector<EncodableValue>* events) {
    auto stream = std::make_unique<engine::EventStream>(engine_->app_messenger(), channel);
    stream->Listen(argument, [events](const EncodableValue& e) { events->push_back(e); });
    streams.push_back(std::move(stream));
    Drain();
  }

  template <typename Condition>
  static bool WaitFor(Condition condition, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
      if (timer.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }
  static void Drain() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  engine::Engine& engine() { return *engine_; }

  CallLog log;
  std::shared_ptr<FakeCompositor> compositor;
  std::shared_ptr<FakePageShare> pageShare;
  std::map<int64_t, std::shared_ptr<FakeDevice>> devices;
  std::vector<std::unique_ptr<engine::EventStream>> streams;

 private:
  void Register(player::PlayerServices services) {
    IMainThreadRunner::setInstance(std::make_unique<QtMainThreadRunner>());
    engine_ = std::make_unique<engine::Engine>();
    player::DeskPlayerPlugin::RegisterWithRegistrar(engine_->GetRegistrarForPlugin("DeskPlayerPluginCApi"),
                                                    std::move(services));
  }

  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace playertest
