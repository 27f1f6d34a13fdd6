// The product's player under the test display, for the page tests that play through it:
// the plugin registered with a test's engine and started for a signed-in user, trusting
// the cloud CA the client trusts as the main window's start does; and the check that a
// device's picture moves.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <string>

#include "cloud_api/http/tls_config.h"
#include "core/coro.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "engine/engine.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "shell/startup/player_fetch_settings.h"

namespace pages::real_player {

// Registers the player with `engine` and starts it (its configuration folder under the
// XDG_CONFIG_HOME the caller chose); false when it does not start. The player fetches
// cloud recordings itself: the client's extra CA, when it has one, goes into the
// player's settings file first.
inline bool start(engine::Engine& engine) {
  DeskPlayerPluginCApiRegisterWithRegistrar(engine.GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
  platform::setPlatformMessenger(engine.app_messenger());
  const std::string ca = cloud_api::http::extraCaFile().string();
  if (!ca.empty()) {
    const auto settings = shell::playerSettingsFile("", "");
    if (!settings || !shell::writeCloudFetchExtraCaFile(*settings, ca)) return false;
  }
  auto& player = player_binding::AppPlayerDesktop::instance();
  const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
  if (!player_binding::isTrue(QCoro::waitFor(player.initialOBS(appDir, 1.0, "", "", 64, 16, 16)))) return false;
  (void)QCoro::waitFor(
      player.updateUserInfo(engine::EncodableMap{{engine::EncodableValue("id"), engine::EncodableValue("u1")}}));
  return true;
}

// A snapshot of the device's cell in play mode `mode` (1 device recording, 2 cloud)
// differs from its first within a few seconds, shot every half second into `shots`
// (kept as screenshots when the test output folder is set): the picture moves also on
// a machine busy enough to hold a frame back now and then.
inline bool pictureMoves(const QTemporaryDir& shots, int64_t handle, int mode, int channel, const QString& label) {
  constexpr int kShots = 7;
  auto& player = player_binding::AppPlayerDesktop::instance();
  QImage first;
  for (int i = 0; i < kShots; ++i) {
    const std::string path = shots.filePath(QString("%1_%2.jpg").arg(label).arg(i)).toStdString();
    if (!player_binding::isTrue(QCoro::waitFor(player.snapshot(handle, mode, channel, path, 1.0)))) return false;
    QImage shot;
    (void)QTest::qWaitFor([&] { return shot.load(QString::fromStdString(path)); }, 5000);
    if (shot.isNull()) return false;
    if (const char* out = std::getenv("CORVANE_TEST_OUTPUT"); out && *out) {
      QDir().mkpath(out);
      (void)shot.save(QString("%1/%2_%3.png").arg(out).arg(label).arg(i));
    }
    if (first.isNull()) first = shot;
    else if (shot != first) return true;
    QTest::qWait(500);
  }
  return false;
}

}  // namespace pages::real_player
