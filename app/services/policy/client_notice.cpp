/*
 * Reads a server answer into a code, a message and at most one notice for the user.
 * ClientPolicyResponse::fromResponseData() looks for a notice object and passes it to
 * ClientServerNotice::fromMap(); without one, a known policy code gets a built-in notice from
 * fallback(). Missing or wrongly typed fields take defaults, and some defaults depend on fields
 * read earlier, so the order of reading matters. The helpers in client_notice do the tolerant JSON
 * reading.
 */
#include "services/policy/client_notice.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>

#include "translations/tr.h"

namespace services {

namespace client_notice {

using NoticeJson = nlohmann::ordered_json;

// Ties an action to its text in the JSON and to the button text used when the notice brings none.
struct ActionRow {
  ClientNoticeActionType type;
  const char* wire;
  const char* defaultButton;
};

// Button texts are stored untranslated and translated at each lookup. The `none` row must stay
// first, as defaultPrimaryButtonText() falls back to index 0.
constexpr std::array<ActionRow, 6> kNoticeActions{{
    {ClientNoticeActionType::none, "", shell::trNoop("确定")},
    {ClientNoticeActionType::openUrl, "open_url", shell::trNoop("立即更新")},
    {ClientNoticeActionType::openStore, "open_store", shell::trNoop("立即更新")},
    {ClientNoticeActionType::retry, "retry", shell::trNoop("重试")},
    {ClientNoticeActionType::logout, "logout", shell::trNoop("重新登录")},
    {ClientNoticeActionType::exitApp, "exit_app", shell::trNoop("退出应用")},
}};

// Codes that produce a notice even when the answer holds no notice object; the comparison is
// exact, including case.
constexpr std::array<const char*, 5> kPolicyCodes{"CLIENT_VERSION_UNSUPPORTED", "CLIENT_VERSION_DEPRECATED",
                                                  "SERVER_MAINTENANCE", "SERVER_NOTICE", "LOGIN_REJECTED_BY_POLICY"};

std::string translated(const char* key) { return shell::trKey(key).toStdString(); }

// A value by its text form: a text as it is, other values as JSON; none when absent
// or null.
std::optional<std::string> textOf(const NoticeJson& map, const char* key) {
  if (!map.is_object()) return std::nullopt;
  const auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  // A number 42 becomes "42". The replace handler matters because dump() otherwise throws on text
  // that is not valid UTF-8.
  return found->dump(-1, ' ', false, NoticeJson::error_handler_t::replace);
}

// A value of another type counts as absent. The pointer refers into `map` and is valid only while
// that JSON lives unchanged.
const NoticeJson* objectAt(const NoticeJson& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto found = map.find(key);
  return found != map.end() && found->is_object() ? &*found : nullptr;
}

std::string trimmedNoticeText(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // For " ab " the first kept index is 1 and the last is 2, so 2 characters are taken. The last
  // search cannot fail once the first has found something.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A boolean, or "true"/"false" in any case; else the default.
bool readBool(const NoticeJson& map, const char* key, bool fallback) {
  if (!map.is_object()) return fallback;
  const auto found = map.find(key);
  if (found == map.end()) return fallback;
  // Numbers and null end at the default, so 1 does not mean true; text is not trimmed, so " true"
  // does not either.
  if (found->is_boolean()) return found->get<bool>();
  if (found->is_string()) {
    const std::string text = lower(found->get<std::string>());
    if (text == "true") return true;
    if (text == "false") return false;
  }
  return fallback;
}

}  // namespace client_notice

using namespace client_notice;

std::string limitText(const std::string& text, size_t limit) {
  // Trimmed before counting, so blanks at the ends do not use up the limit.
  const QString trimmedText = QString::fromStdString(text).trimmed();
  // By code points: a pair of surrogates is one character.
  const auto codePoints = trimmedText.toUcs4();
  if (static_cast<size_t>(codePoints.size()) <= limit) return trimmedText.toStdString();
  // toUcs4() holds the code points as uint; the char32_t form reads the same 32-bit values.
  static_assert(sizeof(char32_t) == sizeof(decltype(codePoints)::value_type));
  // With a limit of 2, an emoji followed by "ab" keeps the emoji and "a"; cutting by UTF-16 units
  // would have kept the emoji alone.
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), static_cast<qsizetype>(limit))
      .toStdString();
}

ClientNoticeActionType clientNoticeActionTypeFromText(const std::optional<std::string>& text) {
  if (!text) return ClientNoticeActionType::none;
  // Matching is exact, so "OPEN_URL" gives `none`, as does the "none" that fromMap() passes for a
  // missing type.
  for (const auto& row : kNoticeActions)
    if (row.type != ClientNoticeActionType::none && *text == row.wire) return row.type;
  return ClientNoticeActionType::none;
}

std::string defaultPrimaryButtonText(ClientNoticeActionType type) {
  for (const auto& row : kNoticeActions)
    if (row.type == type) return translated(row.defaultButton);
  return translated(kNoticeActions[0].defaultButton);
}

ClientNoticeAction ClientNoticeAction::fromMap(const NoticeJson* map) {
  if (!map) return {};
  return ClientNoticeAction{clientNoticeActionTypeFromText(textOf(*map, "type").value_or("none")),
                            textOf(*map, "url").value_or(""), textOf(*map, "storeId").value_or("")};
}

// fromResponseData() does not apply this test, so its caller has to. A missing title gets a
// default text, so a notice read from JSON fails only if its title was given blank and its content
// is blank too.
bool ClientServerNotice::isValid() const { return !trimmedNoticeText(title).empty() || !trimmedNoticeText(content).empty(); }

// Without an id, title and content count as already shortened, so two long notices that differ
// only beyond the limits share a key.
std::string ClientServerNotice::key() const { return noticeId.empty() ? type + ":" + title + ":" + content : noticeId; }

ClientServerNotice ClientServerNotice::fromMap(const NoticeJson& map, const std::string& fallbackContent) {
  ClientServerNotice notice;
  notice.type = textOf(map, "type").value_or("server_message");
  const bool forceUpdate = notice.type == "force_update";
  // The default level follows the type: {"type":"force_update"} alone becomes blocking, cannot be
  // dismissed, gets the exit action with its button text, and has no second button.
  const std::string level = textOf(map, "level").value_or(forceUpdate ? "blocking" : "info");
  // An explicit "dismissible" wins over level and type. Without it, a forced update stays closed
  // to dismissal even at level "info", and a blocking level has the same effect on any type.
  notice.dismissible = readBool(map, "dismissible", level == "blocking" ? false : !forceUpdate);
  notice.action = ClientNoticeAction::fromMap(objectAt(map, "action"));
  // A notice that cannot be closed always ends in an action.
  if (!notice.dismissible && notice.action.type == ClientNoticeActionType::none)
    notice.action = ClientNoticeAction{ClientNoticeActionType::exitApp, "", ""};
  notice.noticeId = textOf(map, "noticeId").value_or("");
  notice.title = limitText(textOf(map, "title").value_or(translated("应用提示")), kTitleLimit);
  notice.content = limitText(textOf(map, "content").value_or(fallbackContent), kContentLimit);
  // Read after the action is settled, so the default text fits a substituted exit action. Only a
  // missing or null field takes the default; an empty text is kept.
  notice.primaryButtonText =
      limitText(textOf(map, "primaryButtonText").value_or(defaultPrimaryButtonText(notice.action.type)), kButtonLimit);
  notice.secondaryButtonText = limitText(
      textOf(map, "secondaryButtonText").value_or(notice.dismissible ? translated("取消") : std::string()), kButtonLimit);
  return notice;
}

ClientServerNotice ClientServerNotice::fallback(const std::string& code, const std::string& message, int statusCode) {
  // These two codes leave the user only the way out of the app; the other policy codes give a
  // notice that can be closed.
  const bool blocking = code == "CLIENT_VERSION_UNSUPPORTED" || code == "SERVER_MAINTENANCE";
  ClientServerNotice notice;
  // SERVER_MAINTENANCE with status 503 gives "fallback-SERVER_MAINTENANCE-503". As key() returns
  // this id, repeats of the same code and status count as one notice even if the message differs.
  notice.noticeId = "fallback-" + code + "-" + std::to_string(statusCode);
  notice.type = code == "CLIENT_VERSION_UNSUPPORTED" ? "force_update" : "server_message";
  notice.title = translated("应用提示");
  notice.content = message.empty() ? translated(shell::trNoop("当前请求被服务器策略限制")) : message;
  notice.primaryButtonText = translated(blocking ? "退出应用" : "确定");
  notice.secondaryButtonText.clear();
  notice.dismissible = !blocking;
  notice.action = ClientNoticeAction{blocking ? ClientNoticeActionType::exitApp : ClientNoticeActionType::none, "", ""};
  return notice;
}

ClientPolicyResponse ClientPolicyResponse::fromResponseData(const NoticeJson& body, int statusCode) {
  ClientPolicyResponse response;
  if (!body.is_object()) return response;
  // The second spelling is tried only when the first is missing or null; an empty "code" hides
  // "Code". A numeric code is compared in its text form.
  response.code = textOf(body, "code").value_or(textOf(body, "Code").value_or(""));
  response.message = textOf(body, "message").value_or(textOf(body, "msg").value_or(""));
  // The first object found wins. A "serverNotice" that is a text or null does not stop the search,
  // which goes on to "notice" and then to "data".
  const NoticeJson* notice = objectAt(body, "serverNotice");
  if (!notice) notice = objectAt(body, "notice");
  if (!notice) {
    if (const NoticeJson* data = objectAt(body, "data")) notice = objectAt(*data, "serverNotice");
  }
  // A notice object takes precedence over the code, and the answer's message becomes its content
  // when it has none of its own.
  if (notice) {
    response.notice = ClientServerNotice::fromMap(*notice, response.message);
  } else if (std::find(kPolicyCodes.begin(), kPolicyCodes.end(), response.code) != kPolicyCodes.end()) {
    response.notice = ClientServerNotice::fallback(response.code, response.message, statusCode);
  }
  return response;
}

}  // namespace services
