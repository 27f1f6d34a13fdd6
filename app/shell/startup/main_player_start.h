// The start of the main window's native player, with the same arguments wherever it is
// begun: the start-up begins it while the login page shows, and the live page waits for
// that start (or begins it, when the start-up did not).
#pragma once

#include <QCoroTask>
#include <string>

#include "player_binding/app_player_desktop.h"

namespace core {
class KvStore;
}

namespace shell {

// Starts `player` once (AppPlayerDesktop::initialOBSOnce) for the application folder
// `appDir` at the pixel ratio `ratio`, with the source pools stored in `settingsBox`
// (null: the default pools) and the edition's folder names.
QCoro::Task<player_binding::PlayerReply> startMainPlayer(player_binding::AppPlayerDesktop& player,
                                                         const core::KvStore* settingsBox, std::string appDir,
                                                         double ratio);

// Tells the player the signed-in user's record (empty when nobody is signed in) with
// the edition's path metadata, where its recordings and caches go ("updateUserInfo").
QCoro::Task<player_binding::PlayerReply> sendPlayerUserInfo(player_binding::AppPlayerDesktop& player);

// The main window's start before sign-in: the process's player and folder, the pixel
// ratio of the screen the window is on (`ratio`) and the main window's settings box. A
// failure is only logged: the live page tries again and tells the user.
QCoro::Task<void> startMainPlayerEarly(double ratio);

}  // namespace shell
