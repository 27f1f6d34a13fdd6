#include "pages/app_add_device/cammer_cell/add_list_cell_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/coro.h"
#include "pages/app_add_device/cammer_cell/add_device_cell_logic.h"
#include "pages/app_add_device/cammer_cell/add_list_columns.h"
#include "pages/app_add_device/cammer_cell/copyable_text.h"
#include "pages/app_add_device/found_devices.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::app_add_device {
namespace add_list_cell {
namespace {

constexpr uint32_t kGrey = 0xFF9E9E9E;
constexpr uint32_t kOrange = 0xFFFF9800;
constexpr uint32_t kGreen = 0xFF4CAF50;
constexpr int kTagSpacing = 4;
constexpr int kTagTextSize = 13;

QString rgba(const QColor& colour) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF());
}

QLabel* tagLabel(const StatusTag& tag) {
  const QColor colour = widgets::colourOf(tag.colour);
  auto* label = new QLabel(shell::trKey(tag.key));
  label->setObjectName(QStringLiteral("addListTag"));
  label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %1;border-radius:4px;"
                                      "padding:1px 4px;font-size:%3px;}")
                           .arg(rgba(colour), rgba(widgets::withOpacity(colour, 0.2)))
                           .arg(kTagTextSize - 1));
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return label;
}

QWidget* centred(QWidget* child) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  layout->addWidget(child);
  layout->addStretch(1);
  return holder;
}

}  // namespace
}  // namespace add_list_cell

using namespace add_list_cell;

std::vector<StatusTag> statusTags(const widgets::WiredModel& model, uint32_t primary) {
  std::vector<StatusTag> tags;
  const bool bound = model.has(widgets::WiredModel::bound);
  const bool mine = model.has(widgets::WiredModel::boundToMe);
  const bool added = model.has(widgets::WiredModel::added);
  if (added) tags.push_back({shell::trNoop("已添加"), kGrey});
  if (bound && mine) tags.push_back({shell::trNoop("本用户绑定"), primary});
  if (bound && !mine) tags.push_back({shell::trNoop("他人绑定"), kOrange});
  if (!bound && !added) tags.push_back({shell::trNoop("未绑定"), kGreen});
  return tags;
}

AddListCell::AddListCell(AddDeviceCellLogic& logic, widgets::WiredModel model, int order, QWidget* parent)
    : QWidget(parent), logic_(logic), model_(std::move(model)), order_(order) {
  setObjectName(QStringLiteral("addListCell"));
  setFixedHeight(kHeight);
  const auto theme = widgets::currentTheme();
  const bool addable = isDeviceAddable(model_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  check_ = new QCheckBox;
  check_->setObjectName(QStringLiteral("addListCheck"));
  check_->setChecked(logic_.cellState().selectedDeviceIds.value().count(model_.id) != 0);
  check_->setEnabled(addable);
  connect(check_, &QCheckBox::clicked, this, [this] { logic_.toggleSelected(model_.id); });
  addColumn(*row, AddListColumn::check, centred(check_));

  auto* number = new QLabel(QString::number(order_));
  number->setAlignment(Qt::AlignCenter);
  addColumn(*row, AddListColumn::order, number);
  addColumn(*row, AddListColumn::id, new CopyableText(QString::fromStdString(model_.id)));
  addColumn(*row, AddListColumn::uid, new CopyableText(QString::fromStdString(model_.uid)));
  addColumn(*row, AddListColumn::type, new CopyableText(QString::fromStdString(model_.defaultName)));
  addColumn(*row, AddListColumn::ip, new CopyableText(QString::fromStdString(model_.ip)));
  addColumn(*row, AddListColumn::version, new CopyableText(QString::fromStdString(model_.systemVer)));

  add_ = new QPushButton(shell::trKey("添加"));
  add_->setObjectName(QStringLiteral("addListAdd"));
  add_->setFlat(true);
  add_->setEnabled(addable);
  const QColor addColour = addable ? widgets::colourOf(theme.primary) : widgets::colourOf(kGrey);
  add_->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;}").arg(addColour.name()));
  connect(add_, &QPushButton::clicked, this, [this] {
    core::launch(logic_.onAddClick(model_, window()), "add device");
  });
  addColumn(*row, AddListColumn::operation, centred(add_));

  auto* tags = new QWidget;
  auto* tagRow = new QHBoxLayout(tags);
  tagRow->setContentsMargins(0, 0, 0, 0);
  tagRow->setSpacing(kTagSpacing);
  tagRow->addStretch(1);
  for (const StatusTag& tag : statusTags(model_, theme.primary)) {
    tagRow->addWidget(tagLabel(tag), 0, Qt::AlignVCenter);
    tags_.push_back(tag.key);
  }
  tagRow->addStretch(1);
  addColumn(*row, AddListColumn::status, tags);
}

}  // namespace pages::app_add_device
