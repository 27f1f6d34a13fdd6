#include "widgets/file_panel/replay_timeline_file_list_panel.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/coro.h"
#include "widgets/file_panel/replay_timeline_file_panel_view.h"

namespace widgets {

ReplayTimelineFileListPanel::ReplayTimelineFileListPanel(std::vector<FilePanelDevice> devices, int height,
                                                         std::shared_ptr<ReplayTimelineFilePanelAdapter> adapter,
                                                         QWidget* parent)
    : QWidget(parent),
      devices_(devices),
      viewState_(std::make_unique<ReplayTimelineFilePanelViewState>()),
      logic_(std::make_unique<ReplayTimelineFilePanelLogic>(*viewState_, std::move(adapter), std::move(devices))) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new ReplayTimelineFilePanelView(*logic_, height, this);
  layout->addWidget(view_);
  // After the first frame: the panel shows before its files load.
  QTimer::singleShot(0, this, [this] { core::launch(logic_->onInit(), "file panel open"); });
}

ReplayTimelineFileListPanel::~ReplayTimelineFileListPanel() {
  // The view listens to the view state and the logic: it goes first.
  delete view_;
}

void ReplayTimelineFileListPanel::setDevices(std::vector<FilePanelDevice> devices) {
  if (devices == devices_) return;
  devices_ = devices;
  logic_->updateDevices(std::move(devices));
}

}  // namespace widgets
