/*
 * Builds a message for each store that was mended at start and shows it in a box of its own. The
 * wording depends on whether all rows could be read back, and the box waits for the window's first
 * frame where there is a window to cover it.
 */
#include "shell/startup/damaged_store_notice.h"

#include <filesystem>

#include "core/coro.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/startup_window.h"
#include "shell/startup/system_dialog.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace shell {
namespace {

constexpr const char* kNothingLost =
    trNoop("设置文件 @file 已损坏，已修复；@kept 项设置全部保留。损坏的文件已保留为 @copy。");
constexpr const char* kSomeLost = trNoop(
    "设置文件 @file 已损坏。已读回 @kept 项设置；其余无法读取的设置已丢失，恢复为默认值（可能需要重新登录）。损坏的文件已保留为 @copy。");

}  // namespace

QString damagedStoreMessage(const AppStores::Recovered& recovered) {
  const core::KvStore::Recovery& recovery = recovered.recovery;
  const QString text = SystemDialog::trBeforeApp(recovery.allRowsRead ? kNothingLost : kSomeLost);
  // The copy is shown by file name alone: a path "/data/x.sqlite" appears as "x.sqlite".
  return QString::fromStdString(AppTranslationService::substitute(
      text.toStdString(), {{"file", recovered.file.toStdString()},
                           {"kept", std::to_string(recovery.rowsKept)},
                           {"copy", std::filesystem::path(recovery.damagedCopy).filename().string()}}));
}

void announceRecoveredStores() {
  for (const auto& recovered : AppStores::recoveries()) {
    // Title and message are built now and held by value, because the box may be shown long after
    // this loop has ended.
    auto show = [title = SystemDialog::trBeforeApp(SystemDialog::kTitle), message = damagedStoreMessage(recovered)] {
      core::launch(SystemDialog::showMessageDetached(title, message), "damaged store notice");
    };
    // A box shown before the process's window would be covered by it where no window
    // manager keeps the box on top: it waits for the window's first frame.
    StartupWindow* window = AppStartup::window();
    // Without a window, or headless, there is no frame to wait for, so the notice is launched at
    // once.
    if (window && !SystemDialog::isHeadless()) {
      window->afterNextFrame(std::move(show));
    } else {
      show();
    }
  }
}

}  // namespace shell
