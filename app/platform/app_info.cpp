/*
 * Fetches the app information over its channel, decodes it into AppInfo and prints it. The static
 * getAppInfo() keeps one binding for the process and rebuilds it when the messenger generation
 * changes. The binding sends one request and lets all its callers wait on the same SharedReply.
 * fromReply() and toString() both walk tables of member pointers, so a new field needs a row in
 * the tables as well as a member.
 */
#include "platform/app_info.h"

#include <QCoroTask>
#include <array>

#include "platform/channel_call.h"
#include "platform/platform_messenger.h"
#include "platform/shared_reply.h"

namespace platform {

namespace {

using Field = std::optional<std::string> AppInfo::*;

// Pairs a key with a pointer to member, so one loop can read or write a different field of AppInfo
// on each turn.
struct NamedField {
  const char* key;  // the reply key and the name in toString()
  Field field;
};

// Every field with its reply key, in declaration order.
constexpr std::array<NamedField, 12> kReplyFields = {{
    {"appName", &AppInfo::appName},
    {"packageName", &AppInfo::packageName},
    {"version", &AppInfo::version},
    {"buildNumber", &AppInfo::buildNumber},
    {"oemID", &AppInfo::oemID},
    {"oemName", &AppInfo::oemName},
    {"pushMask", &AppInfo::pushMask},
    {"isHuawei", &AppInfo::isHuawei},
    {"vlog", &AppInfo::vlog},
    {"isDebug", &AppInfo::isDebug},
    {"isGoogle", &AppInfo::isGoogle},
    {"captchaID", &AppInfo::captchaID},
}};

// The lines of toString() after the first two (isGoogle is not printed).
constexpr std::array<NamedField, 9> kPrintedFields = {{
    {"version", &AppInfo::version},
    {"buildNumber", &AppInfo::buildNumber},
    {"oemID", &AppInfo::oemID},
    {"oemName", &AppInfo::oemName},
    {"isHuawei", &AppInfo::isHuawei},
    {"vlog", &AppInfo::vlog},
    {"isDebug", &AppInfo::isDebug},
    {"pushMask", &AppInfo::pushMask},
    {"captchaID", &AppInfo::captchaID},
}};

// A field that holds the text "null" prints the same as a missing one.
std::string orNull(const std::optional<std::string>& value) { return value ? *value : "null"; }

struct ProcessBinding {
  std::unique_ptr<AppInfoBinding> binding;
  unsigned generation = 0;
};

}  // namespace

std::string AppInfo::toString() const {
  // Only this first line has a space before its line break; the lines added by the loop start with
  // the break instead.
  std::string text = "appName:" + orNull(appName) + " \r\npackageName:" + orNull(packageName);
  for (const NamedField& line : kPrintedFields)
    text += std::string("\r\n") + line.key + ":" + orNull(this->*line.field);
  return text + "\r\n";
}

core::Result<AppInfo> AppInfo::fromReply(const engine::EncodableValue& reply) {
  const auto* map = reply.GetIf<engine::EncodableMap>();
  if (!map) return core::Result<AppInfo>::failure("type_error", "the app information is not a map");
  AppInfo info;
  for (const NamedField& entry : kReplyFields) {
    const engine::EncodableValue* value = engine::FindKey(*map, entry.key);
    // A missing key and a null value both leave the field as none.
    if (!value || value->IsNull()) continue;
    const auto* text = value->GetIf<std::string>();
    // One value of another type fails the whole reply, so no half-filled AppInfo gets out.
    if (!text) return core::Result<AppInfo>::failure("type_error", std::string("\"") + entry.key + "\" is not a text");
    info.*entry.field = *text;
  }
  return core::Result<AppInfo>::success(std::move(info));
}

QCoro::Task<core::Result<AppInfo>> AppInfo::getAppInfo() {
  static ProcessBinding process;
  // The generation is compared, not the pointer, so a new messenger that happens to reuse the old
  // address is still noticed.
  if (!process.binding || process.generation != platformMessengerGeneration()) {
    // This failure is not kept: the next call looks for a messenger again. A failure from the
    // channel, by contrast, stays in the binding's reply.
    if (!platformMessenger()) co_return core::Result<AppInfo>::failure("no_messenger", "the app messenger is not set");
    // Replacing the binding drops the old shared answer, but callers still waiting on it hold
    // their own reference.
    process.binding = std::make_unique<AppInfoBinding>(platformMessenger());
    process.generation = platformMessengerGeneration();
  }
  co_return co_await process.binding->getAppInfo();
}

AppInfoBinding::AppInfoBinding(engine::BinaryMessenger* messenger) : messenger_(messenger) {}
AppInfoBinding::~AppInfoBinding() = default;

QCoro::Task<core::Result<AppInfo>> AppInfoBinding::getAppInfo() {
  // Kept by value: the binding may go while the answer is on its way.
  std::shared_ptr<SharedReply<core::Result<AppInfo>>> reply = reply_;
  if (!reply) {
    // The slot is stored before the request goes out, so a call made while the answer is pending
    // joins it instead of sending another.
    reply = reply_ = std::make_shared<SharedReply<core::Result<AppInfo>>>();
    // The lambda captures nothing and gets its values as parameters, which are copied into the
    // coroutine's frame. Captures would die with the temporary lambda while the request is still
    // running.
    [](engine::BinaryMessenger* messenger, std::shared_ptr<SharedReply<core::Result<AppInfo>>> slot) -> QCoro::Task<> {
      const ChannelReply answer = co_await invokeChannel(messenger, kAppInfoChannel, kGetAppInfoMethod, nullptr);
      slot->set(answer.ok() ? AppInfo::fromReply(answer.value)
                            : core::Result<AppInfo>::failure(answer.code, answer.message));
    }(messenger_, reply);
  }
  co_return co_await SharedReply<core::Result<AppInfo>>::wait(reply);
}

}  // namespace platform
