// The reboot confirmation: the message, "取消" and "确定" (a spinner while a reboot
// request runs). "确定" starts the reboot without waiting and closes the dialog.
#pragma once

#include <functional>

#include "core/rx.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {

class RebootDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  static constexpr int kButtonHeight = 50;
  static constexpr int kRadius = 16;

  RebootDialog(QWidget* host, const QString& message, core::Rx<bool>& rebootFlag, std::function<void()> reboot);

 protected:
  int cardWidth(const QRect& area) const override { return area.width() / 4; }
};

}  // namespace pages
