// The records of the AI-agent service: one business answer (JoyAiResult, generic
// over its data), an agent role offered to a product (JoyAiAgentRole) and the role
// bound to a bot (JoyAiBotBindRole). Pure readers (no Qt, no logging).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "cloud_api/app_joyinside/joy_ai_reading.h"

namespace cloud_api::joy {

// The success rule: a "state" other than "SUCCESS" (trimmed, any case) fails; then no
// code or a blank one succeeds, and so do exactly "0000", "0" and "ok".
bool isSuccessAnswer(const std::optional<std::string>& state, const std::optional<std::string>& code);

template <typename T = Json>
struct JoyAiResult {
  std::optional<std::string> state;
  std::optional<std::string> code;
  std::optional<std::string> msg;
  T data{};
  Json rawJson = Json::object();  // the whole answer object

  bool isSuccess() const { return isSuccessAnswer(state, code); }

  // A list's or map's element count, a text's character count, else 0.
  size_t length() const {
    if constexpr (std::is_same_v<T, Json>) {
      if (data.is_array() || data.is_object()) return data.size();
      if (data.is_string()) {
        size_t characters = 0;
        for (const unsigned char c : data.template get_ref<const std::string&>())
          if ((c & 0xC0) != 0x80) ++characters;
        return characters;
      }
      return 0;
    } else if constexpr (requires { data.size(); }) {
      return data.size();
    } else {
      return 0;
    }
  }
  bool isEmpty() const { return length() == 0; }
  bool isNotEmpty() const { return length() != 0; }

  // Entries of a map `data`.
  std::optional<std::string> type() const
    requires std::is_same_v<T, Json>
  {
    return textOf(data, {"type"});
  }
  std::optional<std::string> name() const
    requires std::is_same_v<T, Json>
  {
    return textOf(data, {"name"});
  }
  std::optional<Json> operator[](const std::string& key) const
    requires std::is_same_v<T, Json>
  {
    const Json* value = memberOf(data, key);
    return value ? std::optional<Json>(*value) : std::nullopt;
  }

  // The same answer with other data.
  template <typename U>
  JoyAiResult<U> withData(U other) const {
    return JoyAiResult<U>{state, code, msg, std::move(other), rawJson};
  }
};

// An answer body read as a result: an object by its "state", "code", "msg" (else
// "message") and "data"; anything else as a success ("SUCCESS", "0000") whose data is
// the body, with rawJson {"data": body}.
JoyAiResult<Json> resultFromResponse(const Json& body);
// "JoyAiResult(state: …, code: …, msg: …, data: …)", absent values as null.
std::string resultText(const JoyAiResult<Json>& result);

struct JoyAiAgentRole {
  std::optional<std::string> id;
  std::optional<std::string> appId;
  std::optional<std::string> roleId;    // "roleId", else "roleCode", else "code"
  std::optional<std::string> roleName;  // "roleName", else "name", else "title"
  std::optional<std::string> roleDesc;  // "roleDesc", else "description", else "remark"
  std::optional<std::string> botId;
  std::optional<std::string> vendorId;
  std::optional<int64_t> status;
  Json rawJson = Json::object();  // every entry of the object

  static JoyAiAgentRole fromJson(const Json& object);
};

struct JoyAiBotBindRole {
  std::optional<int64_t> id;
  std::optional<std::string> vendorId;
  std::optional<std::string> userId;
  std::optional<std::string> roleId;  // "roleId", else "roleCode"
  std::optional<std::string> roleName;
  std::optional<std::string> prologue;
  std::optional<std::string> timbreId;
  std::optional<std::string> lang;
  std::optional<std::string> enableInternetSearch;
  std::optional<std::string> enableLongTermMemory;
  std::optional<std::string> prompt;
  std::optional<int64_t> yn;
  std::optional<JoyAiDateTime> createTime;
  std::optional<JoyAiDateTime> modifyTime;
  std::optional<std::string> roleType;
  Json rawJson = Json::object();

  static JoyAiBotBindRole fromJson(const Json& object);
};

// The roles of a role-list answer: `data` when it is a list, else the first list of
// its "data", "records", "rows", "items" and "list"; elements that are not objects
// are skipped.
std::vector<JoyAiAgentRole> rolesOf(const Json& data);
// The bound role of an answer: present when the answer is a success whose data is an
// object.
std::optional<JoyAiBotBindRole> boundRoleOf(const JoyAiResult<Json>& answer);

}  // namespace cloud_api::joy
