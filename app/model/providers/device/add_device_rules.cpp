/*
 * Maps the inputs of an add to fixed answers with functions that keep no state, so the same input
 * gives the same scene code, result or name.
 */
#include "model/providers/device/add_device_rules.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace model::add_device {

namespace add_device_rules_impl {

constexpr int kSceneManual = 1;
constexpr int kSceneWire = 2;

bool blank(const std::string& text) {
  // An empty text counts as blank, since all_of holds for an empty range. The unsigned char
  // parameter matters: isspace is undefined for negative values, which UTF-8 bytes can be as plain
  // char.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace add_device_rules_impl

using namespace add_device_rules_impl;

int sceneCode(AddDeviceScene scene) { return scene == AddDeviceScene::wire ? kSceneWire : kSceneManual; }

AddDeviceState stateOfFailure(int64_t status) {
  switch (status) {
    case 401:
    case 601:
      return AddDeviceState::loginInfoError;
    case 403:
      return AddDeviceState::deviceExists;
    case 404:
      return AddDeviceState::noAction;
    case 550:
      return AddDeviceState::hasUserError;
    default:
      return AddDeviceState::networkError;
  }
}

std::string holderName(const nlohmann::json& summary, const std::string& userIdText) {
  if (!summary.is_object()) return userIdText;
  const auto realname = summary.find("realname");
  // A realname of only spaces falls through to "name", which is taken as it is, even when empty.
  if (realname != summary.end() && realname->is_string() && !blank(realname->get<std::string>()))
    return realname->get<std::string>();
  const auto name = summary.find("name");
  if (name != summary.end() && name->is_string()) return name->get<std::string>();
  return userIdText;
}

}  // namespace model::add_device
