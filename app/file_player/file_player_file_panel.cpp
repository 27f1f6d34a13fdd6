#include "file_player/file_player_file_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_images.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "file_player/file_player_window.h"
#include "shell/translations/tr.h"

namespace file_player {

FilePlayerFilePanel::FilePlayerFilePanel(FilePlayerAppLogic& logic, QWidget* parent) : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("filePlayerFilePanel"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#filePlayerFilePanel{background:#1E1E1E;}QLabel{color:white;}"
                               "QListWidget{background:transparent;color:white;border:none;}"
                               "QPushButton{color:white;background:rgba(255,255,255,20);border:none;border-radius:6px;"
                               "padding:4px 8px;}"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(shell::trKey("文件列表"), this);
  title->setObjectName(QStringLiteral("filePanelTitle"));
  header->addWidget(title, 1);
  QPointer<FilePlayerAppLogic> self = logic_;
  auto* pin = new QPushButton(this);
  pin->setObjectName(QStringLiteral("filePanelPin"));
  auto* close = new QPushButton(shell::trKey("关闭"), this);
  close->setObjectName(QStringLiteral("filePanelClose"));
  header->addWidget(pin);
  header->addWidget(close);
  column->addLayout(header);
  rows_ = new QListWidget(this);
  rows_->setObjectName(QStringLiteral("filePanelRows"));
  column->addWidget(rows_, 1);
  connect(pin, &QPushButton::clicked, this, [self] {
    if (self) self->window().setPanelPinned(!self->state().panelPinned.value());
  });
  connect(close, &QPushButton::clicked, this, [self] {
    if (!self) return;
    self->state().panelPinned.value() ? self->window().togglePanel() : self->window().hideFloatingPanel();
  });
  connect(rows_, &QListWidget::itemClicked, this, [self](QListWidgetItem* item) {
    if (!self || item == nullptr) return;
    const QString path = item->data(Qt::UserRole).toString();
    if (self->state().contentMode.value() == FilePlayerContentMode::image) {
      self->images().selectImage(path);
    } else {
      core::launch(self->playback().assignFileToCurrentSlot(path), "file player row");
    }
  });
  FilePlayerAppState& state = logic.state();
  auto again = [this, pin](const auto&) {
    if (logic_) pin->setText(logic_->state().panelPinned.value() ? shell::trKey("切换为悬浮") : shell::trKey("切换为固定"));
    refresh();
  };
  state.playlist.listen(this, again);
  state.imagePlaylist.listen(this, again);
  state.contentMode.listen(this, again);
  state.selectedFilePath.listen(this, again);
  state.panelPinned.listen(this, again);
  again(0);
}

void FilePlayerFilePanel::refresh() {
  if (!logic_) return;
  FilePlayerAppState& state = logic_->state();
  const bool image = state.contentMode.value() == FilePlayerContentMode::image;
  const auto& list = image ? state.imagePlaylist.value() : state.playlist.value();
  const QString& selected = image ? state.selectedImagePath.value() : state.selectedFilePath.value();
  rows_->clear();
  for (const QString& path : list) {
    auto* item = new QListWidgetItem(fileNameOf(path), rows_);
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
    if (logic_->playlist().isSamePath(path, selected)) item->setSelected(true);
  }
}

}  // namespace file_player
