// A record row's menu of delete actions, in the user's order: the first carries the
// "Del" tag of the Delete key; "删除文件" is in the error colour while it can run and
// greyed for a missing file; every action but the first has a 30 px move-up button.
// Opening the menu selects the row's record. UI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>
#include <optional>

#include "file_player/file_player_app_state.h"

#include <QMenu>

namespace file_player {

class FilePlayerAppLogic;

QString deleteActionLabel(FilePlayerDeleteAction action);
// The action of that member name ("deleteRecord", "deleteFile"), none otherwise.
std::optional<FilePlayerDeleteAction> deleteActionFromName(const QString& name);

class FilePlayerDeleteMenuButton final : public QToolButton {
  Q_OBJECT
 public:
  FilePlayerDeleteMenuButton(FilePlayerAppLogic& logic, QString path, FilePlayerContentMode mode, bool missing,
                             QWidget* parent = nullptr);
  void setMissing(bool missing) { missing_ = missing; }
  // Opens the menu (the row's record becomes the selected one); returns it while open.
  QMenu* openMenu();
  QMenu* menu() const { return menu_; }

 private:
  QPointer<FilePlayerAppLogic> logic_;
  QString path_;
  FilePlayerContentMode mode_;
  bool missing_;
  QPointer<QMenu> menu_;
};

}  // namespace file_player
