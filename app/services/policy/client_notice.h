// The server notices the system's servers send in any answer: what a notice says, how
// the user may close it and what its button does, read from an answer body (any JSON;
// only an object can carry one). Reading never fails: anything else gives no notice.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace services {

// The order carries meaning: the types above `openStore` close the dialog first.
enum class ClientNoticeActionType { none, openUrl, openStore, retry, logout, exitApp };

// "open_url", "open_store", "retry", "logout", "exit_app"; anything else, and none, is
// `none`.
ClientNoticeActionType clientNoticeActionTypeFromText(const std::optional<std::string>& text);
// The primary button's text when the notice gives none (translated).
std::string defaultPrimaryButtonText(ClientNoticeActionType type);

struct ClientNoticeAction {
  ClientNoticeActionType type = ClientNoticeActionType::none;
  std::string url;
  std::string storeId;

  // From the notice's "action" object (none: the defaults).
  static ClientNoticeAction fromMap(const nlohmann::ordered_json* map);
  bool operator==(const ClientNoticeAction&) const = default;
};

struct ClientServerNotice {
  static constexpr size_t kTitleLimit = 60;
  static constexpr size_t kContentLimit = 600;
  static constexpr size_t kButtonLimit = 20;

  std::string noticeId;
  std::string type = "server_message";
  std::string title;
  std::string content;
  std::string primaryButtonText;
  std::string secondaryButtonText;
  bool dismissible = true;
  ClientNoticeAction action;

  // Something to show: a title or a content that is not blank.
  bool isValid() const;
  // The key a notice is shown once under: its id, else type, title and content.
  std::string key() const;

  static ClientServerNotice fromMap(const nlohmann::ordered_json& map, const std::string& fallbackContent);
  static ClientServerNotice fallback(const std::string& code, const std::string& message, int statusCode);
  bool operator==(const ClientServerNotice&) const = default;
};

struct ClientPolicyResponse {
  std::string code;
  std::string message;
  std::optional<ClientServerNotice> notice;

  // The notice of an answer: the object at "serverNotice", "notice" or "data" →
  // "serverNotice", else one made from a policy code.
  static ClientPolicyResponse fromResponseData(const nlohmann::ordered_json& body, int statusCode);
};

// Trims and keeps the first `limit` characters (code points, not bytes).
std::string limitText(const std::string& text, size_t limit);

}  // namespace services
