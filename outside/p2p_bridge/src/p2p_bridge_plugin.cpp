#include "p2p_bridge_plugin.h"

#include <cstring>

#include "connect_states.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "p2p/command_wire.h"

namespace p2p_bridge {
namespace {

using engine::EncodableValue;

constexpr int kCheckTimeoutConnectType = 121;

std::optional<int64_t> integerAt(const engine::EncodableList& arguments, size_t index) {
  if (index >= arguments.size()) return std::nullopt;
  const EncodableValue& value = arguments[index];
  if (value.Is<int32_t>() || value.Is<int64_t>()) return value.LongValue();
  return std::nullopt;
}

std::optional<std::string> textAt(const engine::EncodableList& arguments, size_t index) {
  if (index >= arguments.size()) return std::nullopt;
  if (const auto* text = arguments[index].GetIf<std::string>()) return *text;
  return std::nullopt;
}

std::unique_ptr<engine::StreamHandler> sinkInto(std::shared_ptr<EventHub> hub, EventHub::Stream stream) {
  return std::make_unique<engine::StreamHandlerFunctions>(
      [hub, stream](const EncodableValue*, std::unique_ptr<engine::EventSink> sink)
          -> std::unique_ptr<engine::StreamHandlerError> {
        hub->setSink(stream, std::move(sink));
        return nullptr;
      },
      [hub, stream](const EncodableValue*) -> std::unique_ptr<engine::StreamHandlerError> {
        hub->setSink(stream, nullptr);
        return nullptr;
      });
}

}  // namespace

const P2pBridgePlugin::MethodRow P2pBridgePlugin::kMethods[] = {
    {"client_create", &P2pBridgePlugin::create},
    {"client_connect", &P2pBridgePlugin::connect},
    {"client_login", &P2pBridgePlugin::login},
    {"client_write_cig", &P2pBridgePlugin::writeCgi},
    {"client_write_cig_nvr", &P2pBridgePlugin::writeCgiNvr},
    {"client_dev_info", &P2pBridgePlugin::devInfo},
    {"client_setvuid", &P2pBridgePlugin::setVuid},
    {"client_change_id", &P2pBridgePlugin::changeId},
    {"client_connect_break", &P2pBridgePlugin::connectBreak},
    {"client_disconnect", &P2pBridgePlugin::disconnect},
    {"client_destroy", &P2pBridgePlugin::destroy},
};

void P2pBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  auto plugin = std::make_unique<P2pBridgePlugin>(BridgeSettings::fromEnvironment(), registrar->ui_thread());
  engine::MethodChannel(registrar->messenger(), kChannel)
      .SetMethodCallHandler([self = plugin.get()](const engine::MethodCall& call, Result result) {
        self->HandleMethodCall(call, std::move(result));
      });
  engine::EventChannel(registrar->messenger(), kConnectEventChannel)
      .SetStreamHandler(sinkInto(plugin->hub(), EventHub::Stream::Connect));
  engine::EventChannel(registrar->messenger(), kCommandEventChannel)
      .SetStreamHandler(sinkInto(plugin->hub(), EventHub::Stream::Command));
  registrar->AddPlugin(std::move(plugin));
}

P2pBridgePlugin::P2pBridgePlugin(BridgeSettings settings, engine::UiThread* uiThread)
    : settings_(std::move(settings)), uiThread_(uiThread) {}

P2pBridgePlugin::~P2pBridgePlugin() {
  hub_->close();
  for (auto& [handle, client] : clients_) client->destroy();  // breaks running connects
  clients_.clear();
}

void P2pBridgePlugin::HandleMethodCall(const engine::MethodCall& call, Result result) {
  for (const MethodRow& row : kMethods) {
    if (call.method_name() != row.name) continue;
    const auto* arguments = call.arguments()->GetIf<engine::EncodableList>();
    if (!arguments) {
      result->Error("bad_arguments", std::string(row.name) + " takes a list");
      return;
    }
    (this->*row.handler)(*arguments, std::move(result));
    return;
  }
  result->NotImplemented();
}

std::shared_ptr<BridgeClient> P2pBridgePlugin::clientOf(const Arguments& arguments) const {
  const auto handle = integerAt(arguments, 0);
  if (!handle) return nullptr;
  const auto it = clients_.find(*handle);
  return it == clients_.end() ? nullptr : it->second;
}

void P2pBridgePlugin::create(const Arguments& arguments, Result result) {
  const auto did = textAt(arguments, 0);
  if (!did) {
    result->Success();
    return;
  }
  p2p_handle handle = 0;
  if (p2p_client_create(did->c_str(), &handle) != P2P_OK) {
    result->Success();
    return;
  }
  clients_[handle] = std::make_shared<BridgeClient>(handle, *did, textAt(arguments, 1), hub_, settings_, uiThread_);
  result->Success(EncodableValue(int64_t{handle}));
}

void P2pBridgePlugin::connect(const Arguments& arguments, Result result) {
  const auto client = clientOf(arguments);
  const std::string serviceParam = textAt(arguments, 2).value_or("");
  const int connectType = static_cast<int>(integerAt(arguments, 3).value_or(0));
  const int mode = static_cast<int>(integerAt(arguments, 4).value_or(0));
  if (connectType == kCheckTimeoutConnectType) {
    if (!client) {
      result->Success();
      return;
    }
    workers_.start([client, serviceParam, mode, result = std::shared_ptr<engine::MethodResult>(std::move(result))] {
      const auto contact = client->lastContact(serviceParam, mode);
      result->Success(contact ? EncodableValue(*contact) : EncodableValue());
    });
    return;
  }
  if (!client) {
    result->Success(EncodableValue(int32_t{kInvalidClient}));
    return;
  }
  workers_.start([client, serviceParam, connectType, mode,
                  result = std::shared_ptr<engine::MethodResult>(std::move(result))] {
    result->Success(EncodableValue(client->connect(serviceParam, connectType, mode)));
  });
}

void P2pBridgePlugin::login(const Arguments& arguments, Result result) {
  const auto client = clientOf(arguments);
  const auto user = textAt(arguments, 1);
  const auto password = textAt(arguments, 2);
  if (!client || !user || !password) {
    result->Success(EncodableValue(false));
    return;
  }
  client->login(*user, *password, std::move(result));
}

void P2pBridgePlugin::write(const Arguments& arguments, Result result, uint32_t kind) {
  const auto client = clientOf(arguments);
  const auto text = textAt(arguments, 1);
  result->Success(EncodableValue(client && text && !text->empty() && client->write(kind, *text)));
}

void P2pBridgePlugin::writeCgi(const Arguments& arguments, Result result) {
  write(arguments, std::move(result), p2p::wire::kRequestCgi);
}

void P2pBridgePlugin::writeCgiNvr(const Arguments& arguments, Result result) {
  write(arguments, std::move(result), p2p::wire::kRequestNvrJson);
}

void P2pBridgePlugin::devInfo(const Arguments& arguments, Result result) {
  const auto client = clientOf(arguments);
  const auto did = textAt(arguments, 1);
  if (!client || !did) {
    result->Success();
    return;
  }
  const std::string serviceParam = textAt(arguments, 2).value_or("");
  workers_.start([client, did = *did, serviceParam, result = std::shared_ptr<engine::MethodResult>(std::move(result))] {
    const auto state = client->wakeState(did, serviceParam);
    result->Success(state ? EncodableValue(*state) : EncodableValue());
  });
}

void P2pBridgePlugin::setVuid(const Arguments& arguments, Result result) {
  const auto client = clientOf(arguments);
  const auto vuid = textAt(arguments, 1);
  if (client && vuid) client->setVuid(*vuid);
  result->Success(EncodableValue(client && vuid));
}

void P2pBridgePlugin::changeId(const Arguments& arguments, Result result) {
  const auto client = clientOf(arguments);
  const auto did = textAt(arguments, 1);
  result->Success(EncodableValue(client && did && client->changeId(*did)));
}

void P2pBridgePlugin::connectBreak(const Arguments& arguments, Result result) {
  if (const auto client = clientOf(arguments)) client->connectBreak();
  result->Success();
}

void P2pBridgePlugin::disconnect(const Arguments& arguments, Result result) {
  const auto client = clientOf(arguments);
  result->Success(EncodableValue(client && client->disconnect()));
}

void P2pBridgePlugin::destroy(const Arguments& arguments, Result result) {
  if (const auto client = clientOf(arguments)) {
    clients_.erase(client->handle());
    client->destroy();
  }
  result->Success();
}

}  // namespace p2p_bridge
