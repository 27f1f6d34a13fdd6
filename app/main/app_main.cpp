// Entry of the app library: the engine host calls it once, on the UI thread, after
// the plugins and the runner's channels are registered. The start-up runs on the
// event loop from here on; the entry returns at once.
#include <QStringList>
#include <QWidget>
#include <string>

#include "ai_command/ai_command_service.h"
#include "ai_command/skills/built_in_skills.h"
#include "core/coro.h"
#include "engine/app_entry.h"
#include "file_player/file_player_app_page.h"
#include "file_player/sub_window_app_conf.h"
#include "live_extension/install.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/live_page_share_dialogs.h"
#include "pages/page_registration.h"
#include "pages/services/main_window_services.h"
#include "pages/services/texture_source.h"
#include "platform/platform_messenger.h"
#include "services/page_share_guest/page_share_guest_install.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/services/startup_services.h"

#define APP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QStringList toArgumentList(const std::vector<std::string>& arguments) {
  QStringList list;
  list.reserve(qsizetype(arguments.size()));
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  return list;
}

}  // namespace

APP_EXPORT int engine_app_main(engine::AppContext* context) {
  if (!context) return 1;
  platform::setPlatformMessenger(context->messenger);
  pages::registerShellPages();
  file_player::registerSubWindowPages();
  file_player::registerFilePlayerPage();
  pages::installDesktopServices();
  pages::installPageShareDialogs();
  auto aiCommand = std::make_shared<ai_command::AiCommandService>();
  aiCommand->setBuiltInSkills(ai_command::builtInSkills);
  shell::StartupServices::instance().aiCommand = aiCommand;
  live_extension::installLiveExtensionWindows();
  services::installPageShareGuestServices();
  pages::setAppTextureSource(context->textures);
  shell::StartupContext startup{toArgumentList(context->arguments), context->messenger, context->view};
  core::launch(shell::AppStartup::run(std::move(startup)), "app start-up");
  return 0;
}

APP_EXPORT void engine_app_shutdown() {
  KQLog::info("app logic stopping");
  shell::AppStartup::shutdown();
}
