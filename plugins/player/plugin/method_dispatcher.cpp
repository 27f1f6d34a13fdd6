/*
 * Finds the handler for a method name in one table merged from the four method groups, and hands
 * the reply over to it. The table is built on first use and shared by dispatching and listing.
 */
#include "plugin/method_dispatcher.h"

#include <unordered_map>

namespace player {

namespace {

const std::unordered_map<std::string_view, MethodHandler>& Handlers() {
  // The map is never destroyed, so it stays usable while other statics are torn down. Its keys are
  // views, so the groups' name texts must live as long.
  static const auto* handlers = [] {
    auto* map = new std::unordered_map<std::string_view, MethodHandler>();
    for (const auto group : {SceneMethods(), PageShareMethods(), DeviceMethods(), FileMethods()}) {
      // emplace keeps the first entry of a repeated name, so an earlier group wins.
      for (const MethodEntry& entry : group) map->emplace(entry.name, entry.handler);
    }
    return map;
  }();
  return *handlers;
}

}  // namespace

void DispatchMethod(DeskPlayerPlugin& plugin, const std::string& name, const engine::EncodableValue& arguments,
                    ReplyPtr reply) {
  const auto& handlers = Handlers();
  const auto it = handlers.find(name);
  // The empty name is refused even if a table row carries it.
  if (name.empty() || it == handlers.end()) {
    reply->NotImplemented();
    return;
  }
  it->second(plugin, arguments, std::move(reply));
}

std::vector<std::string_view> MethodNames() {
  std::vector<std::string_view> names;
  for (const auto& entry : Handlers()) names.push_back(entry.first);
  return names;
}

}  // namespace player
