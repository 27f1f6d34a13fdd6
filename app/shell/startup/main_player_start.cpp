/*
 * Prepares what the main player needs and sends it in coroutines that return or check the player's
 * reply. startMainPlayer collects the source-pool sizes, the path metadata and the CA setting
 * before it asks the player to start. startMainPlayerEarly calls it with the shared player and
 * settings and turns a refusal or exception into a warning, so a failed early start does not reach
 * its caller. sendPlayerUserInfo sends the user's data together with the same kind of path
 * metadata.
 */
#include "shell/startup/main_player_start.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include <QJsonDocument>

#include "core/kv_store.h"
#include "platform/user_manager.h"
#include "player_binding/encodable_variant.h"
#include "logging/kq_log.h"
#include "shell/brand/app_global.h"
#include "cloud_api/http/tls_config.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/player_fetch_settings.h"
#include "shell/utils/app_local_utils.h"

namespace shell {
namespace main_player_start {

// The settings box's key of the source-pool sizes.
constexpr const char* kPlayerCellsKey = "A837k82";

// An absent value becomes JSON null. Otherwise the visit converts whichever type is held, so a
// type added to KvValue must be convertible to JSON for this to compile.
nlohmann::json jsonOfStored(const std::optional<core::KvValue>& value) {
  if (!value) return nullptr;
  return std::visit([](const auto& v) { return nlohmann::json(v); }, *value);
}

// The player trusts the client's extra CA for the recordings it fetches itself.
void syncPlayerCloudFetchCa(const QVariantMap& paths) {
  // The company and product names determine where the player's settings file lies. Without such a
  // place there is nothing to write, and a failed write is only logged, so neither case stops the
  // player's start.
  const auto file = playerSettingsFile(paths.value("companyName").toString().toStdString(),
                                       paths.value("productName").toString().toStdString());
  if (!file) return;
  std::string error;
  if (!writeCloudFetchExtraCaFile(*file, cloud_api::http::extraCaFile().string(), &error))
    KQLog::warn("the player's CA setting was not written: " + error);
}

}  // namespace main_player_start

QCoro::Task<player_binding::PlayerReply> startMainPlayer(player_binding::AppPlayerDesktop& player,
                                                         const core::KvStore* settingsBox, std::string appDir,
                                                         double ratio) {
  using main_player_start::jsonOfStored;
  // A null settings box and a missing key both reach normalizePlayerCellsConfig as JSON null. Its
  // result must have at least three entries, since cells[0] to cells[2] are passed on below.
  const auto cells = normalizePlayerCellsConfig(
      jsonOfStored(settingsBox ? settingsBox->get(main_player_start::kPlayerCellsKey) : std::nullopt));
  const QVariantMap paths = AppGlobal::getPlayerPathMetadata();
  // Done before the start request, so that the CA setting is written by the time the player is
  // asked to start.
  main_player_start::syncPlayerCloudFetchCa(paths);
  auto starting = player.initialOBSOnce(std::move(appDir), ratio, paths.value("companyName").toString().toStdString(),
                                        paths.value("productName").toString().toStdString(), cells[0], cells[1],
                                        cells[2]);
  player_binding::PlayerReply reply = co_await std::move(starting);
  co_return reply;
}

QCoro::Task<void> startMainPlayerEarly(double ratio) {
  try {
    auto starting = startMainPlayer(player_binding::AppPlayerDesktop::instance(), AppStores::settingsBox(),
                                    QCoreApplication::applicationDirPath().toStdString(), ratio);
    const player_binding::PlayerReply reply = co_await std::move(starting);
    // Two failures meet here: a reply that arrived but is not true is logged as "refused", while a
    // reply with an error is logged with its code.
    if (!player_binding::isTrue(reply))
      KQLog::warn("main player start before sign-in failed: " + (reply.ok() ? std::string("refused") : reply.errorCode));
  } catch (const std::exception& error) {
    KQLog::warn(std::string("main player start before sign-in failed: ") + error.what());
  }
}

QCoro::Task<player_binding::PlayerReply> sendPlayerUserInfo(player_binding::AppPlayerDesktop& player) {
  QVariantMap user;
  // Without a signed-in user the map stays empty and is still sent, carrying the path metadata
  // alone. The user's JSON passes through text because nlohmann and Qt share no JSON type;
  // anything but an object would give an empty map.
  if (auto signedIn = platform::UserManager::getInstance().currentUser())
    user = QJsonDocument::fromJson(QByteArray::fromStdString(signedIn->toJson().dump())).toVariant().toMap();
  user = AppGlobal::withPlayerPathMetadata(user);
  // values lives in the coroutine's frame until the reply has arrived, so the map passed below
  // stays valid while the call is pending. The dereference relies on a QVariantMap being encoded
  // as an EncodableMap.
  const engine::EncodableValue values = player_binding::encodableOfVariant(user);
  auto sent = player.updateUserInfo(*values.GetIf<engine::EncodableMap>());
  co_return co_await std::move(sent);
}

}  // namespace shell
