/*
 * Turns the controller's state into a header, a filter bar and a list of rows, and turns clicks
 * back into controller calls. The flow is a loop: a control calls the controller, a state field
 * changes, the field's listener calls refresh(), and one queued refreshNow() reads everything
 * again. That pass updates the header, fetches the flat history entries, gives each a key and a
 * height, and hands the list a factory that builds row widgets on demand. No click handler touches
 * the header or the rows itself, so the view follows the state whoever changed it.
 */
#include "file_player/file_player_file_panel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_history.h"
#include "file_player/file_player_history_list.h"
#include "file_player/file_player_history_rows.h"
#include "file_player/file_player_panel_icons.h"
#include "file_player/file_player_panel_look.h"
#include "file_player/file_player_playlist.h"
#include "file_player/file_player_window.h"
#include "translations/tr.h"

namespace file_player {
namespace {

constexpr int kGroupChooserWidth = 108;
// The order here is the order of the items in the grouping drop-down.
const FilePlayerHistoryGroupMode kGroupModes[] = {FilePlayerHistoryGroupMode::none, FilePlayerHistoryGroupMode::folder,
                                                  FilePlayerHistoryGroupMode::disk, FilePlayerHistoryGroupMode::type};

QToolButton* headerButton(PanelIcon icon, const QString& tip, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setIcon(panelQIcon(icon, panelLook().text, 18));
  button->setAutoRaise(true);
  button->setFixedSize(30, 30);
  return button;
}

// The key decides whether the list keeps a row's widget over a rebuild, so it must name the row
// and nothing that the widget can update by itself. The mode is part of a file's key: the path
// /a/b in both lists gives video-history-/a/b and image-history-/a/b, two separate widgets. The
// load-more key is constant, so that row is only moved when a page is added.
QString rowKey(const FilePlayerHistoryEntry& entry, FilePlayerContentMode mode) {
  switch (entry.kind) {
    case FilePlayerHistoryEntryKind::group:
      return QStringLiteral("history-group-") + entry.groupKey.value_or(QString());
    case FilePlayerHistoryEntryKind::loadMore:
      return QStringLiteral("history-load-more");
    case FilePlayerHistoryEntryKind::file:
      break;
  }
  return (mode == FilePlayerContentMode::image ? QStringLiteral("image-history-") : QStringLiteral("video-history-")) +
         entry.path.value_or(QString());
}

}  // namespace

FilePlayerFilePanel::FilePlayerFilePanel(FilePlayerAppLogic& logic, QWidget* parent) : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("filePlayerFilePanel"));
  const PanelLook& look = panelLook();
  // %1 is the text colour, %2 the surface and %3 the outline, in the order of the arguments below.
  setStyleSheet(QStringLiteral("QLabel{color:%1;}QToolButton{border:none;border-radius:6px;}"
                               "QToolButton:hover{background:rgba(255,255,255,24);}"
                               "QLineEdit{background:%2;color:%1;border:1px solid %3;border-radius:8px;padding:4px 6px;}"
                               "QComboBox{background:%2;color:%1;border:1px solid %3;border-radius:8px;padding:4px 8px;}"
                               "QComboBox QAbstractItemView{background:%2;color:%1;}")
                    .arg(look.text.name(), look.surface.name(), look.outline.name()));
  auto* column = new QVBoxLayout(this);
  // The left margin of 1 keeps the children off the outline that paintEvent() draws in the first
  // pixel column.
  column->setContentsMargins(1, 10, 0, 0);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 0, 8, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("filePanelTitle"));
  QFont titleFont = title_->font();
  titleFont.setPixelSize(15);
  titleFont.setBold(true);
  title_->setFont(titleFont);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("filePanelCount"));
  count_->setStyleSheet(QStringLiteral("color:%1;").arg(look.muted.name()));
  titles->addWidget(title_);
  titles->addWidget(count_);
  header->addLayout(titles, 1);
  // The tooltip is empty and the icon provisional here: both depend on the pinned state and are
  // set by refreshHeader().
  pin_ = headerButton(PanelIcon::floating, QString(), QStringLiteral("filePanelPin"), this);
  auto* clear = headerButton(PanelIcon::sweep, shell::trKey("清空记录"), QStringLiteral("filePanelClear"), this);
  auto* close = headerButton(PanelIcon::cross, shell::trKey("关闭文件列表"), QStringLiteral("filePanelClose"), this);
  header->addWidget(pin_);
  header->addWidget(clear);
  header->addWidget(close);
  column->addLayout(header);
  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background:%1;").arg(look.outline.name()));
  column->addWidget(divider);

  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(12, 0, 12, 0);
  controls->setSpacing(8);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("historySearch"));
  search_->setPlaceholderText(shell::trKey("输入关键字搜索"));
  search_->addAction(panelQIcon(PanelIcon::search, look.muted, 16), QLineEdit::LeadingPosition);
  auto* clearSearch = search_->addAction(panelQIcon(PanelIcon::cross, look.muted, 16), QLineEdit::TrailingPosition);
  clearSearch->setObjectName(QStringLiteral("historySearchClear"));
  clearSearch->setToolTip(shell::trKey("清除"));
  clearSearch->setVisible(false);
  controls->addWidget(search_, 1);
  groups_ = new QComboBox(this);
  groups_->setObjectName(QStringLiteral("historyGroupMode"));
  groups_->setFixedWidth(kGroupChooserWidth);
  for (const FilePlayerHistoryGroupMode mode : kGroupModes) {
    // The mode's name travels as item data, so handlers and refreshHeader() find a mode by its
    // name and not by its position or its translated label.
    groups_->addItem(FilePlayerHistory::groupModeLabel(mode), nameOf(mode));
  }
  controls->addWidget(groups_);
  column->addLayout(controls);

  auto* body = new QWidget(this);
  // refreshNow() finds this stack again through the parent of empty_, so the label must stay a
  // direct child of the widget that owns the stack.
  auto* stack = new QStackedLayout(body);
  list_ = new FilePlayerHistoryList(body);
  list_->setObjectName(QStringLiteral("historyList"));
  list_->setStyleSheet(QStringLiteral("background:transparent;"));
  empty_ = new QLabel(shell::trKey("暂无数据"), body);
  empty_->setObjectName(QStringLiteral("historyEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setStyleSheet(QStringLiteral("color:%1;").arg(look.muted.name()));
  stack->addWidget(list_);
  stack->addWidget(empty_);
  column->addWidget(body, 1);

  // The handlers hold a guarded pointer and test it, because a click may come after the controller
  // is gone.
  QPointer<FilePlayerAppLogic> self = logic_;
  connect(pin_, &QToolButton::clicked, this, [self] {
    if (self) self->window().setPanelPinned(!self->state().panelPinned.value());
  });
  connect(clear, &QToolButton::clicked, this, [self] {
    if (self) core::launch(self->playlist().clearCurrentModeRecords(), "file player clear");
  });
  connect(close, &QToolButton::clicked, this, [self] {
    if (!self) return;
    // A pinned panel and a floating one are closed by different window operations, so the state is
    // read at the time of the click.
    self->state().panelPinned.value() ? self->window().togglePanel() : self->window().hideFloatingPanel();
  });
  // textEdited is emitted for the user's typing but not for clear() or setText(), so emptying the
  // field from refreshHeader() does not start a new search.
  connect(search_, &QLineEdit::textEdited, this, [self](const QString& text) {
    if (self) self->history().setSearchQuery(text);
  });
  // Clearing the field emits no textEdited, so the query has to be dropped by a call of its own.
  // That call also cancels a search still waiting for its delay.
  connect(clearSearch, &QAction::triggered, this, [this, self] {
    search_->clear();
    if (self) self->history().clearSearch();
  });
  // activated comes from a choice by the user and not from setCurrentIndex(), so refreshHeader()
  // can move the selection without calling back into setGroupMode().
  connect(groups_, &QComboBox::activated, this, [this, self](int index) {
    const auto mode = historyGroupModeNamed(groups_->itemData(index).toString());
    if (self && mode) self->history().setGroupMode(*mode);
  });

  FilePlayerAppState& state = logic.state();
  // The parameter is generic because the listened fields carry different types; the value is
  // ignored, as refreshNow() reads the state afresh.
  auto again = [this](const auto&) { refresh(); };
  state.playlist.listen(this, again);
  state.imagePlaylist.listen(this, again);
  state.contentMode.listen(this, again);
  state.panelPinned.listen(this, again);
  state.historyGroupMode.listen(this, again);
  state.historyVisibleCount.listen(this, again);
  state.collapsedHistoryGroupKeys.listen(this, again);
  // The clear button follows the query in the state, not the text in the field, so it appears once
  // the typing delay has passed and the search is applied.
  state.historySearchQuery.listen(this, [this, clearSearch](const QString& query) {
    clearSearch->setVisible(!query.isEmpty());
    refresh();
  });
  // Called directly, so that the panel has its content as soon as it is constructed and not one
  // event turn later.
  refreshNow();
}

void FilePlayerFilePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), panelLook().panel);
  painter.fillRect(QRect(0, 0, 1, height()), panelLook().outline);
}

// Several state changes in one turn cost one rebuild. Changing the grouping, for example, sets the
// mode, the page size and the folded keys: the first change to notify queues the timer and the
// others return at the flag. The timer is bound to this widget, so it does not fire after the
// panel is destroyed.
void FilePlayerFilePanel::refresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] { refreshNow(); });
}

// Uses logic_ without a test; refreshNow() checks it before calling.
void FilePlayerFilePanel::refreshHeader() {
  FilePlayerAppState& state = logic_->state();
  const bool image = state.contentMode.value() == FilePlayerContentMode::image;
  title_->setText((image ? shell::trKey("图片") : shell::trKey("视频")) + QStringLiteral(" · ") + shell::trKey("文件列表"));
  // This is the size of the whole list of the mode; a search or a folded group does not lower it.
  const size_t count = image ? state.imagePlaylist.size() : state.playlist.size();
  count_->setText(shell::trParams("@count 个文件", {{"count", QString::number(count)}}));
  const bool pinned = state.panelPinned.value();
  pin_->setToolTip(pinned ? shell::trKey("切换为悬浮") : shell::trKey("切换为固定"));
  // The icon, like the tooltip, shows what a click will switch to, not the present state.
  pin_->setIcon(panelQIcon(pinned ? PanelIcon::floating : PanelIcon::pin, panelLook().text, 18));
  const int index = groups_->findData(nameOf(state.historyGroupMode.value()));
  if (index >= 0 && index != groups_->currentIndex()) groups_->setCurrentIndex(index);
  // Empties a field whose query was dropped elsewhere. During the typing delay the state's query
  // may still be empty while the field has text, so a field with the focus is left alone;
  // otherwise a refresh would erase what is being typed.
  if (search_->text().trimmed() != state.historySearchQuery.value() && state.historySearchQuery.value().isEmpty() &&
      !search_->hasFocus()) {
    search_->clear();
  }
}

void FilePlayerFilePanel::refreshNow() {
  // Reset before anything else, so that a change arriving during the rebuild can queue another
  // one, and so that the early return below does not leave refreshes blocked.
  refreshQueued_ = false;
  if (!logic_) return;
  refreshHeader();
  const FilePlayerContentMode mode = logic_->state().contentMode.value();
  // Shared, because the factory below is copied into a std::function and reads the entries later,
  // while the user scrolls. Rows and entries have the same order, so a row's index is also its
  // entry's index.
  auto entries = std::make_shared<std::vector<FilePlayerHistoryEntry>>(logic_->history().historyListEntries(mode));
  std::vector<FilePlayerHistoryList::Row> rows;
  rows.reserve(entries->size());
  for (const FilePlayerHistoryEntry& entry : *entries) {
    const int height = entry.kind == FilePlayerHistoryEntryKind::group      ? kGroupRowHeight
                       : entry.kind == FilePlayerHistoryEntryKind::loadMore ? kLoadMoreRowHeight
                                                                            : kRecordRowHeight;
    QString key = rowKey(entry, mode);
    // A header shows its count and whether it is folded: a change makes it anew.
    if (entry.kind == FilePlayerHistoryEntryKind::group) {
      const bool folded = logic_->state().collapsedHistoryGroupKeys.value().count(entry.groupKey.value_or(QString())) != 0;
      // An open group of 3 files ends in #3#0# and the name of the grouping; folding it turns the
      // 0 into 1, which makes a new key. File rows get no such suffix, because they listen to
      // their own record and refresh in place.
      key += QStringLiteral("#%1#%2#%3").arg(entry.count).arg(folded).arg(nameOf(logic_->state().historyGroupMode.value()));
    }
    rows.push_back({key, height});
  }
  // The cast gives both branches of the conditional one common pointer type.
  static_cast<QStackedLayout*>(empty_->parentWidget()->layout())->setCurrentWidget(entries->empty() ? static_cast<QWidget*>(empty_) : list_);
  QPointer<FilePlayerAppLogic> self = logic_;
  list_->setRows(std::move(rows), [self, entries, mode](size_t index, QWidget* parent) -> QWidget* {
    // A null result leaves the row unbuilt; the list accepts that.
    if (!self || index >= entries->size()) return nullptr;
    const FilePlayerHistoryEntry& entry = (*entries)[index];
    switch (entry.kind) {
      case FilePlayerHistoryEntryKind::group:
        return new FilePlayerGroupRow(*self, entry, parent);
      case FilePlayerHistoryEntryKind::loadMore:
        return new FilePlayerLoadMoreRow(*self, parent);
      case FilePlayerHistoryEntryKind::file:
        return new FilePlayerRecordRow(*self, entry.path.value_or(QString()), mode, parent);
    }
    return nullptr;
  });
}

}  // namespace file_player
