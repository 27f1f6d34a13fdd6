// The switch row of the live picture behind an area editor: "预览视频画面" (an optional
// mark before it), "设备离线，无法修改参数" under it while the picture is not allowed, and
// the switch, or a spinner while live preview is being started. Its widgets are named
// after `namePrefix` ("…BackgroundTitle", "…BackgroundOffline", "…BackgroundSwitch",
// "…BackgroundStarting").
#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace widgets {
class ProgressSpinner;
class SwitchButton;
}  // namespace widgets

namespace pages {

class LivePictureBackground;

class LivePictureSwitchRow final : public QWidget {
  Q_OBJECT
 public:
  LivePictureSwitchRow(LivePictureBackground& background, const QString& namePrefix, QPixmap mark = {},
                       QWidget* parent = nullptr);
  // Shows the background as it is now; the switch is held while the editor saves.
  void refresh(bool saving);

 private:
  LivePictureBackground& background_;
  QLabel* title_ = nullptr;
  QLabel* offline_ = nullptr;
  widgets::SwitchButton* switch_ = nullptr;
  widgets::ProgressSpinner* spinner_ = nullptr;
};

}  // namespace pages
