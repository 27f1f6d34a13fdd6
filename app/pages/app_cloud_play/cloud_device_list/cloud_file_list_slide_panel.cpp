#include "pages/app_cloud_play/cloud_device_list/cloud_file_list_slide_panel.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/coro.h"
#include "core/language_follower.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/file_panel_icons.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"

namespace pages {

using namespace cloud_play;

CloudPanelDimming::CloudPanelDimming(AppCloudPlayLogic& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("cloudFilePanelDimming"));
  refresh();
}

void CloudPanelDimming::refresh() {
  const double span = parentWidget() ? parentWidget()->width() : width();
  opacity_ = controller_.showFileListPanel.value() ? panelDimmingOpacity(controller_.panelRight.value(), span) : 0;
  setVisible(controller_.showFileListPanel.value());
  setAttribute(Qt::WA_TransparentForMouseEvents, opacity_ <= 0.001);
  update();
}

void CloudPanelDimming::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, int(std::round(opacity_ * 255))));
}

void CloudPanelDimming::mouseReleaseEvent(QMouseEvent*) {
  if (opacity_ > 0.001) controller_.closeFileListPanel(width());
}

CloudFileListSlidePanel::CloudFileListSlidePanel(AppCloudPlayLogic& controller, widgets::AppDeviceLogic& deviceLogic,
                                                 QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      deviceLogic_(deviceLogic),
      layout_(new QVBoxLayout(this)),
      header_(new QWidget(this)),
      title_(new QLabel(header_)),
      collapse_(new QToolButton(header_)),
      status_(new QWidget(this)),
      statusText_(new QLabel(status_)),
      retry_(new QPushButton(shell::trKey("重试"), status_)) {
  setObjectName(QStringLiteral("cloudFileListPanel"));
  setAutoFillBackground(false);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(-2, 0);
  shadow->setColor(QColor(0, 0, 0, 110));
  setGraphicsEffect(shadow);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  header_->setObjectName(QStringLiteral("cloudFileListTitleLine"));
  header_->setFixedHeight(35);
  header_->installEventFilter(this);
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
  title_->setObjectName(QStringLiteral("cloudFileListTitle"));
  QFont font = title_->font();
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(title_, 1);
  collapse_->setObjectName(QStringLiteral("cloudFileListCollapse"));
  collapse_->setAutoRaise(true);
  collapse_->setFixedSize(28, 28);
  collapse_->setIcon(rowIcon(RowIcon::chevronRight, widgets::colourOf(widgets::currentTheme().onSurface), 18));
  collapse_->setToolTip(shell::trKey("收起"));
  connect(collapse_, &QToolButton::clicked, this, [this] { controller_.closeFileListPanel(columnWidth()); });
  line->addWidget(collapse_);
  layout_->addWidget(header_);

  status_->setObjectName(QStringLiteral("cloudFileListStatus"));
  status_->setAutoFillBackground(true);
  auto* statusLine = new QHBoxLayout(status_);
  statusLine->setContentsMargins(10, 4, 10, 4);
  statusLine->setSpacing(6);
  statusRing_ = new ProgressRing(16, 2, widgets::colourOf(widgets::currentTheme().primary), Qt::transparent, status_);
  statusRing_->setObjectName(QStringLiteral("cloudFileListStatusRing"));
  statusLine->addWidget(statusRing_);
  errorIcon_ = new QLabel(status_);
  errorIcon_->setObjectName(QStringLiteral("cloudFileListErrorIcon"));
  errorIcon_->setPixmap(
      widgets::filePanelGlyph(widgets::FilePanelGlyph::info, widgets::colourOf(widgets::currentTheme().error), 16));
  statusLine->addWidget(errorIcon_);
  statusText_->setObjectName(QStringLiteral("cloudFileListStatusText"));
  statusText_->setWordWrap(true);
  statusLine->addWidget(statusText_, 1);
  retry_->setObjectName(QStringLiteral("cloudFileListRetry"));
  connect(retry_, &QPushButton::clicked, this,
          [this] { core::launch(controller_.retryPanelRecordings(), "retryPanelRecordings"); });
  statusLine->addWidget(retry_);
  layout_->addWidget(status_);

  const auto again = [this](auto&&...) { place(); };
  controller_.showFileListPanel.listen(this, again);
  controller_.panelDevice.listen(this, again);
  controller_.panelRight.listen(this, again);
  controller_.panelLoading.listen(this, [this](auto&&) { refreshStatus(); });
  controller_.panelErrorMessage.listen(this, [this](auto&&) { refreshStatus(); });
  controller_.state().selectDate.listen(this, [this](auto&&) { refreshContent(false); });
  core::followLanguage(this, [this] {
    collapse_->setToolTip(shell::trKey("收起"));
    retry_->setText(shell::trKey("重试"));
    refreshStatus();
    refreshContent(false);
  });
  place();
}

double CloudFileListSlidePanel::columnWidth() const { return parentWidget() ? parentWidget()->width() : width(); }

void CloudFileListSlidePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), widgets::colourOf(widgets::currentTheme().cardColor));
}

void CloudFileListSlidePanel::place() {
  const bool shown = controller_.showFileListPanel.value();
  const auto& device = controller_.panelDevice.value();
  if (!shown && !device) {
    hide();
    wasShown_ = false;
    slide_.stop();
    shownRight_ = -1;
    return;
  }
  QWidget* column = parentWidget();
  if (!column) return;
  const double width = column->width();
  const bool opened = shown && !wasShown_;
  wasShown_ = shown;
  if (opened || device != shownDevice_) refreshContent(true);
  const double target = std::clamp(controller_.panelRight.value(), 0.0, width);
  resize(column->width(), column->height());
  show();
  raise();
  if (shownRight_ < 0 || controller_.panelDragging.value()) {
    slide_.stop();
    shownRight_ = target;
    move(int(target), 0);
    return;
  }
  slideTo(target);
}

void CloudFileListSlidePanel::slideTo(double target) {
  if (std::abs(target - shownRight_) < 0.5 && !slide_.isRunning()) return;
  const double from = pos().x();
  shownRight_ = target;
  slide_.start(this, kSlide, QEasingCurve::OutCubic, [this, from, target](double eased) {
    move(int(std::round(from + (target - from) * eased)), 0);
  });
}

void CloudFileListSlidePanel::refreshContent(bool rebuildFiles) {
  const auto device = controller_.panelDevice.value();
  shownDevice_ = device;
  title_->setText(device ? title_->fontMetrics().elidedText(
                               panelTitleText(controller_.state().selectDate.value(), device->name.value()),
                               Qt::ElideRight, std::max(40, title_->width()))
                         : QString());
  title_->setToolTip(device ? panelTitleText(controller_.state().selectDate.value(), device->name.value()) : QString());
  if (!device || !rebuildFiles) return;
  if (files_) {
    layout_->removeWidget(files_);
    files_->deleteLater();
  }
  const int height = std::max(0, (parentWidget() ? parentWidget()->height() : this->height()) - 52);
  auto adapter = std::make_shared<CloudReplayTimelineFilePanelAdapter>(controller_, deviceLogic_, controller_.state());
  files_ = new widgets::ReplayTimelineFileListPanel({device}, height, std::move(adapter), this);
  files_->setObjectName(QStringLiteral("cloudReplayFileListPanel"));
  files_->enablePlayback = true;
  files_->enableBatchActions = true;
  files_->enableItemActions = true;
  layout_->addWidget(files_, 1);
}

void CloudFileListSlidePanel::refreshStatus() {
  const bool loading = controller_.panelLoading.value();
  const auto& error = controller_.panelErrorMessage.value();
  const bool failed = error && !error->isEmpty();
  status_->setVisible(loading || failed);
  retry_->setVisible(failed && !loading);
  statusRing_->setVisible(loading);
  errorIcon_->setVisible(failed && !loading);
  const auto theme = widgets::currentTheme();
  const QColor red = widgets::colourOf(theme.error);
  statusText_->setText(loading ? shell::trKey("文件列表加载中...") : (failed ? *error : QString()));
  QPalette text = statusText_->palette();
  text.setColor(QPalette::WindowText, failed && !loading ? red : widgets::colourOf(theme.onSurface));
  statusText_->setPalette(text);
  QPalette back = status_->palette();
  back.setColor(QPalette::Window, widgets::withOpacity(failed && !loading ? red : widgets::colourOf(theme.primary), 0.06));
  status_->setPalette(back);
}

bool CloudFileListSlidePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != header_) return QWidget::eventFilter(watched, event);
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return QWidget::eventFilter(watched, event);
  const double x = mouse->globalPosition().x();
  const int64_t now = core::Clock::instance().monotonicMs();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) break;
      controller_.panelDragging.set(true);
      dragLastX_ = x;
      dragLastMs_ = now;
      dragSpeed_ = 0;
      return true;
    case QEvent::MouseMove: {
      if (!controller_.panelDragging.value()) break;
      const double width = columnWidth();
      const double dx = x - dragLastX_;
      const int64_t dt = std::max<int64_t>(1, now - dragLastMs_);
      dragSpeed_ = dx * 1000.0 / double(dt);
      dragLastX_ = x;
      dragLastMs_ = now;
      controller_.panelRight.set(std::clamp(controller_.panelRight.value() + dx, 0.0, width));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!controller_.panelDragging.value()) break;
      controller_.panelDragging.set(false);
      // A pointer that rested before letting go flings nothing.
      const double speed = now - dragLastMs_ > 100 ? 0.0 : dragSpeed_;
      const double width = columnWidth();
      if (panelDragCloses(controller_.panelRight.value(), width, speed))
        controller_.closeFileListPanel(width);
      else
        controller_.panelRight.set(0.0);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
