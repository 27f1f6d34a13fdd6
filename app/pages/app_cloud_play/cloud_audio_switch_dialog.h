// The cloud tab's question when one more device starts to sound while others sound:
// close the others? A tick box "记住我的选择" (the whole row toggles it, unticked each
// time) and the buttons "否" and "是", in that order. Closing it any other way counts as
// "否" and is not remembered.
#pragma once

#include <QCoroTask>
#include <optional>

class QWidget;

namespace pages::cloud_play {

struct AudioSwitchAnswer {
  bool closeOthers = false;
  // The answer to keep for the page's later switches; none when the box was not ticked
  // or the dialog closed without a button.
  std::optional<bool> remembered;
};

// Over the navigator of `context` (the root navigator when null).
QCoro::Task<AudioSwitchAnswer> questionDialogSwitchAudio(QWidget* context = nullptr);

}  // namespace pages::cloud_play
