#include "file_player/file_player_deletion.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_covers.h"
#include "file_player/file_player_images.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_notice.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "logging/kq_log.h"
#include "player_binding/app_player_desktop.h"
#include "services/files/windows_file_attribute_service.h"
#include "translations/tr.h"

namespace file_player {
namespace {

struct ReasonRow {
  std::vector<int> codes;
  QString reason;
};

// errno values read as the codes of the reasons the user is given.
std::vector<ReasonRow> reasonTable() {
  return {
      {{ENOENT, ENOTDIR}, shell::trKey("文件不存在或路径已失效")},
      {{EACCES, EPERM}, shell::trKey("没有权限修改或删除该文件，请检查文件或文件夹的安全权限")},
      {{EROFS}, shell::trKey("文件所在磁盘为只读或已启用写保护")},
      {{ENODEV, ENXIO, EIO}, shell::trKey("文件所在设备当前不可用")},
      {{EBUSY, ETXTBSY}, shell::trKey("文件正在被其他程序使用，请关闭占用后重试")},
  };
}

}  // namespace

FilePlayerDeletion::FilePlayerDeletion(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}

std::vector<FilePlayerDeleteAction> FilePlayerDeletion::normalizeDeleteActionOrder(const std::vector<QString>& names) {
  std::vector<FilePlayerDeleteAction> order;
  auto add = [&](FilePlayerDeleteAction action) {
    if (std::find(order.begin(), order.end(), action) == order.end()) order.push_back(action);
  };
  for (const QString& name : names) {
    if (const auto action = deleteActionNamed(name)) add(*action);
  }
  add(FilePlayerDeleteAction::deleteRecord);
  add(FilePlayerDeleteAction::deleteFile);
  return order;
}

QCoro::Task<void> FilePlayerDeletion::moveDeleteActionUp(FilePlayerDeleteAction action) {
  std::vector<FilePlayerDeleteAction> order = state_.deleteActionOrder.value();
  const auto at = std::find(order.begin(), order.end(), action);
  if (at == order.end() || at == order.begin()) co_return;
  std::iter_swap(at, at - 1);
  state_.deleteActionOrder.assign(order);
  auto writing = logic_.playlist().persistPlayerPreferences();
  co_await std::move(writing);
}

QCoro::Task<void> FilePlayerDeletion::executePrimaryDeleteShortcut() {
  const FilePlayerContentMode mode = state_.contentMode.value();
  const QString target =
      mode == FilePlayerContentMode::image ? state_.selectedImagePath.value() : state_.selectedFilePath.value();
  if (target.isEmpty() || state_.deleteActionOrder.empty()) co_return;
  const FilePlayerDeleteAction action = state_.deleteActionOrder[0];
  if (action == FilePlayerDeleteAction::deleteFile) {
    auto self = core::guard(&logic_);
    auto testing = logic_.playlist().isPathMissing(target);
    const bool missing = co_await std::move(testing);
    CORE_GUARD_OR_RETURN(self);
    if (missing) co_return;
  }
  auto running = executeDeleteAction(action, target, mode);
  co_await std::move(running);
}

QCoro::Task<void> FilePlayerDeletion::executeDeleteAction(FilePlayerDeleteAction action, QString path,
                                                          FilePlayerContentMode mode) {
  if (path.trimmed().isEmpty()) co_return;
  const bool file = action == FilePlayerDeleteAction::deleteFile;
  FilePlayerImages& images = logic_.images();
  if (mode == FilePlayerContentMode::image) {
    auto running = file ? images.deleteImageFileFromDisk(path) : images.deleteImageRecord(path);
    co_await std::move(running);
    co_return;
  }
  auto running = file ? deleteFileFromDisk(path) : deletePlaylistRecord(path);
  co_await std::move(running);
}

void FilePlayerDeletion::clearSlotsOf(const QString& path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  state_.fileSlots.update([&](auto& cells) {
    for (auto& cell : cells) {
      if (cell && !cell->isEmpty() && playlist.isSamePath(*cell, path)) cell.reset();
    }
  });
}

QCoro::Task<void> FilePlayerDeletion::deletePlaylistRecord(QString path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  const QString normalized = playlist.normalize(path);
  std::vector<QString> list = state_.playlist.value();
  const auto first = std::find_if(list.begin(), list.end(), [&](const QString& entry) { return playlist.isSamePath(entry, normalized); });
  if (first == list.end()) co_return;
  const size_t index = size_t(first - list.begin());
  list.erase(std::remove_if(list.begin(), list.end(), [&](const QString& entry) { return playlist.isSamePath(entry, normalized); }),
             list.end());
  state_.playlist.assign(list);
  clearSlotsOf(normalized);
  auto self = core::guard(&logic_);
  auto releasing = logic_.playback().releaseFileClientIfUnused(normalized);
  co_await std::move(releasing);
  CORE_GUARD_OR_RETURN(self);
  logic_.library().removeDurationForFile(normalized);
  auto uncovering = logic_.covers().removeCoverForFile(normalized);
  co_await std::move(uncovering);
  CORE_GUARD_OR_RETURN(self);
  const bool stillPicture = std::any_of(state_.imagePlaylist.value().begin(), state_.imagePlaylist.value().end(),
                                        [&](const QString& entry) { return playlist.isSamePath(entry, normalized); });
  if (!stillPicture) playlist.removeRecord(normalized);
  const QString& current = state_.currentPlayingFile.value();
  if (!current.isEmpty() && playlist.isSamePath(current, normalized)) {
    const int64_t active = state_.activeClientPtr.value();
    if (active > 0) {
      auto quitting = logic_.player().quitRecordPlay(active, std::nullopt);
      (void)co_await std::move(quitting);
      CORE_GUARD_OR_RETURN(self);
    }
    logic_.playback().clearCurrentPlaybackState();
  }
  const QString& selected = state_.selectedFilePath.value();
  if (!selected.isEmpty() && playlist.isSamePath(selected, normalized)) {
    const auto& now = state_.playlist.value();
    state_.selectedFilePath.set(now.empty() ? QString() : now[std::min(index, now.size() - 1)]);
  }
  auto writing = playlist.persistPlaylist();
  co_await std::move(writing);
}

QCoro::Task<void> FilePlayerDeletion::deleteFileFromDisk(QString path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  const QString normalized = playlist.normalize(path);
  auto self = core::guard(&logic_);
  auto testing = playlist.isPathMissing(normalized);
  const bool missing = co_await std::move(testing);
  CORE_GUARD_OR_RETURN(self);
  if (missing) {
    snack(shell::trKey("文件不存在"));
    co_return;
  }
  auto asking = confirmAndPrepare(normalized);
  const bool mayGo = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self);
  if (!mayGo) co_return;
  auto stopping = stopPlaybackForFileBeforeDelete(normalized);
  co_await std::move(stopping);
  CORE_GUARD_OR_RETURN(self);
  if (!removeOrReport(normalized)) co_return;
  auto forgetting = deletePlaylistRecord(normalized);
  co_await std::move(forgetting);
}

QCoro::Task<void> FilePlayerDeletion::stopPlaybackForFileBeforeDelete(QString path) {
  clearSlotsOf(path);
  auto self = core::guard(&logic_);
  auto releasing = logic_.playback().releaseFileClientIfUnused(path, false, false);
  co_await std::move(releasing);
  CORE_GUARD_OR_RETURN(self);
  const QString& current = state_.currentPlayingFile.value();
  if (!current.isEmpty() && logic_.playlist().isSamePath(current, path)) logic_.playback().clearCurrentPlaybackState();
}

QCoro::Task<DeleteAnswer> FilePlayerDeletion::ask(DeleteQuestion question, QString path) {
  const auto& asking = logic_.needs().askDelete;
  if (!asking) co_return DeleteAnswer{};
  auto answer = asking(question, std::move(path));
  co_return co_await std::move(answer);
}

QCoro::Task<bool> FilePlayerDeletion::confirmAndPrepare(QString path) {
  auto self = core::guard(&logic_);
  auto confirming = confirmDeleteFileFromDisk(path);
  const bool confirmed = co_await std::move(confirming);
  CORE_GUARD_OR_RETURN(self, false);
  if (!confirmed) co_return false;
  auto preparing = prepareFileForDelete(path);
  co_return co_await std::move(preparing);
}

bool FilePlayerDeletion::removeOrReport(const QString& path) {
  const auto removed = removeFileWithAttributes(path);
  if (!removed) showDeleteFailure(path, *removed.error);
  return removed.ok();
}

QCoro::Task<bool> FilePlayerDeletion::confirmDeleteFileFromDisk(QString path) {
  if (skipDeleteFileConfirmForSession_) co_return true;
  auto self = core::guard(&logic_);
  auto asking = ask(DeleteQuestion::confirmDelete, path);
  const DeleteAnswer answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  if (answer.confirmed && answer.boxTicked) skipDeleteFileConfirmForSession_ = true;
  co_return answer.confirmed;
}

QCoro::Task<bool> FilePlayerDeletion::prepareFileForDelete(QString path) {
  using services::WindowsFileAttributeService;
  const auto readOnly = WindowsFileAttributeService::isReadOnly(path.toStdString());
  if (!readOnly) {
    showDeleteFailure(path, *readOnly.error);
    co_return false;
  }
  if (!*readOnly.value) co_return true;
  if (!allowReadOnlyChangeForSession_) {
    auto self = core::guard(&logic_);
    auto asking = ask(DeleteQuestion::removeReadOnly, path);
    const DeleteAnswer answer = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self, false);
    if (!answer.confirmed) co_return false;
    if (answer.boxTicked) allowReadOnlyChangeForSession_ = true;
  }
  const auto cleared = WindowsFileAttributeService::clearReadOnly(path.toStdString());
  if (!cleared) {
    showDeleteFailure(path, *cleared.error);
    co_return false;
  }
  co_return true;
}

services::Done<services::FileSystemError> FilePlayerDeletion::removeFileWithAttributes(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (::unlink(native.constData()) != 0) {
    return services::Done<services::FileSystemError>::failure(
        services::FileSystemError::fromErrno("删除文件失败", path.toStdString()));
  }
  // The player keeps attributes a file system refuses in ".<name>.attrs" beside the file.
  const QFileInfo file(path);
  const QFileInfo attributes(file.dir().filePath(QLatin1Char('.') + file.fileName() + QStringLiteral(".attrs")));
  if (attributes.isDir() && !attributes.isSymLink()) (void)QDir(attributes.filePath()).removeRecursively();
  return services::Done<services::FileSystemError>::success();
}

void FilePlayerDeletion::showDeleteFailure(const QString& path, const services::FileSystemError& error) {
  KQLog::warn("删除本地文件失败: path=" + path.toStdString() + ", error=" + error.text() + "\n");
  snack(shell::trKey("删除失败") + QStringLiteral(": ") + deleteFailureReason(error));
}

QString FilePlayerDeletion::deleteFailureReason(const services::FileSystemError& error) {
  if (error.osError) {
    const int code = error.osError->code;
    for (const ReasonRow& row : reasonTable()) {
      if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end()) return row.reason;
    }
    const QString message = QString::fromStdString(error.osError->message).trimmed();
    if (!message.isEmpty()) return message + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
  }
  if (!error.message.empty()) return QString::fromStdString(error.message);
  return QString::fromStdString(error.text());
}

}  // namespace file_player
