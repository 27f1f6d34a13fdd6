#include "pages/app_loca_play/local_device_list/local_file_list_slide_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/language_follower.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/common/replay_device_list_rules.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"

namespace pages {

ReplayPanelFields localPanelFields(AppLocalPlayLogic& controller) {
  QPointer<AppLocalPlayLogic> guarded(&controller);
  return {controller.showFileListPanel, controller.panelDevice, controller.panelRight, controller.panelDragging,
          [guarded](double width) {
            if (guarded) guarded->closeFileListPanel(width);
          }};
}

LocalPanelDimming::LocalPanelDimming(AppLocalPlayLogic& controller, QWidget* parent)
    : ReplayPanelDimming(localPanelFields(controller), parent) {
  setObjectName(QStringLiteral("localFilePanelDimming"));
}

LocalFileListSlidePanel::LocalFileListSlidePanel(AppLocalPlayLogic& controller, QWidget* parent)
    : ReplaySlidePanel(localPanelFields(controller), parent), controller_(controller), layout_(new QVBoxLayout(this)),
      header_(new QWidget(this)), title_(new QLabel(header_)), collapse_(new QToolButton(header_)) {
  setObjectName(QStringLiteral("localFileListPanel"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  header_->setObjectName(QStringLiteral("localFileListTitleLine"));
  header_->setFixedHeight(35);
  setDragHandle(header_);
  auto* line = new QHBoxLayout(header_);
  line->setContentsMargins(10, 0, 4, 0);
  line->setSpacing(6);
  auto* icon = new QLabel(header_);
  {
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawTabIcon(painter, TabIcon::videoCollection, QRectF(0, 0, 18, 18),
                widgets::colourOf(widgets::currentTheme().primary));
    icon->setPixmap(pixmap);
  }
  line->addWidget(icon);
  title_->setObjectName(QStringLiteral("localFileListTitle"));
  QFont font = title_->font();
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(title_, 1);
  collapse_->setObjectName(QStringLiteral("localFileListCollapse"));
  collapse_->setAutoRaise(true);
  collapse_->setFixedSize(28, 28);
  collapse_->setIcon(rowIcon(RowIcon::chevronRight, widgets::colourOf(widgets::currentTheme().onSurface), 18));
  connect(collapse_, &QToolButton::clicked, this, [this] { controller_.closeFileListPanel(paneWidth()); });
  line->addWidget(collapse_);
  layout_->addWidget(header_);

  controller_.state().selectDateTime.listen(this, [this](auto&&) { refreshContent(false); });
  core::followLanguage(this, [this] {
    collapse_->setToolTip(shell::trKey("收起"));
    refreshContent(false);
  });
  place();
}

QString LocalFileListSlidePanel::titleText() const {
  const auto& device = controller_.panelDevice.value();
  if (!device) return {};
  const QDateTime day = controller_.state().selectDateTime.value().value_or(core::Clock::instance().now());
  return replay_list::panelTitleText(day, controller_.appDeviceLogic.getNvrCompatibleInfo(*device).deviceName);
}

void LocalFileListSlidePanel::refreshContent(bool rebuildFiles) {
  const auto device = controller_.panelDevice.value();
  const QString text = titleText();
  title_->setText(title_->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, title_->width())));
  title_->setToolTip(text);
  if (!device || !rebuildFiles) return;
  if (files_) {
    layout_->removeWidget(files_);
    files_->deleteLater();
  }
  const int height = std::max(0, (parentWidget() ? parentWidget()->height() : this->height()) - 52);
  auto adapter = std::make_shared<LocalReplayTimelineFilePanelAdapter>(controller_, controller_.appDeviceLogic,
                                                                       controller_.state());
  files_ = new widgets::ReplayTimelineFileListPanel({device}, height, std::move(adapter), this);
  files_->setObjectName(QStringLiteral("localReplayFileListPanel"));
  files_->enablePlayback = true;
  files_->enableBatchActions = true;
  files_->enableItemActions = true;
  layout_->addWidget(files_, 1);
}

}  // namespace pages
