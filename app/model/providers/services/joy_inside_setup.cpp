/*
 * Brings a device to the point where its agent role is set on the model, asking the service only
 * for what is not stored yet. A run goes through app id, client credentials, bot id, stored role,
 * user binding and bound role in that order, and it ends at the first failure or as soon as a role
 * is set. The bot id and a newly bound role go into the device store, so a later run continues
 * behind the steps already done.
 */
#include "model/providers/services/joy_inside_setup.h"

#include "cloud_api/app_joyinside/joy_ai.h"
#include "cloud_api/app_joyinside/joy_ai_reading.h"
#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/cloud_settings.h"
#include "model/providers/services/config_json.h"
#include "model/view_model/device_model.h"
#include "platform/app_info.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"

namespace model::services {

namespace joy_inside_setup {

using cloud_api::joy::JoyAiAgentRole;
using cloud_api::joy::JoyAiException;
using Done = core::Result<>;

Done failed(const JoyAiException& error) { return Done::failure(error.code, error.message()); }

// A service answer: a transport or client failure, or an answer that is not a success.
template <typename Reply>
std::optional<Done> refusal(const Reply& reply, const char* what) {
  if (!reply.ok()) return failed(reply.error());
  // The service can answer and still refuse; code and msg are optional, so a missing one just
  // leaves a gap in the message.
  if (!reply.value().isSuccess())
    return Done::failure(JoyAiException::kRequestFailed,
                         std::string(what) + " refused: " + reply.value().code.value_or("") + " " +
                             reply.value().msg.value_or(""));
  return std::nullopt;
}

// Takes raw JSON so that a stored role and a queried one go through the same conversion.
void show(DeviceModel& model, const config_json::Json& role) {
  model.joyInsideAgent.set(std::make_shared<JoyAiAgentRole>(JoyAiAgentRole::fromJson(role)));
}

}  // namespace joy_inside_setup

cloud_api::joy::JoyAiConfig JoyInsideSetup::clientConfig(const cloud_api::CloudSettings& settings, bool debug) {
  cloud_api::joy::JoyAiConfig config = cloud_api::joy::JoyAiConfig::fromSettings(settings, debug);
  config.logErrors = true;
  config.connectTimeout = config.receiveTimeout = std::chrono::milliseconds(1500);
  return config;
}

QCoro::Task<core::Result<>> JoyInsideSetup::run(ModelPtr model) {
  using namespace joy_inside_setup;
  // No model, or a role already set, counts as success: there is nothing left to do.
  if (!model || model->joyInsideAgent.value()) co_return Done::success();
  stores::DeviceManager& store = stores::DeviceManager::getInstance();
  const std::string appId = cloud_api::joy::trimmed(store.value(model->id, stores::keys::aiDeviceAppId).value_or(""));
  const std::string storedBot = store.value(model->id, stores::keys::aiDeviceBotId).value_or("");
  if (appId.empty()) co_return Done::failure("no_app_id", "no AI app id stored for " + model->id);
  auto infoTask = platform::AppInfo::getAppInfo();
  const core::Result<platform::AppInfo> info = co_await infoTask;
  // Only the exact text "1" turns debug output on; a failed app info read leaves it off.
  const bool debug = info.value && info.value->vlog == std::optional<std::string>("1");
  const auto client = cloud_api::joy::JoyAi::create(appId, clientConfig(cloud_api::AppWebApi::getInstance()->settings(), debug));
  if (!client) co_return Done::failure(client.errorCode, client.errorMessage);
  const std::shared_ptr<cloud_api::joy::JoyAi> joy = *client.value;
  auto init = joy->initialize();
  const auto credentials = co_await init;
  if (!credentials.ok()) co_return failed(credentials.error());
  cloud_api::joy::JoyAiApi& api = joy->api();

  std::string bot = storedBot;
  if (bot.empty()) {
    auto registering = api.registerDevice(model->id, model->name.value());
    const auto registered = co_await registering;
    if (auto refused = refusal(registered, "registerDevice")) co_return *refused;
    bot = cloud_api::joy::trimmed(cloud_api::joy::readText(registered.value().data).value_or(""));
    if (bot.empty()) co_return Done::failure(JoyAiException::kRequestFailed, "registerDevice answered no bot id");
    // Stored before any later call can fail, so the next run finds the id and does not register
    // the device again.
    if (!store.setAiDeviceBotIdValue(model->id, bot)) co_return Done::failure("store", "bot id not stored");
  }
  model->bot_id.set(bot);

  const std::string storedRole = store.getJoyInsideAgentJsonValue(model->id, bot).value_or("");
  if (!storedRole.empty()) {
    std::string problem;
    const auto role = config_json::parseStoredObject(storedRole, &problem);
    // A damaged record ends the run here; it is neither overwritten nor replaced by a role from
    // the service.
    if (!role) co_return Done::failure("invalid_record", "stored agent role of " + model->id + " unreadable " + problem);
    show(*model, *role);
    co_return Done::success();
  }

  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return Done::failure("not_signed_in", "no signed-in user for the agent binding");
  const std::string uid = std::to_string(user->id);
  auto asking = api.queryBotBindUid(bot);
  const auto boundTo = co_await asking;
  if (auto refused = refusal(boundTo, "queryBotBindUid")) co_return *refused;
  const std::string found = cloud_api::joy::trimmed(cloud_api::joy::readText(boundTo.value().data).value_or(""));
  // With uid "42", a found "42" skips the binding, an empty answer binds without a previous user,
  // and "7" binds with "7" passed along as the previous one.
  if (found != uid) {
    auto binding = api.bindUser(bot, uid, found.empty() ? std::nullopt : std::optional<std::string>(found));
    const auto bound = co_await binding;
    if (auto refused = refusal(bound, "bindUser")) co_return *refused;
  }
  // Other runs for this device can proceed during the awaits above. If one has set the role,
  // stopping here keeps this run from binding another over it.
  if (model->joyInsideAgent.value()) co_return Done::success();

  auto roleQuery = api.queryBotBindRole(bot);
  const auto boundRole = co_await roleQuery;
  if (auto refused = refusal(boundRole, "queryBotBindRole")) co_return *refused;
  // A role already bound at the service is shown but not stored, so a later run without a stored
  // role asks for it again.
  if (const auto& role = boundRole.value().data) {
    show(*model, role->rawJson);
    co_return Done::success();
  }
  auto rolesQuery = api.queryAgentRoles(appId);
  const auto roles = co_await rolesQuery;
  if (auto refused = refusal(roles, "queryAgentRoles")) co_return *refused;
  // An empty role list is a success that leaves the model without a role, so a later run tries
  // again.
  if (roles.value().data.empty()) co_return Done::success();
  const JoyAiAgentRole first = roles.value().data.front();
  auto saving = api.bindBotRole(bot, first.roleId.value_or(""));
  const auto saved = co_await saving;
  if (auto refused = refusal(saved, "bindBotRole")) co_return *refused;
  model->joyInsideAgent.set(std::make_shared<JoyAiAgentRole>(first));
  // The model already shows the role at this point; a failure here only means that it was not kept
  // for the next run.
  if (!store.setJoyInsideAgentJsonValue(model->id, bot, first.rawJson.dump()))
    co_return Done::failure("store", "agent role of " + model->id + " not stored");
  co_return Done::success();
}

}  // namespace model::services
