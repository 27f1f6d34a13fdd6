#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"

#include <QAction>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/service_locator.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_date_header.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_row.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_file_list_slide_panel.h"
#include "pages/common/replay_device_list_rules.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace {

constexpr int kCountWidth = replay_list::kCountWidth;
constexpr int kFloatingMargin = 8;
constexpr double kFloatingStartScale = 0.98;

}  // namespace

CloudDeviceList::CloudDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent)
    : QWidget(parent), deviceLogic_(deviceLogic) {
  setObjectName(QStringLiteral("cloudDeviceList"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto& locator = core::Locator::global();
  controller_ = dynamic_cast<AppCloudPlayLogic*>(locator.tryFind<CloudDeviceListLogic>(AppCloudPlayState::kTypeName));
  sync_ = locator.tryFind<widgets::DeviceVideoSyncService>();
  if (!controller_) return;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new CloudDateHeader(*controller_, this);
  column->addWidget(header_);

  searchController_ = std::make_shared<widgets::DeviceSearchController>();
  searchController_->text = controller_->searchQuery.value();
  widgets::DeviceListWidget::Options options;
  options.controller = &deviceLogic_;
  options.showSearch = false;
  options.showFilters = true;
  options.enableReorder = false;
  options.searchController = searchController_;
  options.customHeader = buildListHeader();
  options.itemBuilder = [this](const widgets::DeviceListWidget::Entry& entry, bool, int) -> QWidget* {
    return new CloudDeviceRow(*controller_, sync_, entry, [this] { return double(width()); });
  };
  list_ = new widgets::DeviceListWidget(std::move(options));
  list_->setObjectName(QStringLiteral("cloudDeviceListRows"));
  column->addWidget(list_, 1);

  // The floating picker: a surface below the date row that closes it on a tap outside,
  // and the calendar at its top centre.
  catcher_ = new QWidget(this);
  catcher_->setObjectName(QStringLiteral("cloudFloatingCatcher"));
  catcher_->installEventFilter(this);
  floating_ = cloud_play::cloudCalendarPanel(*controller_, true, this);
  for (QWidget* overlay : {catcher_, floating_}) overlay->hide();

  dimming_ = new CloudPanelDimming(*controller_, this);
  panel_ = new CloudFileListSlidePanel(*controller_, deviceLogic_, this);

  const auto count = [this](auto&&...) { refreshCount(); };
  deviceLogic_.state().filteredDevices.listen(this, count);
  controller_->state().selectedDevices.listen(this, count);
  const auto floatingAgain = [this](auto&&...) { refreshFloating(); };
  controller_->showDatePicker.listen(this, floatingAgain);
  controller_->calendarFloating.listen(this, floatingAgain);
  const auto dim = [this](auto&&...) {
    dimming_->refresh();
    placeOverlays();
  };
  controller_->showFileListPanel.listen(this, dim);
  controller_->panelRight.listen(this, dim);
  controller_->searchQuery.listen(this, [this](const QString& text) {
    if (search_->text() != text) search_->setText(text);
  });
  core::followLanguage(count_, [this] { refreshCount(); });
  refreshFloating();
}

CloudDeviceList::~CloudDeviceList() = default;

QString CloudDeviceList::countText(int sumCount, int selected, int count) {
  return replay_list::countText(sumCount, selected, count);
}

QWidget* CloudDeviceList::buildListHeader() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("cloudDeviceListHeader"));
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(8, 4, 8, 4);
  line->setSpacing(6);
  const QColor ink = widgets::colourOf(widgets::currentTheme().onSurface);
  search_ = new QLineEdit(controller_->searchQuery.value(), box);
  search_->setObjectName(QStringLiteral("cloudDeviceSearch"));
  search_->setFixedHeight(40);
  search_->addAction(QIcon(widgets::panelIcon(widgets::PanelIcon::search, ink, 18)), QLineEdit::LeadingPosition);
  clear_ = search_->addAction(QIcon(widgets::panelIcon(widgets::PanelIcon::clear, ink, 18)), QLineEdit::TrailingPosition);
  clear_->setObjectName(QStringLiteral("cloudDeviceSearchClear"));
  clear_->setVisible(!search_->text().isEmpty());
  core::followLanguage(search_, [field = search_, clear = clear_] {
    field->setPlaceholderText(shell::trKey("搜索设备"));
    clear->setToolTip(shell::trKey("清除搜索"));
  });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    searchController_->text = text;
    if (controller_->searchQuery.value() != text) controller_->updateSearchKeyword(text);
  });
  connect(clear_, &QAction::triggered, this, [this] { controller_->clearSearchKeyword(); });
  line->addWidget(search_, 1);
  count_ = new QLabel(box);
  count_->setObjectName(QStringLiteral("cloudDeviceCount"));
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  count_->setMaximumWidth(kCountWidth);
  line->addWidget(count_);
  refresh_ = new QToolButton(box);
  refresh_->setObjectName(QStringLiteral("cloudSummaryRefresh"));
  refresh_->setAutoRaise(true);
  refresh_->setIcon(QIcon(widgets::panelIcon(widgets::PanelIcon::refresh, ink, 20)));
  core::followLanguage(refresh_, [button = refresh_] { button->setToolTip(shell::trKey("刷新摘要")); });
  connect(refresh_, &QToolButton::clicked, this, [this] { controller_->updateAllCloudMark(); });
  line->addWidget(refresh_);
  return box;
}

void CloudDeviceList::refreshCount() {
  const QString text = countText(static_cast<int>(deviceLogic_.state().filteredDevices.value().size()),
                                 static_cast<int>(controller_->state().selectedDevices.value().size()),
                                 controller_->state().maxSelectedDevices);
  count_->setToolTip(text);
  count_->setText(count_->fontMetrics().elidedText(text, Qt::ElideRight, kCountWidth));
}

void CloudDeviceList::refreshFloating() {
  const bool shown = controller_->showDatePicker.value() && controller_->calendarFloating.value();
  if (shown == floatingShown_) return;
  floatingShown_ = shown;
  placeOverlays();
  // Shown: fades in growing from 98 % (ease-out); hidden: fades out (ease-in). Only a
  // shown picker takes input.
  catcher_->setVisible(shown);
  floating_->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  const QRect full = floating_->geometry();
  auto* effect = new QGraphicsOpacityEffect(floating_);
  floating_->setGraphicsEffect(effect);
  floating_->show();
  floating_->raise();
  if (panel_) {
    dimming_->raise();
    panel_->raise();
  }
  const auto curve = shown ? QEasingCurve::OutCubic : QEasingCurve::InCubic;
  fade_.start(
      this, kFloatingFade, curve,
      [this, shown, full](double eased) {
        const double progress = shown ? eased : 1.0 - eased;
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(floating_->graphicsEffect())) fade->setOpacity(progress);
        const double scale = kFloatingStartScale + (1.0 - kFloatingStartScale) * progress;
        const int w = int(full.width() * scale);
        const int h = int(full.height() * scale);
        floating_->setGeometry(full.center().x() - w / 2, full.top(), w, h);
      },
      [this, shown, full] {
        floating_->setGeometry(full);
        floating_->setGraphicsEffect(nullptr);
        if (!shown) floating_->hide();
      });
}

void CloudDeviceList::placeOverlays() {
  if (!controller_) return;
  const int top = header_->dateRowHeight();
  catcher_->setGeometry(0, top, width(), std::max(0, height() - top));
  if (!fade_.isRunning())
    floating_->setGeometry(kFloatingMargin, top, std::max(0, width() - 2 * kFloatingMargin),
                           cloud_play::kCalendarPanelHeight);
  dimming_->setGeometry(rect());
  dimming_->refresh();
  panel_->place();
}

void CloudDeviceList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

bool CloudDeviceList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == catcher_ && event->type() == QEvent::MouseButtonPress) {
    controller_->closeDatePicker();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
