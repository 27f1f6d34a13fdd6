// Strict reads of required members of a JSON object for the model's record readers:
// a missing member or one of another type fails with a reason naming the key.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace model {

class JsonReader {
 public:
  JsonReader(const nlohmann::json& object, std::string* error) : object_(object), error_(error) {}

  bool text(std::string_view key, std::string& out) {
    const auto* value = find(key);
    if (!value || !value->is_string()) return fail(key, "a text");
    out = value->get<std::string>();
    return true;
  }
  bool integer(std::string_view key, int64_t& out) {
    const auto* value = find(key);
    if (!value || !value->is_number_integer()) return fail(key, "an integer");
    out = value->get<int64_t>();
    return true;
  }

 private:
  const nlohmann::json* find(std::string_view key) const {
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }
  bool fail(std::string_view key, std::string_view expected) {
    if (error_) *error_ = "\"" + std::string(key) + "\" is not " + std::string(expected);
    return false;
  }

  const nlohmann::json& object_;
  std::string* error_;
};

}  // namespace model
