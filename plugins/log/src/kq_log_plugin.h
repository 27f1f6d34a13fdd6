// The log plugin object: method channel "kq_log/method" into the logging functions
// and event channel "kq_log/event", whose stream handler only keeps the sink.
#pragma once

#include <memory>

#include "engine/event_channel.h"
#include "engine/method_call.h"
#include "engine/method_result.h"
#include "engine/plugin_registrar.h"

namespace kq_log {

class KqLogPlugin : public engine::Plugin {
 public:
  // Stream handler of "kq_log/event". The plugin sends no events; the sink is only kept.
  class MyStreamHandler : public engine::StreamHandler {
   public:
    ~MyStreamHandler() override;
    std::unique_ptr<engine::StreamHandlerError> OnListen(const engine::EncodableValue* arguments,
                                                         std::unique_ptr<engine::EventSink> events) override;
    std::unique_ptr<engine::StreamHandlerError> OnCancel(const engine::EncodableValue* arguments) override;

   private:
    bool listening_ = false;
    std::unique_ptr<engine::EventSink> events_;
  };

  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar);

  KqLogPlugin();
  ~KqLogPlugin() override;
  KqLogPlugin(const KqLogPlugin&) = delete;
  KqLogPlugin& operator=(const KqLogPlugin&) = delete;

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
};

}  // namespace kq_log
