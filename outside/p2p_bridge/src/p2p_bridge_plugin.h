// The P2P bridge plugin: every operation of "app_p2p_api_channel" over our P2P
// engine, command replies on "app_p2p_api_event_channel/command" and connection
// states on "app_p2p_api_event_channel/connect". Blocking engine calls run on worker
// threads and answer from there; command replies are cut and sent on each session's
// I/O thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "bridge_client.h"
#include "bridge_settings.h"
#include "engine/method_call.h"
#include "engine/method_result.h"
#include "engine/plugin_registrar.h"
#include "event_hub.h"
#include "worker_set.h"

namespace p2p_bridge {

inline constexpr const char* kChannel = "app_p2p_api_channel";
inline constexpr const char* kConnectEventChannel = "app_p2p_api_event_channel/connect";
inline constexpr const char* kCommandEventChannel = "app_p2p_api_event_channel/command";

class P2pBridgePlugin : public engine::Plugin {
 public:
  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar);

  // `uiThread` (may be null) reads the clients' command channels.
  explicit P2pBridgePlugin(BridgeSettings settings, engine::UiThread* uiThread = nullptr);
  ~P2pBridgePlugin() override;  // destroys every client and joins the threads

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
  std::shared_ptr<EventHub> hub() const { return hub_; }

 private:
  using Arguments = engine::EncodableList;
  using Result = std::unique_ptr<engine::MethodResult>;
  using Handler = void (P2pBridgePlugin::*)(const Arguments& arguments, Result result);
  struct MethodRow {
    const char* name;
    Handler handler;
  };
  static const MethodRow kMethods[];

  void create(const Arguments& arguments, Result result);
  void connect(const Arguments& arguments, Result result);
  void login(const Arguments& arguments, Result result);
  void writeCgi(const Arguments& arguments, Result result);
  void writeCgiNvr(const Arguments& arguments, Result result);
  void devInfo(const Arguments& arguments, Result result);
  void setVuid(const Arguments& arguments, Result result);
  void changeId(const Arguments& arguments, Result result);
  void connectBreak(const Arguments& arguments, Result result);
  void disconnect(const Arguments& arguments, Result result);
  void destroy(const Arguments& arguments, Result result);
  void write(const Arguments& arguments, Result result, uint32_t kind);

  // The client named by the first argument, or null.
  std::shared_ptr<BridgeClient> clientOf(const Arguments& arguments) const;

  const BridgeSettings settings_;
  engine::UiThread* const uiThread_;
  std::shared_ptr<EventHub> hub_ = std::make_shared<EventHub>();
  std::map<int64_t, std::shared_ptr<BridgeClient>> clients_;  // UI thread only
  WorkerSet workers_;  // declared last: joined first
};

}  // namespace p2p_bridge
