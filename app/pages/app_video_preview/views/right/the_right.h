// The right-hand panel of the live page: the account's device list (a spinner while it
// loads, else the shared device list with the page's search text, the sort save button,
// reordering and the live rows) over the PTZ section of the selected device.
#pragma once

#include <QWidget>
#include <memory>

#include "pages/app_video_preview/views/right/the_right_context.h"

class QStackedWidget;

namespace model {
class DeviceDesktop;
}
namespace widgets {
class DeviceListWidget;
}

namespace pages {

class PtzSection;
class SortSaveButton;

class TheRight final : public QWidget {
  Q_OBJECT
 public:
  explicit TheRight(TheRightContext context, QWidget* parent = nullptr);

  // The panel over the live page controller registered for `AppVideoPreviewState`, the
  // registered device-list controller and the process's live cell maps; null when the
  // controller is not registered.
  static TheRight* create(QWidget* parent = nullptr);

  bool isShowingLoading() const;
  widgets::DeviceListWidget* deviceList() const { return list_; }
  PtzSection* ptzSection() const { return ptz_; }
  SortSaveButton* sortSaveButton() const { return save_; }

 private:
  void showListArea();
  QWidget* buildLoading();
  QWidget* buildRow(const std::shared_ptr<model::DeviceDesktop>& entry, bool selected, int index);

  TheRightContext context_;
  QStackedWidget* listArea_;
  QWidget* loading_;
  widgets::DeviceListWidget* list_ = nullptr;
  SortSaveButton* save_ = nullptr;
  PtzSection* ptz_;
};

}  // namespace pages
