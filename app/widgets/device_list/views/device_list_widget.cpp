#include "widgets/device_list/views/device_list_widget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_rows_view.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
namespace device_list_widget {
namespace {

constexpr int kShadowWidth = 5;
constexpr double kShadowOpacity = 0.10;
constexpr int kSearchRowHeight = 60;
constexpr int kChipIconSide = 16;
constexpr int kChipRowHeight = 40;
constexpr int kGapAboveList = 6;
constexpr int kGapBelowList = 8;
constexpr int kEmptyIconSide = 64;
constexpr int kIconButtonSide = 20;

PanelIcon chipIconOf(const std::string& name) {
  if (name == "wifi") return PanelIcon::wifi;
  if (name == "wifi_off") return PanelIcon::wifiOff;
  return PanelIcon::allInclusive;
}

QString rgba(const QColor& colour) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

QWidget* centredNotice(QWidget* mark, const char* key, const QColor& textColour) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  column->addWidget(mark, 0, Qt::AlignHCenter);
  auto* label = new QLabel;
  core::followLanguage(label, [label, key] { label->setText(shell::trKey(key)); });
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, textColour);
  label->setPalette(palette);
  column->addSpacing(12);
  column->addWidget(label, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

}  // namespace
}  // namespace device_list_widget

using namespace device_list_widget;

DeviceListWidget::DeviceListWidget(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), controller_(options_.controller) {
  if (!options_.searchController) options_.searchController = std::make_shared<DeviceSearchController>();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kShadowWidth, 0, 0, 0);
  column->setSpacing(0);

  if (options_.customHeader) column->addWidget(options_.customHeader);
  if (options_.showSearch) column->addWidget(buildSearchRow());

  auto* chipScroller = new QScrollArea;
  chipScroller->setFrameShape(QFrame::NoFrame);
  chipScroller->setFixedHeight(kChipRowHeight);
  chipScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroller->setWidgetResizable(true);
  auto* chipRow = new QWidget;
  chip_layout_ = new QHBoxLayout(chipRow);
  chip_layout_->setContentsMargins(10, 4, 10, 4);
  chip_layout_->setSpacing(8);
  chipScroller->setWidget(chipRow);
  chipScroller->viewport()->setAutoFillBackground(false);
  chipRow->setAutoFillBackground(false);
  column->addWidget(chipScroller);
  column->addSpacing(kGapAboveList);

  list_area_ = new QStackedWidget;
  const shell::AppThemeData theme = currentTheme();
  const QColor grey = colourOf(0xFF9E9E9E);
  list_area_->addWidget(
      centredNotice(new ProgressSpinner, shell::trNoop("正在加载设备列表..."), colourOf(theme.onSurface)));
  auto* devicesIcon = new QLabel;
  devicesIcon->setPixmap(panelIcon(PanelIcon::devices, grey, kEmptyIconSide, devicePixelRatioF()));
  list_area_->addWidget(centredNotice(devicesIcon, shell::trNoop("没有找到设备"), grey));
  const bool reorderable = options_.enableReorder && static_cast<bool>(options_.onReorder);
  rows_ = new DeviceRowsView(options_.itemBuilder, reorderable ? options_.onReorder : nullptr,
                             reorderable ? options_.reorderProxyDecorator : nullptr);
  list_area_->addWidget(rows_);
  column->addWidget(list_area_, 1);
  column->addSpacing(kGapBelowList);

  if (controller_) {
    AppDeviceState& state = controller_->state();
    state.deviceListController.attach(rows_);
    const auto list = [this](const auto&) { rebuildList(); };
    state.isLoading.listen(this, list);
    state.filteredDevices.listen(this, list);
    state.selectedDeviceIndex.listen(this, list);
    const auto chips = [this](const auto&) { rebuildChips(); };
    state.deviceFilters.listen(this, chips);
    state.selectedFilterId.listen(this, chips);
    state.searchKeyword.listen(this, [this](const auto&) {
      if (clear_action_) clear_action_->setVisible(!search_field_->text().isEmpty());
    });
  }
  followTheme(this);
  if (auto* theme = core::tryFind<shell::AppThemeController>()) {
    connect(theme, &shell::AppThemeController::updated, this, &DeviceListWidget::rebuildChips);
  }
  rebuildChips();
  rebuildList();
}

DeviceListWidget::~DeviceListWidget() = default;

QWidget* DeviceListWidget::buildSearchRow() {
  auto* row = new QWidget;
  row->setFixedHeight(kSearchRowHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(10, 10, 6, 10);
  layout->setSpacing(4);
  const QColor ink = colourOf(currentTheme().onSurfaceVariant);

  search_field_ = new QLineEdit;
  search_field_->addAction(QIcon(panelIcon(PanelIcon::search, ink, kIconButtonSide, devicePixelRatioF())),
                           QLineEdit::LeadingPosition);
  clear_action_ = search_field_->addAction(
      QIcon(panelIcon(PanelIcon::clear, ink, kIconButtonSide, devicePixelRatioF())), QLineEdit::TrailingPosition);
  core::followLanguage(search_field_, [field = search_field_, clear = clear_action_] {
    field->setPlaceholderText(shell::trKey("搜索设备"));
    clear->setToolTip(shell::trKey("清除搜索"));
  });
  {
    const QSignalBlocker quiet(search_field_);
    search_field_->setText(options_.searchController->text);
  }
  clear_action_->setVisible(!search_field_->text().isEmpty());
  connect(search_field_, &QLineEdit::textChanged, this, &DeviceListWidget::onSearchTextChanged);
  connect(clear_action_, &QAction::triggered, this, [this] { search_field_->clear(); });
  layout->addWidget(search_field_, 1);

  if (!options_.customHeader) {
    refresh_button_ = new QToolButton;
    refresh_button_->setAutoRaise(true);
    core::followLanguage(refresh_button_,
                         [button = refresh_button_] { button->setToolTip(shell::trKey("刷新列表")); });
    refresh_button_->setIcon(QIcon(panelIcon(PanelIcon::refresh, ink, kIconButtonSide, devicePixelRatioF())));
    refresh_button_->setIconSize(QSize(kIconButtonSide, kIconButtonSide));
    connect(refresh_button_, &QToolButton::clicked, this, &DeviceListWidget::refresh);
    layout->addWidget(refresh_button_);
    if (options_.refreshTrailing) layout->addWidget(options_.refreshTrailing);
  }
  return row;
}

void DeviceListWidget::onSearchTextChanged(const QString& text) {
  options_.searchController->text = text;
  clear_action_->setVisible(!text.isEmpty());
  if (controller_) controller_->setSearchKeyword(text.toStdString());
}

void DeviceListWidget::refresh() {
  if (options_.onRefresh) {
    options_.onRefresh();
    return;
  }
  if (controller_) core::launch(controller_->refreshData(), "refresh the device list");
}

void DeviceListWidget::rebuildChips() {
  for (QToolButton* chip : chips_) {
    chip->hide();
    chip->deleteLater();
  }
  chips_.clear();
  while (chip_layout_->count() > 0) delete chip_layout_->takeAt(0);
  if (!controller_) return;
  const AppDeviceState& state = controller_->state();
  const shell::AppThemeData theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  for (const DeviceFilter& filter : state.deviceFilters.value()) {
    const bool selected = state.selectedFilterId.value() == filter.id;
    const QColor ink = selected ? primary : colourOf(theme.onSurfaceVariant);
    auto* chip = new QToolButton;
    chip->setObjectName(QString::fromStdString(filter.id));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setIcon(QIcon(panelIcon(chipIconOf(filter.icon), ink, kChipIconSide, devicePixelRatioF())));
    chip->setIconSize(QSize(kChipIconSide, kChipIconSide));
    core::followLanguage(chip, [chip, label = filter.label] { chip->setText(shell::trKey(label)); });
    chip->setProperty("selected", selected);
    chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 14px; padding: 3px 10px 3px "
                                       "8px; spacing: 2px; color: %2; background: %3; }")
                            .arg(rgba(selected ? primary : withOpacity(colourOf(theme.outline), 0.5)), rgba(ink),
                                 rgba(selected ? withOpacity(primary, 0.12) : QColor(Qt::transparent))));
    connect(chip, &QToolButton::clicked, this, [this, id = filter.id] {
      if (!controller_ || controller_->state().selectedFilterId.value() == id) return;
      controller_->selectFilter(id);
    });
    chip_layout_->addWidget(chip);
    chips_.push_back(chip);
  }
  chip_layout_->addStretch(1);
}

void DeviceListWidget::rebuildList() {
  if (!controller_) {
    list_area_->setCurrentIndex(static_cast<int>(ListArea::empty));
    return;
  }
  const AppDeviceState& state = controller_->state();
  if (state.isLoading.value()) {
    list_area_->setCurrentIndex(static_cast<int>(ListArea::loading));
    return;
  }
  const auto& entries = state.filteredDevices.value();
  if (entries.empty()) {
    list_area_->setCurrentIndex(static_cast<int>(ListArea::empty));
    return;
  }
  rows_->show(entries, state.selectedDeviceIndex.value());
  list_area_->setCurrentIndex(static_cast<int>(ListArea::rows));
}

DeviceListWidget::ListArea DeviceListWidget::listArea() const {
  return static_cast<ListArea>(list_area_->currentIndex());
}

void DeviceListWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient shadow(0, 0, kShadowWidth, 0);
  shadow.setColorAt(0, QColor(0, 0, 0, 0));
  shadow.setColorAt(1, withOpacity(Qt::black, kShadowOpacity));
  painter.fillRect(QRect(0, 0, kShadowWidth, height()), shadow);
}

}  // namespace widgets
