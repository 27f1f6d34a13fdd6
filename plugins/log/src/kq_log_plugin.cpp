#include "kq_log_plugin.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/method_channel.h"
#include "kq_log/kq_log.h"
#include "p2p_log_path.h"

namespace kq_log {

namespace {

using engine::EncodableList;
using engine::EncodableValue;
using engine::MethodResult;

// One console line: the text, a line end, then a flush.
void ConsoleLine(const std::string& text) {
  flockfile(stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  funlockfile(stdout);
}

// Only a 32-bit integer sets the level; anything else is ignored.
void SetLevel(const EncodableValue& arguments, MethodResult& result) {
  if (const int32_t* level = arguments.GetIf<int32_t>()) {
    char text[48];
    std::snprintf(text, sizeof text, "kq_print_set_level: %d", *level);
    ConsoleLine(text);
    kq_print_set_level(*level);
  }
  result.Success(EncodableValue(true));
}

// [path, template, ...]: the path is reduced to a file in the log folder.
void SetP2pFile(const EncodableValue& arguments, MethodResult& result) {
  const EncodableList* list = arguments.GetIf<EncodableList>();
  const std::string* path = list != nullptr && list->size() >= 2 ? (*list)[0].GetIf<std::string>() : nullptr;
  const std::string* line_template = list != nullptr && list->size() >= 2 ? (*list)[1].GetIf<std::string>() : nullptr;
  if (path == nullptr || line_template == nullptr) {
    result.Error("invalid_arguments", "expected a list of two texts: path and line template");
    return;
  }
  const std::optional<std::filesystem::path> confined = P2pLogPathFor(*path);
  if (!confined) {
    result.Error("invalid_path", "the P2P log file must be a plain file name in the log folder");
    return;
  }
  ConsoleLine("kq_p2p_set_file2: path=" + confined->string() + ", jsonContent=" + *line_template);
  kq_p2p_set_file2(confined->c_str(), line_template->c_str());
  result.Success(EncodableValue(true));
}

void ResetP2pFile(const EncodableValue&, MethodResult& result) {
  ConsoleLine("log kq_p2p_file_reset");
  kq_p2p_reset();
  result.Success(EncodableValue(true));
}

void FlushP2pFile(const EncodableValue&, MethodResult& result) {
  ConsoleLine("log kq_p2p_file_flash");
  kq_p2p_fileFlash();
  result.Success(EncodableValue(true));
}

struct MethodEntry {
  std::string_view name;
  void (*handle)(const EncodableValue& arguments, MethodResult& result);
};

constexpr std::array<MethodEntry, 4> kMethods = {{
    {"kq_log_set_level", SetLevel},
    {"kq_p2p_file_path", SetP2pFile},
    {"kq_p2p_file_reset", ResetP2pFile},
    {"kq_p2p_file_flash", FlushP2pFile},
}};

}  // namespace

KqLogPlugin::MyStreamHandler::~MyStreamHandler() = default;

std::unique_ptr<engine::StreamHandlerError> KqLogPlugin::MyStreamHandler::OnListen(
    const EncodableValue* /*arguments*/, std::unique_ptr<engine::EventSink> events) {
  listening_ = true;
  events_ = std::move(events);
  return nullptr;
}

std::unique_ptr<engine::StreamHandlerError> KqLogPlugin::MyStreamHandler::OnCancel(
    const EncodableValue* /*arguments*/) {
  listening_ = false;
  events_.reset();
  return nullptr;
}

void KqLogPlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  auto method_channel = std::make_unique<engine::MethodChannel>(registrar->messenger(), "kq_log/method");
  auto plugin = std::make_unique<KqLogPlugin>();
  method_channel->SetMethodCallHandler(
      [plugin_pointer = plugin.get()](const engine::MethodCall& call, std::unique_ptr<MethodResult> result) {
        plugin_pointer->HandleMethodCall(call, std::move(result));
      });
  registrar->AddPlugin(std::move(plugin));

  auto event_channel = std::make_unique<engine::EventChannel>(registrar->messenger(), "kq_log/event");
  event_channel->SetStreamHandler(std::make_unique<MyStreamHandler>());
}

KqLogPlugin::KqLogPlugin() = default;
KqLogPlugin::~KqLogPlugin() = default;

void KqLogPlugin::HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<MethodResult> result) {
  for (const MethodEntry& method : kMethods) {
    if (call.method_name() == method.name) {
      method.handle(*call.arguments(), *result);
      return;
    }
  }
  result->NotImplemented();
}

}  // namespace kq_log
