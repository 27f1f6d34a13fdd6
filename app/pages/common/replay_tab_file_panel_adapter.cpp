/*
 * Passes each of the file panel's questions to the shared replay dialogs and hands the dialog's
 * task back for the caller to await; only the folder dialog also needs the tab's prefix.
 */
#include "pages/common/replay_tab_file_panel_adapter.h"

#include <chrono>

#include "core/overlay_messages.h"
#include "pages/common/replay_file_panel_dialogs.h"

namespace pages {

QCoro::Task<std::optional<std::string>> ReplayTabFilePanelAdapter::askDirectory(std::string initialFolder) {
  return replay_dialogs::askExportDirectory(nullptr, QString::fromStdString(initialFolder), fields_.prefix);
}

QCoro::Task<std::optional<bool>> ReplayTabFilePanelAdapter::confirmCreateDirectory(std::string folder) {
  return replay_dialogs::askCreateDirectory(nullptr, QString::fromStdString(folder));
}

QCoro::Task<std::optional<bool>> ReplayTabFilePanelAdapter::confirmDeleteCachedFile() {
  return replay_dialogs::askDeleteCachedFile(nullptr);
}

QCoro::Task<std::optional<bool>> ReplayTabFilePanelAdapter::confirmBatchCacheLargeSelection() {
  return replay_dialogs::askBatchCacheLargeSelection(nullptr);
}

// Title comes first here but message first in Snack::show, so the two must be swapped in the call.
void ReplayTabFilePanelAdapter::showToast(const QString& title, const QString& message) {
  (void)core::Snack::show(message, title, std::chrono::seconds(2));
}

}  // namespace pages
