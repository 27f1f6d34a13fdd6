/*
 * Builds the video side of a replay tab: the grid with a resume banner over it, the day timeline,
 * the control bar and a busy layer across the whole panel. assemble() creates these parts and has
 * to run once; scheduling, flushing and resizing test the pointers it sets. Later changes go
 * through two CoalescedCall objects, one for the timeline and one for the bar, and flush() carries
 * out at once whatever is pending. The callbacks given to the timeline lead back into the panel
 * only while it exists.
 */
#include "pages/common/replay_video_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/replay_panel_overlays.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

ReplayVideoPanel::ReplayVideoPanel(QString prefix, QWidget* parent) : QWidget(parent), prefix_(std::move(prefix)) {
  setObjectName(prefix_ + QStringLiteral("VideoPanel"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ReplayVideoPanel::~ReplayVideoPanel() = default;

void ReplayVideoPanel::assemble(QWidget* grid, player_binding::DesktopPlayMode mode) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* videoArea = new QWidget(this);
  videoArea->setObjectName(prefix_ + QStringLiteral("VideoArea"));
  auto* stack = new QGridLayout(videoArea);
  stack->setContentsMargins(0, 0, 0, 0);
  grid_ = grid;
  grid_->setParent(videoArea);
  stack->addWidget(grid_, 0, 0);
  // Shares the grid's cell and is created after the grid has moved into videoArea, which stacks it
  // on top.
  banner_ = new ReplayResumeBanner(mode, prefix_, videoArea);
  stack->addWidget(banner_, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
  column->addWidget(videoArea, 1);

  widgets::DeviceTimelineParams none;
  timeline_ = new widgets::DeviceTimeline(std::move(none), this);
  timeline_->setObjectName(prefix_ + QStringLiteral("DeviceTimeline"));
  column->addWidget(timeline_);

  barHolder_ = new QWidget(this);
  auto* barRow = new QHBoxLayout(barHolder_);
  barRow->setContentsMargins(0, 0, 0, 0);
  column->addWidget(barHolder_);

  // Not part of the column layout, so resizeEvent() has to size it; being created last puts it
  // above its siblings.
  busy_ = new ReplayBusyLayer(prefix_, this);
  busy_->hide();
  _clickBusy.listen(this, [this](bool busy) { busy_->setBusy(busy); });

  timelineRebuild_ = new CoalescedCall(this, [this] { rebuildTimeline(); });
  barRebuild_ = new CoalescedCall(this, [this] { rebuildBar(); });
  widgets::followTheme(this);
  // The legend's names and the bar's tooltips are built in the language of their build.
  core::rebuildAfterLanguageChange(this, [this] {
    rebuildTimeline();
    rebuildBar();
  });
  // The first builds run directly, so the panel has its timeline and bar when assemble() returns.
  rebuildTimeline();
  rebuildBar();
}

void ReplayVideoPanel::scheduleTimeline() {
  if (timelineRebuild_) timelineRebuild_->schedule();
}

void ReplayVideoPanel::scheduleBar() {
  if (barRebuild_) barRebuild_->schedule();
}

void ReplayVideoPanel::flush() {
  if (timelineRebuild_ && timelineRebuild_->isPending()) {
    // Cancelled before the rebuild, so the pending call does not build a second time, while a
    // schedule() made during the rebuild still stands.
    timelineRebuild_->cancel();
    rebuildTimeline();
  }
  if (barRebuild_ && barRebuild_->isPending()) {
    barRebuild_->cancel();
    rebuildBar();
  }
}

void ReplayVideoPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize may arrive before assemble() has made the layer.
  if (busy_) busy_->setGeometry(rect());
}

widgets::DeviceTimelineParams ReplayVideoPanel::timelineParams(std::function<QWidget*()> legendBuilder) {
  // The callbacks below can outlive the panel; the guarded pointer turns null then, and they do
  // nothing.
  QPointer<ReplayVideoPanel> self(this);
  widgets::DeviceTimelineParams params;
  params.legendBuilder = [self, legendBuilder = std::move(legendBuilder)]() -> QWidget* {
    return self && legendBuilder ? legendBuilder() : nullptr;
  };
  params.onDeviceHover = [self](const widgets::TimelineDevice& device, bool entered, int area) {
    if (self) self->onDeviceHover(device, entered, area);
  };
  params.onFileClick = [self](const widgets::TimelineDevice& device, const widgets::TimelineFile& file,
                              int second) -> QCoro::Task<void> {
    if (!self) co_return;
    auto clicking = self->onFileClick(device, file, second);
    // Nothing may touch self after this await, as the panel can be gone by then.
    co_await std::move(clicking);
  };
  return params;
}

std::map<std::string, widgets::TimelineFileList> ReplayVideoPanel::timelineFiles(
    const std::map<std::string, std::vector<widgets::RecordFileTimeline>>& days) {
  std::map<std::string, widgets::TimelineFileList> files;
  for (const auto& [id, entries] : days) {
    auto list = std::make_shared<widgets::TimelineFiles>();
    list->reserve(entries.size());
    // Each entry is copied into an object of its own, so the timeline's files do not depend on the
    // lifetime of days. A day without entries still gets an empty list.
    for (const auto& entry : entries) list->push_back(std::make_shared<widgets::RecordFileTimeline>(entry));
    files[id] = std::move(list);
  }
  return files;
}

void ReplayVideoPanel::replaceBar(QWidget* bar) {
  QWidget* old = bar_;
  // bar_ points to the new bar before the old one is removed. The cast below relies on the
  // QHBoxLayout that assemble() gives barHolder_, so this must not run earlier.
  bar_ = bar;
  core::swapIntoLayout(*static_cast<QBoxLayout*>(barHolder_->layout()), old, bar_, core::OldWidget::deleteNow);
}

}  // namespace pages
