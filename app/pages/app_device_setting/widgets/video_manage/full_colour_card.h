// The full-colour card of the night-vision section: the header "全彩夜视" (in the
// primary colour while a sub-mode is selected), a divider and the offered sub-mode
// rows (follow light, always on, timed), each with its radio mark at the right. The
// timed row's texts and status open the timing sheet with the camera's timing; its
// mark applies the stored period at once.
#pragma once

#include <QFrame>
#include <functional>
#include <vector>

#include "pages/app_device_setting/widgets/video_manage/video_manage_logic.h"

class QLabel;

namespace pages {

class FullColourCard final : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kInset = 25;

  explicit FullColourCard(VideoManageLogic& logic, QWidget* parent = nullptr);

  // Follows the selection and the camera's timing values.
  void refresh();

 private:
  struct SubMode {
    QLabel* title;
    QLabel* mark;
    NightVisionMode mode;
  };
  QWidget* addSubMode(const char* title, const char* description, NightVisionMode mode,
                      std::function<QCoro::Task<void>()> onRow, std::function<QCoro::Task<void>()> onMark,
                      bool timed);

  VideoManageLogic& logic_;
  QLabel* header_;
  QLabel* status_ = nullptr;
  std::vector<SubMode> rows_;
};

}  // namespace pages
