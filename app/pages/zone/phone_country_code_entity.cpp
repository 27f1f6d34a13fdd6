/*
 * Turns region-list JSON into PhoneCountryCodeEntity and back. fromText() is the gate for raw
 * text: it checks size and nesting, parses, then hands the object to fromJson(), which reads a
 * value of the wrong type as none instead of failing. toJson() writes the keys in a fixed order,
 * with null for a missing code, message or entry field.
 */
#include "pages/zone/phone_country_code_entity.h"

namespace pages {

namespace {

using Json = nlohmann::json;

std::optional<QString> textOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

std::optional<int64_t> integerOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<int64_t>();
}

// The values are matched by position, so their order must follow the members of
// PhoneCountryCodeDataListdata.
shell::PhoneCountryCodeDataListdata entryOf(const Json& object) {
  return {textOf(object, "code"),      textOf(object, "name"),      integerOf(object, "id"),
          textOf(object, "groupCode"), textOf(object, "city_code"), textOf(object, "phonecode")};
}

// Depth of nested arrays and objects, without recursion on the outsider's nesting.
bool depthWithin(std::string_view text, int limit) {
  // An entry of the region list sits at depth 5 (envelope, data, group, listData, entry), within
  // the 8 that fromText() allows. Mismatched closing brackets are left for the parser to reject.
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    // Brackets inside a string do not nest. In "a\"[" the backslash marks the next quote as
    // escaped, so the string goes on and the [ is not counted.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

template <typename J>
nlohmann::ordered_json optionalText(const std::optional<QString>& value) {
  return value ? J(value->toStdString()) : J();
}

}  // namespace

PhoneCountryCodeEntity PhoneCountryCodeEntity::fromJson(const Json& json) {
  PhoneCountryCodeEntity entity;
  if (!json.is_object()) return entity;
  entity.code = integerOf(json, "code");
  if (const auto message = textOf(json, "message")) entity.message = message->toStdString();
  const auto data = json.find("data");
  if (data == json.end() || !data->is_array()) return entity;
  // From here data is present even when the array is empty, which toJson() keeps apart from none.
  entity.data.emplace();
  for (const Json& group : *data) {
    if (!group.is_object()) continue;
    shell::PhoneCountryCodeData read;
    // The group's name is not optional, so a missing one comes back from toJson() as text, not as
    // null.
    read.name = textOf(group, "name").value_or(QString());
    const auto list = group.find("listData");
    if (list != group.end() && list->is_array())
      for (const Json& entry : *list)
        if (entry.is_object()) read.listData.push_back(entryOf(entry));
    entity.data->push_back(std::move(read));
  }
  return entity;
}

nlohmann::ordered_json PhoneCountryCodeEntity::toJson() const {
  using Ordered = nlohmann::ordered_json;
  Ordered json = Ordered::object();
  json["code"] = code ? Ordered(*code) : Ordered();
  // Unlike code and message, a missing data leaves its key out instead of writing null.
  if (data) {
    Ordered groups = Ordered::array();
    for (const auto& group : *data) {
      Ordered entries = Ordered::array();
      for (const auto& entry : group.listData)
        entries.push_back(Ordered{{"code", optionalText<Ordered>(entry.code)},
                                  {"name", optionalText<Ordered>(entry.name)},
                                  {"id", entry.id ? Ordered(*entry.id) : Ordered()},
                                  {"groupCode", optionalText<Ordered>(entry.groupCode)},
                                  {"city_code", optionalText<Ordered>(entry.city_code)},
                                  {"phonecode", optionalText<Ordered>(entry.phonecode)}});
      groups.push_back(Ordered{{"listData", entries}, {"name", group.name.toStdString()}});
    }
    json["data"] = groups;
  }
  json["message"] = message ? Ordered(*message) : Ordered();
  return json;
}

std::optional<PhoneCountryCodeEntity> PhoneCountryCodeEntity::fromText(std::string_view text) {
  // The size is tested first, so an oversized text is not even scanned; exactly 1048576 bytes
  // still pass.
  if (text.size() > kMaxTextBytes || !depthWithin(text, kMaxDepth)) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the next line turns into
  // none.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return fromJson(json);
}

}  // namespace pages
