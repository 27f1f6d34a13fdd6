/*
 * Draws the centre of the page anew whenever the search, the lists, the filter, the selection, the
 * theme or the language changes. Each pass picks its devices through shownDevices and takes one of
 * three forms: a notice, a waiting row, or a scrolled list with a progress row on top while the
 * search runs. The logic object supplies both the state and the row cells. The values behind
 * content(), progressText() and rowCount() are set in the same pass, so they describe the body on
 * show.
 */
#include "widgets/management/center_content_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "translations/tr.h"
#include "widgets/device_list/views/hover_list_item.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_add_device_state.h"

namespace widgets {
namespace center_content_widget {
namespace {

constexpr const char* kSearchAnimation = "icons/loadimage2.gif";
constexpr int kTextSize = 15;
constexpr int kEmptySearchRowHeight = 80;
constexpr int kEmptySearchAnimationSide = 30;
constexpr int kEmptySearchGap = 15;
constexpr int kProgressRowHeight = 40;
constexpr int kProgressAnimationSide = 20;
constexpr int kProgressGap = 10;
constexpr int kDividerInset = 10;
constexpr double kDividerOpacity = 0.20;

QLabel* noticeText(const QString& text) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(kTextSize);  // pixels: not scaled with the system's text size
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colourOf(currentTheme().onSurface));
  label->setPalette(palette);
  return label;
}

QWidget* animatedRow(int height, int side, int gap, const QString& text) {
  auto* row = new QWidget;
  row->setFixedHeight(height);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);
  layout->addWidget(new AnimatedPicture(kSearchAnimation, side));
  layout->addSpacing(gap);
  layout->addWidget(noticeText(text));
  layout->addStretch(1);
  return row;
}

QWidget* divider() {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(kDividerInset, 0, kDividerInset, 0);
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, withOpacity(QColor(Qt::gray), kDividerOpacity));
  line->setPalette(palette);
  layout->addWidget(line);
  return holder;
}

}  // namespace
}  // namespace center_content_widget

using namespace center_content_widget;

// With the filter at "all" and an empty filtered list, every found device is shown; with another
// filter that matches nothing, the empty filtered list is returned, so the page shows no rows
// rather than all of them. The result refers to the state's own list, so use it before that list
// changes.
const std::vector<WiredModel>& shownDevices(const AppAddDeviceState& state) {
  if (!state.filteredDevices.empty() || state.currentFilter.value() != "all") return state.filteredDevices.value();
  return state.devices.value();
}

CenterContentWidget::CenterContentWidget(CenterContentLogic& logic, QWidget* parent)
    : QWidget(parent), logic_(logic), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  AppAddDeviceState& state = logic_.addDeviceState();
  // One generic callback serves values of different types; it ignores what it is given because
  // rebuild reads the state afresh.
  const auto changed = [this](const auto&) { rebuild(); };
  state.isSearch.listen(this, changed);
  state.devices.listen(this, changed);
  state.filteredDevices.listen(this, changed);
  state.currentFilter.listen(this, changed);
  // rebuild does not read the selection itself. The cells come from the logic, so a new selection
  // means asking it for new cells.
  state.selectedDeviceIds.listen(this, changed);
  widgets::rebuildOnThemeChange(this, [this] { rebuild(); });
  core::rebuildAfterLanguageChange(this, [this] { rebuild(); });
  rebuild();
}

void CenterContentWidget::rebuild() {
  // The filled body takes the old one's place in one step, however this ends.
  QWidget* old = body_;
  body_ = new QWidget;
  // The guard also covers the two early returns below. The old body is deleted later, not at once,
  // since a click inside one of its rows may be what led here.
  const auto swap = qScopeGuard([&] { core::swapIntoLayout(*column_, old, body_, core::OldWidget::deleteLater); });
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  // Cleared before the branches, so that the forms without a list leave no progress text or row
  // count from an earlier pass.
  progress_text_.clear();
  row_count_ = 0;

  const AppAddDeviceState& state = logic_.addDeviceState();
  const std::vector<WiredModel>& devices = shownDevices(state);
  const bool searching = state.isSearch.value();
  if (devices.empty() && !searching) {
    content_ = Content::noDevices;
    body->addWidget(noticeText(shell::trKey("没有找到设备")), 1);
    return;
  }
  if (devices.empty()) {
    content_ = Content::searching;
    body->addWidget(animatedRow(kEmptySearchRowHeight, kEmptySearchAnimationSide, kEmptySearchGap,
                                shell::trKey("正在搜索设备...")));
    body->addWidget(noticeText(shell::trKey("等待设备出现...")), 1);
    return;
  }
  content_ = Content::list;
  if (searching) {
    progress_text_ = shell::trParams("正在搜索中，已找到 @count 个设备", {{"count", QString::number(devices.size())}});
    body->addWidget(animatedRow(kProgressRowHeight, kProgressAnimationSide, kProgressGap, progress_text_));
  }
  auto* scroller = new QScrollArea;
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (size_t i = 0; i < devices.size(); ++i) {
    // Cells count from 1 while the index counts from 0. Three devices give orders 1, 2, 3 and two
    // dividers, as the last row gets none.
    rows->addWidget(new HoverListItem(logic_.buildAddListCell(devices[i], static_cast<int>(i) + 1)));
    if (i + 1 < devices.size()) rows->addWidget(divider());
  }
  rows->addStretch(1);
  row_count_ = static_cast<int>(devices.size());
  scroller->setWidget(list);
  // setWidget switches the list's background fill on, so the fills are turned off only after it;
  // before it, the list's setting would be lost.
  scroller->viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  body->addWidget(scroller, 1);
}

}  // namespace widgets
