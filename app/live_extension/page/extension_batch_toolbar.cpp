#include "live_extension/page/extension_batch_toolbar.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include "core/language_follower.h"
#include "live_extension/page/extension_toolbar_icons.h"
#include "live_extension/page/extension_toolbar_parts.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "translations/tr.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/device_list/views/view_assets.h"

namespace live_extension {

using widgets::ToolbarIcon;

namespace {

// The numbers' group: a small bordered box around its controls.
class BorderedGroup final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(widgets::colourOf(widgets::currentTheme().dividerColor), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

void setFace(widgets::ToolbarIconButton* button, ToolbarIcon icon, const char* tooltip, bool selected) {
  button->setIconPainter(widgets::iconPainter(icon));
  button->setToolTip(shell::trKey(tooltip));
  button->setLook(widgets::toolbarLook(selected, widgets::ToolbarTint::none));
}

}  // namespace

ExtensionBatchToolbar::ExtensionBatchToolbar(LiveExtensionWindowPageState& state,
                                             std::function<void(const QString&)> snack, QWidget* parent)
    : QWidget(parent), state_(state), snack_(std::move(snack)) {
  setObjectName("extensionBatchToolbar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 12, 4);
  row->setSpacing(0);
  auto* self = this;
  auto* play = extensionToolbarButton(ToolbarIcon::play, shell::trNoop("播放全部"), [self] {
    self->state_.allPaused.set(false);
    sendToolbarAction(self->state_, "playAll", self->snack_);
  }, false, this);
  play->setObjectName("extensionPlayAll");
  pauseButton_ = extensionToolbarButton(ToolbarIcon::pause, nullptr, [self] {
    const bool paused = !self->state_.allPaused.value();
    self->state_.allPaused.set(paused);
    sendToolbarAction(self->state_, paused ? "pauseAll" : "playAll", self->snack_);
  }, false, this);
  pauseButton_->setObjectName("extensionPauseAll");
  auto* stop = extensionToolbarButton(ToolbarIcon::stop, shell::trNoop("停止全部"), [self] {
    self->state_.allPaused.set(true);
    sendToolbarAction(self->state_, "stopAll", self->snack_);
  }, false, this);
  stop->setObjectName("extensionStopAll");

  auto* group = new BorderedGroup(this);
  group->setObjectName("extensionIndexDisplay");
  auto* groupRow = new QHBoxLayout(group);
  groupRow->setContentsMargins(2, 2, 2, 2);
  groupRow->setSpacing(0);
  indexButton_ = extensionToolbarButton(ToolbarIcon::tag, nullptr, [self] {
    self->state_.setIndexVisibility(!displayFlagOn(self->state_.showIndex.value()));
  }, true, group);
  indexButton_->setObjectName("extensionIndexSwitch");
  indexDivider_ = new QWidget(group);
  indexDivider_->setFixedSize(1, 18);
  indexDivider_->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 0.45);"));
  indexModeButton_ = new widgets::ToolbarIconButton(extensionIconPainter(ExtensionIcon::arrowDropDown), QSize(20, 32), 18,
                                                    widgets::plainToolbarLook(), group);
  indexModeButton_->setObjectName("extensionIndexMode");
  connect(indexModeButton_, &QAbstractButton::clicked, this, [self] { (void)self->openIndexModeMenu(); });
  groupRow->addWidget(indexButton_);
  groupRow->addSpacing(2);
  groupRow->addWidget(indexDivider_);
  groupRow->addSpacing(2);
  groupRow->addWidget(indexModeButton_);

  titleButton_ = extensionToolbarButton(ToolbarIcon::title, nullptr, [self] {
    self->state_.showTitle.set(!displayFlagOn(self->state_.showTitle.value()));
  }, true, this);
  titleButton_->setObjectName("extensionTitleSwitch");

  row->addStretch();
  for (QWidget* control : {static_cast<QWidget*>(play), static_cast<QWidget*>(pauseButton_), static_cast<QWidget*>(stop),
                           static_cast<QWidget*>(group), static_cast<QWidget*>(titleButton_)}) {
    row->addWidget(control);
    row->addStretch();
  }
  const auto again = [this](const auto&) { refresh(); };
  state_.allPaused.listen(this, again);
  state_.showIndex.listen(this, again);
  state_.showGlobalIndex.listen(this, again);
  state_.showTitle.listen(this, again);
  // The buttons' looks follow a theme change by themselves first; the faces that follow
  // the state go on top.
  widgets::rebuildOnThemeChange(this, [this] {
    indexModeButton_->setLook(widgets::plainToolbarLook());
    refresh();
    update();
  });
  core::followLanguage(this, [this] { refresh(); });
  refresh();
}

void ExtensionBatchToolbar::refresh() {
  const bool paused = state_.allPaused.value();
  setFace(pauseButton_, paused ? ToolbarIcon::playCircleOutline : ToolbarIcon::pause,
          paused ? shell::trNoop("继续播放") : shell::trNoop("暂停全部"), false);
  const bool numbers = displayFlagOn(state_.showIndex.value());
  setFace(indexButton_, numbers ? ToolbarIcon::tag : ToolbarIcon::tagOutline,
          numbers ? shell::trNoop("隐藏画面序号") : shell::trNoop("显示画面序号"), numbers);
  indexDivider_->setVisible(numbers);
  indexModeButton_->setVisible(numbers);
  indexModeButton_->setToolTip(shell::trKey("切换画面序号显示模式") + QStringLiteral(": ") +
                               shell::trKey(state_.showGlobalIndex.value() ? shell::trNoop("全局") : shell::trNoop("局部")));
  const bool names = displayFlagOn(state_.showTitle.value());
  setFace(titleButton_, names ? ToolbarIcon::title : ToolbarIcon::titleOutline,
          names ? shell::trNoop("隐藏设备名称") : shell::trNoop("显示设备名称"), names);
}

QMenu* ExtensionBatchToolbar::openIndexModeMenu() {
  if (menu_) menu_->close();
  auto* menu = new QMenu(this);
  menu->setObjectName("extensionIndexModeMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto* modes = new QActionGroup(menu);
  const bool global = state_.showGlobalIndex.value();
  for (const auto& [key, value] : {std::pair{shell::trNoop("局部"), false}, std::pair{shell::trNoop("全局"), true}}) {
    QAction* entry = menu->addAction(shell::trKey(key));
    entry->setCheckable(true);
    entry->setChecked(value == global);
    entry->setData(value);
    modes->addAction(entry);
    if (value == global) menu->setActiveAction(entry);
    QPointer<ExtensionBatchToolbar> self = this;
    connect(entry, &QAction::triggered, menu, [self, value] {
      if (self) self->state_.setGlobalIndexMode(value);
    });
  }
  menu_ = menu;
  menu->popup(indexModeButton_->mapToGlobal(QPoint(0, indexModeButton_->height())), menu->activeAction());
  return menu;
}

void ExtensionBatchToolbar::paintEvent(QPaintEvent*) {
  const shell::AppThemeData theme = widgets::currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(widgets::colourOf(theme.dividerColor), 1));
  painter.setBrush(widgets::colourOf(theme.isDark() ? theme.cardColor : theme.surface));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace live_extension
