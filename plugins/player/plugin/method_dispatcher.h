// Dispatch of "app_player_desktop" calls: one handler per method name, found by
// the whole name. Every handler replies exactly once.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/encodable_value.h"
#include "plugin/desk_player_plugin.h"

namespace player {

using MethodHandler = void (*)(DeskPlayerPlugin& plugin, const engine::EncodableValue& arguments, ReplyPtr reply);

struct MethodEntry {
  std::string_view name;
  MethodHandler handler;
};

// The method groups, each in its own file.
std::span<const MethodEntry> SceneMethods();
std::span<const MethodEntry> PageShareMethods();
std::span<const MethodEntry> DeviceMethods();
std::span<const MethodEntry> FileMethods();

// Unknown names (the empty one included) get the not-implemented reply.
void DispatchMethod(DeskPlayerPlugin& plugin, const std::string& name, const engine::EncodableValue& arguments,
                    ReplyPtr reply);
// Every method name, for tests and logs.
std::vector<std::string_view> MethodNames();

}  // namespace player
