#include "live_extension/service/window_commands.h"

#include "core/coro.h"
#include "core/json_util.h"

namespace live_extension {

QCoro::Task<Json> WindowCommands::handle(ExtensionWindowPtr window, std::string command, Json arguments) {
  const auto alive = needs_.alive;
  if (window->context->closing && command != "status") co_return Json{{"success", false}, {"error", "window is closing"}};
  if (command == "status") co_return Json{{"success", true}, {"snapshot", needs_.stateSync.buildSnapshot(*window)}};
  if (command == "layout" || command == "page") {
    std::optional<int64_t> layout;
    std::optional<int64_t> page;
    if (command == "layout") {
      const Json* value = core::json::member(arguments, "layoutType");
      layout = value ? core::json::exactInt(*value) : std::nullopt;
      const Json* pageValue = core::json::member(arguments, "page");
      page = pageValue ? core::json::exactInt(*pageValue) : std::optional<int64_t>(0);
    } else {
      layout = window->context->layoutType;
      const Json* pageValue = core::json::member(arguments, "page");
      page = pageValue ? core::json::exactInt(*pageValue) : std::nullopt;
    }
    if (!layout || !page || *layout < INT32_MIN || *layout > INT32_MAX || *page < INT32_MIN || *page > INT32_MAX)
      co_return Json{{"success", false}, {"error", "invalid scene arguments"}};
    auto replacing = needs_.scenes.replaceRangeScene(window, int(*layout), int(*page));
    const int64_t texture = co_await replacing;
    if (!*alive) co_return Json{{"success", false}, {"error", "window is closing"}};
    co_return Json{{"success", texture > 0},
                   {"sceneTextureId", texture > 0 ? texture : -1},
                   {"pipeName", needs_.pipeName},
                   {"snapshot", needs_.stateSync.buildSnapshot(*window)}};
  }
  if (command == "openSubWindow") {
    auto opening = needs_.scenes.openContextSubWindow(window);
    const bool opened = co_await opening;
    if (!*alive) co_return Json{{"success", false}, {"error", "window is closing"}};
    co_return Json{{"success", opened}, {"snapshot", needs_.stateSync.buildSnapshot(*window)}};
  }
  if (command == "close") {
    needs_.windows.suppressAutomaticReconnect(*window);
    core::launch(needs_.closing.closeContext(window), "live extension window close");
    co_return Json{{"success", true}, {"closeWindow", true}};
  }
  if (command == "action") {
    const Json* nameValue = core::json::member(arguments, "action");
    std::string action = nameValue && nameValue->is_string() ? nameValue->get<std::string>() : std::string();
    const Json* dataValue = core::json::member(arguments, "data");
    Json data = dataValue && dataValue->is_object() ? *dataValue : Json::object();
    // Held here so a later configureMain cannot pull the handler from under the await.
    const auto handler = needs_.mainHandlers.executeAction;
    if (action.empty() || !handler) co_return Json{{"success", false}, {"error", "action handler unavailable"}};
    auto running = handler(*window->context, std::move(action), std::move(data));
    Json reply = co_await running;
    if (!*alive) co_return Json{{"success", false}, {"error", "window is closing"}};
    if (!reply.is_object()) reply = Json{{"success", false}};
    reply["snapshot"] = needs_.stateSync.buildSnapshot(*window);
    co_return reply;
  }
  co_return Json{{"success", false}, {"error", "unsupported command: " + command}};
}

}  // namespace live_extension
