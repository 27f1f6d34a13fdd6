/*
 * Asks the question in an alert dialog and turns the pressed button and the tick box into one
 * answer. The coroutine suspends until the dialog closes.
 */
#include "pages/app_cloud_play/cloud_audio_switch_dialog.h"

#include <memory>

#include "translations/tr.h"
#include "widgets/controls/custom_check_box.h"
#include "widgets/message_dialog/alert_dialog.h"

namespace pages::cloud_play {

QCoro::Task<AudioSwitchAnswer> questionDialogSwitchAudio(QWidget* context) {
  auto ticked = std::make_shared<bool>(false);  // the box lives in the dialog, which is gone after it closes
  auto* remember = new widgets::CustomCheckBox(false, shell::trNoop("记住我的选择"), [ticked](bool on) { *ticked = on; });
  remember->setObjectName(QStringLiteral("rememberChoice"));
  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("当前有其它设备正在播放音频，是否关闭它们？");
  spec.content = remember;
  spec.actions = {{shell::trKey("否"), QColor(Qt::gray)}, {shell::trKey("是"), QColor()}};
  auto asking = widgets::showAlertDialog(context, std::move(spec));
  const std::optional<int> button = co_await std::move(asking);
  AudioSwitchAnswer answer;
  if (!button) co_return answer;
  // Buttons are numbered in the order of spec.actions: 0 is "否", 1 is "是".
  answer.closeOthers = *button == 1;
  // A ticked "否" stores false, which is a remembered refusal and not the same as none.
  if (*ticked) answer.remembered = answer.closeOthers;
  co_return answer;
}

}  // namespace pages::cloud_play
