// The replay file panel's four questions, for both playback tabs, each a modal alert
// that a click beside it dismisses with no answer: many files on a SIM device, deleting
// a cached copy, the export folder (a field, and "浏览" opening the system's folder
// picker with the confirm text "选择"), and creating a folder that does not exist. The
// export folder's widgets are named after the tab (`tab` + "ExportDirField",
// "ExportDirBrowse", "ExportFolderPicker": "cloud" or "local").
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace pages::replay_dialogs {

QCoro::Task<std::optional<bool>> askBatchCacheLargeSelection(QWidget* context);
QCoro::Task<std::optional<bool>> askDeleteCachedFile(QWidget* context);
// The field's text trimmed after "确定"; none after "取消" or a click beside it.
QCoro::Task<std::optional<std::string>> askExportDirectory(QWidget* context, QString initialFolder, QString tab);
QCoro::Task<std::optional<bool>> askCreateDirectory(QWidget* context, QString folder);

// The folder picker behind "浏览" (object name `tab` + "ExportFolderPicker"), starting in
// `start` when it is not empty; none when dismissed or nothing was chosen.
QCoro::Task<std::optional<QString>> pickExportFolder(QWidget* parent, QString start, QString tab);

}  // namespace pages::replay_dialogs
