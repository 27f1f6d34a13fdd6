// The file player's toolbar: fourteen controls in a fixed order, some only in video or
// only in image mode, each calling one operation of the controller; rebuilt when what
// it shows changes. Buttons are 34 px squares with a tooltip after 250 ms.
#pragma once

#include <QPointer>
#include <QWidget>

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerToolbar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kButtonSide = 34;
  static constexpr int kIconSide = 18;
  static constexpr int kSpacing = 6;

  explicit FilePlayerToolbar(FilePlayerAppLogic& logic, QWidget* parent = nullptr);
  void rebuild();

 private:
  QPointer<FilePlayerAppLogic> logic_;
  QWidget* row_ = nullptr;
  bool queued_ = false;
};

}  // namespace file_player
