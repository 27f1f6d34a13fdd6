#include "pages/app_add_device/widgets/top_title/top_title_widget.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "pages/app_add_device/app_add_device_logic.h"
#include "pages/app_add_device/cammer_cell/add_list_columns.h"
#include "pages/app_add_device/found_devices.h"
#include "pages/app_add_device/widgets/top_title/manual_add_dialog.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/alert_dialog.h"

namespace pages::app_add_device {
namespace top_title_widget {
namespace {

constexpr int kHeadingSize = 18;
constexpr int kButtonHeight = 32;
constexpr int kHeaderHeight = 44;
constexpr int kManualPadding = 20;
constexpr int kSpinnerSide = 14;
constexpr const char* kSpinner = "icons/loadimage2.gif";

struct SortColumnLabel {
  AddListColumn column;
  const char* label;
  const char* key;
  bool vuid;
};
constexpr SortColumnLabel kSortColumns[] = {
    {AddListColumn::id, shell::trNoop("设备ID"), "id", false},      {AddListColumn::uid, shell::trNoop("设备UID"), "uid", true},
    {AddListColumn::type, shell::trNoop("设备类型"), "type", false}, {AddListColumn::ip, shell::trNoop("IP"), "ip", false},
    {AddListColumn::version, shell::trNoop("系统版本"), "ver", false}, {AddListColumn::operation, shell::trNoop("操作"), "op", false},
    {AddListColumn::status, shell::trNoop("状态"), "status", false},
};

struct FilterButton {
  const char* label;
  const char* key;
};
constexpr FilterButton kFilters[] = {{shell::trNoop("全部"), "all"}, {shell::trNoop("未添加"), "unadded"}, {shell::trNoop("已添加"), "added"}};

QPushButton* button(const QString& text, const char* name, bool filled, const QColor& primary) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedHeight(kButtonHeight);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(filled ? QStringLiteral("QPushButton{background:%1;color:white;border:1px solid %1;border-radius:4px;"
                                           "padding:0 12px;}")
                                .arg(primary.name())
                          : QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;"
                                           "border-radius:4px;padding:0 12px;}")
                                .arg(primary.name()));
  return b;
}

}  // namespace
}  // namespace top_title_widget

using namespace top_title_widget;

TopTitleWidget::TopTitleWidget(AppAddDeviceLogic& logic, QWidget* parent)
    : QWidget(parent), devicePassword(QString::fromLatin1(kDefaultDevicePassword)), logic_(logic),
      column_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("addDeviceTopTitle"));
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  auto& state = logic_.state();
  const auto changed = [this](const auto&) { rebuild(); };
  state.isSearch.listen(this, changed);
  state.devices.listen(this, changed);
  state.filteredDevices.listen(this, changed);
  state.currentFilter.listen(this, changed);
  state.currentSortKey.listen(this, changed);
  state.isSortAscending.listen(this, changed);
  state.selectedDeviceIds.listen(this, changed);
  widgets::rebuildOnThemeChange(this, [this] { rebuild(); });
  core::rebuildAfterLanguageChange(this, [this] { rebuild(); });
  rebuild();
}

void TopTitleWidget::rebuild() {
  QWidget* old = body_;
  body_ = new QWidget;
  const auto swap = qScopeGuard([&] { core::swapIntoLayout(*column_, old, body_, core::OldWidget::deleteLater); });
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(10);
  auto* heading = new QLabel(shell::trKey("局域网添加"));
  QFont font = heading->font();
  font.setPixelSize(kHeadingSize);
  font.setBold(true);
  heading->setFont(font);
  body->addWidget(heading);
  body->addWidget(controlRow());
  body->addWidget(headerRow());
}

QWidget* TopTitleWidget::controlRow() {
  auto& state = logic_.state();
  const QColor primary = widgets::colourOf(widgets::currentTheme().primary);
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  if (state.isSearch.value()) {
    auto* stop = button(shell::trKey("终止搜索"), "addDeviceStop", true, primary);
    stop->setLayout(new QHBoxLayout);
    stop->layout()->setContentsMargins(6, 0, 0, 0);
    stop->layout()->addWidget(new widgets::AnimatedPicture(kSpinner, kSpinnerSide));
    stop->setStyleSheet(stop->styleSheet() + QStringLiteral("QPushButton{padding-left:24px;}"));
    connect(stop, &QPushButton::clicked, this, [this] { logic_.topTitle().stopClicked(); });
    layout->addWidget(stop);
  } else {
    auto* search = button(shell::trKey("搜索"), "addDeviceSearch", false, primary);
    connect(search, &QPushButton::clicked, this, [this] { logic_.topTitle().searchClicked(); });
    layout->addWidget(search);
  }

  auto* oneClick = button(shell::trKey("一键添加"), "addDeviceBatch", false, primary);
  connect(oneClick, &QPushButton::clicked, this, [this] {
    if (logic_.state().selectedDeviceIds.value().empty()) {
      widgets::AlertDialogSpec spec;
      spec.title = shell::trKey("提示");
      spec.message = shell::trKey("请先选择要添加的设备");
      spec.actions = {{shell::trKey("确定"), {}}};
      core::launch([](QWidget* context, widgets::AlertDialogSpec alert) -> QCoro::Task<void> {
        (void)co_await widgets::showAlertDialog(context, std::move(alert));
      }(this, std::move(spec)), "add device choose first");
      return;
    }
    core::launch(logic_.addSelectedDevices(this), "add device batch");
  });
  layout->addWidget(oneClick);

  const QString manualText = shell::trKey("手动添加");
  auto* manual = button(manualText, "addDeviceManual", false, primary);
  manual->setFixedWidth(QFontMetrics(manual->font()).horizontalAdvance(manualText) + kManualPadding + 24);
  connect(manual, &QPushButton::clicked, this, [this] { _showManualAddDeviceDialog(this, logic_); });
  layout->addWidget(manual);

  auto* total = new QLabel(shell::trKey("总数") + QStringLiteral(" ") +
                           QString::number(logic_.topTitle().getDisplayDevices().size()));
  total->setObjectName(QStringLiteral("addDeviceTotal"));
  layout->addWidget(total);
  layout->addStretch(1);

  for (const FilterButton& filter : kFilters) {
    const bool active = state.currentFilter.value() == filter.key;
    auto* b = button(shell::trKey(filter.label), "addDeviceFilter", active, primary);
    b->setProperty("filterKey", QString::fromLatin1(filter.key));
    connect(b, &QPushButton::clicked, this, [this, key = std::string(filter.key)] {
      logic_.state().currentFilter.set(key);
      logic_.topTitle().filterDevices(key);
    });
    layout->addWidget(b);
  }
  return row;
}

QWidget* TopTitleWidget::headerRow() {
  auto& state = logic_.state();
  TopTitleLogic& title = logic_.topTitle();
  const QColor primary = widgets::colourOf(widgets::currentTheme().primary);
  // The texts take the theme's colour, not the palette's.
  const QString text = widgets::colourOf(widgets::currentTheme().onSurface).name();
  auto* band = new QWidget;
  band->setObjectName(QStringLiteral("addDeviceHeader"));
  band->setFixedHeight(kHeaderHeight);
  band->setAttribute(Qt::WA_StyledBackground);
  band->setStyleSheet(QStringLiteral("#addDeviceHeader{background:%1;border-radius:4px;}")
                          .arg(widgets::withOpacity(primary, 0.08).name(QColor::HexArgb)));
  auto* layout = new QHBoxLayout(band);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  const std::string& filter = state.currentFilter.value();
  auto* checkHolder = new QWidget;
  auto* checkLayout = new QHBoxLayout(checkHolder);
  checkLayout->setContentsMargins(0, 0, 0, 0);
  if (title.hasUnaddedDevices() && (filter == "all" || filter == "unadded")) {
    auto* all = new QCheckBox;
    all->setObjectName(QStringLiteral("addDeviceSelectAll"));
    all->setChecked(title.areAllUnaddedDevicesSelected());
    connect(all, &QCheckBox::clicked, this, [this](bool on) {
      if (on) {
        logic_.topTitle().selectAllUnaddedDevices();
      } else {
        logic_.topTitle().unselectAllDevices();
      }
    });
    checkLayout->addStretch(1);
    checkLayout->addWidget(all);
    checkLayout->addStretch(1);
  }
  addColumn(*layout, AddListColumn::check, checkHolder);
  auto* number = new QLabel(shell::trKey("序号"));
  number->setAlignment(Qt::AlignCenter);
  number->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(text));
  addColumn(*layout, AddListColumn::order, number);

  for (const SortColumnLabel& column : kSortColumns) {
    const bool active = state.currentSortKey.value() == column.key;
    const QString arrow = !active ? QStringLiteral(" ⇅") : (state.isSortAscending.value() ? QStringLiteral(" ↑") : QStringLiteral(" ↓"));
    const QString label = (column.vuid ? asVuidText(column.label) : shell::trKey(column.label)) + arrow;
    auto* b = new QPushButton(label);
    b->setObjectName(QStringLiteral("addDeviceSort"));
    b->setProperty("sortKey", QString::fromLatin1(column.key));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;}").arg(active ? primary.name() : text));
    connect(b, &QPushButton::clicked, this, [this, key = std::string(column.key)] { logic_.topTitle().toggleSort(key); });
    addColumn(*layout, column.column, b);
  }
  return band;
}

void TopTitleWidget::_showManualAddDeviceDialog(QWidget* context, AppAddDeviceLogic& logic) {
  core::launch(showManualAddDeviceDialog(context, logic, *this), "manual add dialog");
}

}  // namespace pages::app_add_device
