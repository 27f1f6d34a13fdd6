// Removing files of the lists: a record alone, or the file from disk and then its
// record, in the order the user keeps (`deleteActionOrder`, the first is the Delete
// key's). A disk deletion is confirmed unless the user ticked the box of the question
// for this run, asks once more for a read-only file (the owner's write bit here), stops
// the file's playback and lets go of its client first, removes the file with the
// player's attribute folder beside it, and reports a refusal with its reason. UI thread
// only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "file_player/file_player_app_state.h"
#include "file_player/file_player_needs.h"
#include "services/files/file_system_error.h"
#include "services/outcome.h"

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerDeletion {
 public:
  explicit FilePlayerDeletion(FilePlayerAppLogic& logic);

  // The stored order: named actions in order, each once, then the missing ones in the
  // default order.
  static std::vector<FilePlayerDeleteAction> normalizeDeleteActionOrder(const std::vector<QString>& names);
  QCoro::Task<void> moveDeleteActionUp(FilePlayerDeleteAction action);
  QCoro::Task<void> executePrimaryDeleteShortcut();
  QCoro::Task<void> executeDeleteAction(FilePlayerDeleteAction action, QString path, FilePlayerContentMode mode);
  QCoro::Task<void> deletePlaylistRecord(QString path);
  QCoro::Task<void> deleteFileFromDisk(QString path);

  // Shared with the pictures' deletion: the confirmation (unless switched off for the
  // run), then the read-only step; true when the file may go.
  QCoro::Task<bool> confirmAndPrepare(QString path);
  QCoro::Task<bool> confirmDeleteFileFromDisk(QString path);
  QCoro::Task<bool> prepareFileForDelete(QString path);
  // Removes the file; a refusal is reported and gives false.
  bool removeOrReport(const QString& path);
  // Removes the file, then the player's attribute folder beside it when there is one.
  static services::Done<services::FileSystemError> removeFileWithAttributes(const QString& path);
  void showDeleteFailure(const QString& path, const services::FileSystemError& error);
  // The user's reason for a refusal: errno read as the table's codes, else its text.
  static QString deleteFailureReason(const services::FileSystemError& error);

 private:
  QCoro::Task<DeleteAnswer> ask(DeleteQuestion question, QString path);
  QCoro::Task<void> stopPlaybackForFileBeforeDelete(QString path);
  void clearSlotsOf(const QString& path);

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  bool skipDeleteFileConfirmForSession_ = false;
  bool allowReadOnlyChangeForSession_ = false;
};

}  // namespace file_player
