// The two bottom sheets of timed full colour. TimingSheet: "选择定时" with the
// night-only row (the camera's own night period) and the custom row (the hours of the
// custom period), "取消" and "确定"; confirming starts `determine` and ends with true.
// HoursDialog: the start and end wheels over the cell's controllers, stepping by taps
// and the mouse wheel; "确定" refuses equal hours and otherwise picks the custom row.
#pragma once

#include "pages/app_device_setting/widgets/video_manage/video_manage_logic.h"
#include "widgets/message_dialog/message_dialog.h"

class QLabel;

namespace pages {

// Both sheets: the window's width, at most 600.
int sheetWidth(const QRect& area);

class TimingSheet final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  TimingSheet(QWidget* host, VideoManageLogic& logic);

 protected:
  int cardWidth(const QRect& area) const override { return sheetWidth(area); }

 private:
  void refresh();

  VideoManageLogic& logic_;
  QLabel* nightTitle_;
  QLabel* nightPeriod_;
  QLabel* nightMark_;
  QLabel* customTitle_;
  QLabel* customPeriod_;
  QLabel* customMark_;
};

class HoursDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  HoursDialog(QWidget* host, VideoManageLogic& logic);

 protected:
  int cardWidth(const QRect& area) const override { return sheetWidth(area); }

 private:
  void confirm();

  VideoManageLogic& logic_;
  QLabel* nextDay_;
};

}  // namespace pages
