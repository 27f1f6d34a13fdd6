#include "pages/app_device_setting/widgets/call_mode/call_mode.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pages {

using app_device_setting::OptionCard;

CallMode::CallMode(CallModeLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "CallMode", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("通话模式"));
  auto* row = new QHBoxLayout;
  row->setSpacing(150 - 80);
  intercom_ = new OptionCard(QStringLiteral("\u25CE"), "对讲模式", "仅单向对讲，但对讲声音更清晰",
                             [this] { logic_.clickOneSelected(); });
  phone_ = new OptionCard(QStringLiteral("\u260E"), "电话模式", "支持双向通话，操作体验更方便",
                          [this] { logic_.clickTwoSelected(); });
  row->addWidget(intercom_);
  row->addWidget(phone_);
  row->addStretch(1);
  column->addLayout(row);
  state_.currentIntercom.listen(this, [this](const auto&) { refresh(); });
  follow();
}

void CallMode::refresh() {
  const bool phone = state_.currentIntercom.value();
  intercom_->setSelected(!phone);
  phone_->setSelected(phone);
}

}  // namespace pages
