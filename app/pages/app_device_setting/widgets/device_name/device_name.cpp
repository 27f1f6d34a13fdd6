#include "pages/app_device_setting/widgets/device_name/device_name.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using widgets::colourOf;
using widgets::currentTheme;

DeviceName::DeviceName(DeviceNameLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "DeviceName", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("设备名称"));
  auto* row = new QHBoxLayout;
  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("deviceNameField"));
  field_->setFixedHeight(35);
  field_->setMinimumWidth(240);
  const auto theme = currentTheme();
  field_->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 6px; padding: 0 10px;"
                                       " background: %1; color: %2; }")
                            .arg(colourOf(theme.isDark() ? 0xFF3A3A3A : 0xFFEFEFEF).name(),
                                 colourOf(theme.onSurface).name()));
  save_ = new QPushButton(shell::trKey("保存"));
  save_->setObjectName(QStringLiteral("saveNameButton"));
  save_->setFixedHeight(35);
  save_->setCursor(Qt::PointingHandCursor);
  save_->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; padding: 0 18px;"
                                      " background: %1; color: white; }"
                                      " QPushButton:disabled { background: %2; }")
                           .arg(colourOf(theme.primary).name(), colourOf(theme.primary).lighter(150).name()));
  row->addWidget(field_, 1);
  row->addWidget(save_);
  row->addStretch(2);
  column->addLayout(row);
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    logic_.textFieldControl.set(text.toStdString());
    logic_.updateSaveButton();
  });
  connect(save_, &QPushButton::clicked, this,
          [this] { core::launch(logic_.saveDeviceName(field_->text().toStdString()), "device rename"); });
  logic_.textFieldControl.listen(this, [this](const std::string& text) {
    if (field_->text().toStdString() != text) field_->setText(QString::fromStdString(text));
  });
  state_.saveNameBtnState.listen(this, [this](const auto&) { refresh(); });
  state_.isSaveButtonDisabled.listen(this, [this](const auto&) { refresh(); });
  field_->setText(QString::fromStdString(logic_.textFieldControl.value()));
  follow();
}

void DeviceName::watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) {
  into.push_back(device.name.listen([this](const auto&) {
    logic_.updateSaveButton();
  }));
}

void DeviceName::refresh() {
  const bool saving = state_.saveNameBtnState.value() == 1;
  save_->setText(saving ? QStringLiteral("\u2026") : shell::trKey("保存"));
  save_->setEnabled(!saving && !state_.isSaveButtonDisabled.value());
}

}  // namespace pages
