// The shared key stores of trans_cmd_string.cgi cmds (see addTransCmdStoreKeys).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "trans_cmd_registry.h"

namespace camsim {
namespace {

// Keys stay in the order they were added, and the read handler reports them in that order.
struct KeyStore {
  std::vector<StoreKey> keys;
};

// Keyed by cmd + "/" + read command.
std::map<std::string, KeyStore>& keyStores() {
  // Built on the first call, so registrations made during static initialisation find it ready
  // whichever file is initialised first.
  static std::map<std::string, KeyStore> stores;
  return stores;
}

// The device's own value of the key, else none.
std::optional<std::string> heldValue(const Device& device, const StoreKey& key) {
  // Parameter values are searched first, so they win over a status value of the same name.
  for (const auto& [name, value] : device.paramValues())
    if (name == key.name) return value;
  for (const auto& [name, value] : device.statusValues())
    if (name == key.name) return value;
  return std::nullopt;
}

// A firmware that leaves keys out of its reads: families."trans_cmd_string.cgi"
// .withoutKeys, a list of key names.
bool leftOut(const nlohmann::ordered_json& settings, const std::string& name) {
  if (!settings.is_object() || !settings.contains("withoutKeys") || !settings.at("withoutKeys").is_array()) return false;
  for (const auto& key : settings.at("withoutKeys"))
    if (key.is_string() && key.get<std::string>() == name) return true;
  return false;
}

// One leading minus and then digits only: "-5" and "007" pass, while "", "-", "+5" and "1.5" do
// not.
bool isWholeNumber(const std::string& text) {
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

}  // namespace

void addTransCmdStoreKeys(const std::string& cmd, const std::string& readCommand, const std::string& writeCommand,
                          const std::vector<StoreKey>& keys) {
  const std::string storeName = cmd + "/" + readCommand;
  auto& store = keyStores()[storeName];
  store.keys.insert(store.keys.end(), keys.begin(), keys.end());
  // The handlers capture the store's name, not its keys, so keys added by later calls are served
  // too. Each call registers the handler again, which just replaces an equivalent one.
  registerTransCmd(cmd, readCommand, [storeName](FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
    for (const auto& key : keyStores()[storeName].keys) {
      const std::optional<std::string> held = heldValue(ctx.device, key);
      if ((held || !key.onlyWhenHeld) && !leftOut(ctx.settings, key.name))
        answer.values.emplace_back(key.name, held.value_or(key.defaultValue));
    }
  });
  registerTransCmd(cmd, writeCommand, [storeName](FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
    const auto& keys = keyStores()[storeName].keys;
    // All values are checked before any is stored. With numeric keys a and b, a request of a=5 and
    // b=x answers "-1" and leaves a unchanged as well.
    for (const auto& key : keys)
      if (request.has(key.name) && key.numeric && !isWholeNumber(request.param(key.name))) {
        answer.result = "-1";
        return;
      }
    for (const auto& key : keys)
      if (request.has(key.name)) ctx.device.setValue(key.name, request.param(key.name));
  });
}

}  // namespace camsim
