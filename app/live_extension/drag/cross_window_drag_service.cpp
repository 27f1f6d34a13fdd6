/*
 * Carries drags both ways over one method channel. startDrag sends its payload as JSON text and
 * waits for the runner's answer, while incoming calls have their arguments turned into JSON and
 * are passed to the target handler. The channel's callback and the answers in progress share one
 * handler slot with the service, so a handler can be replaced or cleared without installing the
 * channel again. An empty reply means that nobody handled the call, which differs from a false
 * answer.
 */
#include "live_extension/drag/cross_window_drag_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/coro.h"
#include "engine/encodable_value.h"
#include "engine/method_call.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "logging/kq_log.h"
#include "platform/channel_call.h"
#include "platform/platform_messenger.h"

namespace live_extension {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using Json = nlohmann::json;

// The runner's values are plain; anything nested is not ours to read and stays null.
Json scalarOf(const EncodableValue& value) {
  // The value is matched by its exact type, so 32-bit and 64-bit integers each need their own
  // line.
  if (const auto* text = value.GetIf<std::string>()) return *text;
  if (const auto* flag = value.GetIf<bool>()) return *flag;
  if (const auto* number = value.GetIf<int32_t>()) return *number;
  if (const auto* number = value.GetIf<int64_t>()) return *number;
  if (const auto* number = value.GetIf<double>()) return *number;
  return nullptr;
}

// The parameters are taken by value because this coroutine can outlive the callback that starts
// it.
QCoro::Task<void> answerTarget(std::shared_ptr<WindowsCrossWindowDragService::TargetHandler> handler,
                               std::string method, Json arguments,
                               std::shared_ptr<engine::MethodResult> result) {
  // A copy, since setTargetHandler may replace the slot while the handler's coroutine is suspended
  // and still using what it captured.
  const WindowsCrossWindowDragService::TargetHandler current = *handler;
  if (!current) {
    result->Success();
    co_return;
  }
  // Stays false if the handler throws, so the runner still gets an answer.
  bool answer = false;
  try {
    auto handling = current(std::move(method), std::move(arguments));
    answer = co_await std::move(handling);
  } catch (const std::exception& error) {
    KQLog::error(std::string("跨窗口直播拖放处理失败: ") + error.what());
  }
  result->Success(EncodableValue(answer));
}

}  // namespace

WindowsCrossWindowDragService::WindowsCrossWindowDragService(std::function<engine::BinaryMessenger*()> messenger)
    : messenger_(std::move(messenger)) {}

const std::shared_ptr<WindowsCrossWindowDragService>& WindowsCrossWindowDragService::instance() {
  // Created on first use. The lambda asks for the platform messenger each time instead of keeping
  // the one of that moment.
  static const auto service =
      std::make_shared<WindowsCrossWindowDragService>([] { return platform::platformMessenger(); });
  return service;
}

std::optional<Json> WindowsCrossWindowDragService::argumentsOf(const EncodableValue* arguments) {
  const auto* map = arguments ? arguments->GetIf<EncodableMap>() : nullptr;
  // Differs from an empty map, which gives an empty object and still reaches the handler.
  if (!map) return std::nullopt;
  Json copy = Json::object();
  for (const auto& [key, value] : *map) {
    if (const auto* name = key.GetIf<std::string>()) copy[*name] = scalarOf(value);
  }
  return copy;
}

QCoro::Task<bool> WindowsCrossWindowDragService::startDrag(QVariantMap payload, bool requireDropTargetUnderCursor) {
  if (payload.isEmpty()) co_return false;
  const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact);
  auto arguments = std::make_unique<EncodableValue>(EncodableMap{
      {EncodableValue("payload"), EncodableValue(text.toStdString())},
      {EncodableValue("requireDropTargetUnderCursor"), EncodableValue(requireDropTargetUnderCursor)},
  });
  auto calling = platform::invokeChannel(messenger_ ? messenger_() : nullptr, kChannel, "startDrag",
                                         std::move(arguments), kDragDeadline);
  const platform::ChannelReply reply = co_await std::move(calling);
  if (!reply.ok()) {
    // This kind of reply is given its own wording instead of a code and message.
    const std::string error = reply.kind == platform::ChannelReply::Kind::NotImplemented
                                  ? std::string("not implemented")
                                  : reply.code + ": " + reply.message;
    KQLog::error("启动跨窗口直播拖放失败: " + error);
    co_return false;
  }
  // Null for a missing answer or another type, so the text "true" counts as false.
  const bool* dropped = reply.value.GetIf<bool>();
  co_return dropped != nullptr && *dropped;
}

void WindowsCrossWindowDragService::setTargetHandler(TargetHandler handler) {
  *targetHandler_ = std::move(handler);
  if (targetChannelInstalled_) return;
  engine::BinaryMessenger* messenger = messenger_ ? messenger_() : nullptr;
  // The flag is still unset here, so a later call tries the installation again.
  if (!messenger) return;
  targetChannelInstalled_ = true;
  // The lambda holds the shared slot and not the service, so it stays valid after the service is
  // gone.
  engine::MethodChannel(messenger, kChannel)
      .SetMethodCallHandler([handler = targetHandler_](const engine::MethodCall& call,
                                                       std::unique_ptr<engine::MethodResult> result) {
        auto arguments = argumentsOf(call.arguments());
        if (!*handler || !arguments) {
          result->Success();
          return;
        }
        core::launch(answerTarget(handler, call.method_name(), std::move(*arguments),
                                  std::shared_ptr<engine::MethodResult>(std::move(result))),
                     "cross-window drop");
      });
}

}  // namespace live_extension
