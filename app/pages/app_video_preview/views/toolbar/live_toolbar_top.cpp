/*
 * Builds five buttons once and afterwards changes only their faces. A press runs one of the
 * private actions, which starts controller operations or writes to the grid's settings, and
 * records the wish in one of three observable flags. The flags' listeners and a language change
 * call refresh(), which derives icons, tooltips and highlights from the flags. The action list,
 * the table of faces and button() depend on the same button order.
 */
#include "pages/app_video_preview/views/toolbar/live_toolbar_top.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/coro.h"
#include "core/language_follower.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using widgets::ToolbarIcon;
using widgets::ToolbarIconButton;
using widgets::plainToolbarLook;
using widgets::ToolbarTint;
namespace live_toolbar_top {

constexpr int kButtonSide = 32;
constexpr int kIconSide = 20;

// A rounded bar behind the buttons.
class RoundedBar final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Colours are looked up at each paint, so after a theme change a repaint is enough.
  void paintEvent(QPaintEvent*) override {
    const shell::AppThemeData theme = widgets::currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgets::colourOf(theme.isDark() ? theme.cardColor : theme.surface));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

bool shown(const std::optional<bool>& flag) { return flag.value_or(true); }

}  // namespace live_toolbar_top

using namespace live_toolbar_top;

LiveToolbarTop::LiveToolbarTop(AppVideoPreviewLogic& logic, QWidget* parent)
    : QWidget(parent), logic_(logic), alive_(&logic) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = new RoundedBar(this);
  outer->addWidget(bar);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 4, 12, 4);
  // The order here must match the faces in refresh() and the indexes of button(). Pointers to
  // members let one loop connect them all.
  const std::vector<void (LiveToolbarTop::*)()> actions{&LiveToolbarTop::playAll, &LiveToolbarTop::togglePause,
                                                        &LiveToolbarTop::stopAll, &LiveToolbarTop::toggleIndex,
                                                        &LiveToolbarTop::toggleTitle};
  // One stretch before the first button and one after each spread the five evenly over the bar.
  row->addStretch();
  for (const auto action : actions) {
    // Created without an icon painter; refresh() supplies icon, tooltip and look.
    auto* button = new ToolbarIconButton(nullptr, QSize(live_toolbar_top::kButtonSide, live_toolbar_top::kButtonSide),
                                         live_toolbar_top::kIconSide, plainToolbarLook(), bar);
    connect(button, &QAbstractButton::clicked, this, [this, action] {
      // The actions use logic_ without a test of their own, so this check protects them all.
      if (alive_) (this->*action)();
    });
    row->addWidget(button);
    row->addStretch();
    buttons_.push_back(button);
  }
  // Each listener refreshes the whole row, so it does not matter which flag changed, and code that
  // sets a flag from outside updates the buttons too.
  _allVideosPaused.listen(this, [this](const bool&) { refresh(); });
  _allVideosIndexShow.listen(this, [this](const auto&) { refresh(); });
  _allVideosTitleShow.listen(this, [this](const auto&) { refresh(); });
  widgets::followTheme(this);
  core::followLanguage(this, [this] { refresh(); });
}

// An index outside 0 to 4 throws std::out_of_range; a negative one turns into a huge size_t and
// throws as well.
ToolbarIconButton* LiveToolbarTop::button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

// Needs one face for each entry of buttons_, in the same order; with more buttons than faces the
// loop would read past the table.
void LiveToolbarTop::refresh() {
  struct Face {
    ToolbarIcon icon;
    const char* tooltip;
    bool selected;
  };
  // The second button shows what a press will do: while paused it offers to resume. The two
  // toggles show the present state instead, highlighted while numbers or names are visible.
  const bool paused = _allVideosPaused.value();
  const bool numbers = shown(_allVideosIndexShow.value());
  const bool names = shown(_allVideosTitleShow.value());
  const Face faces[] = {
      {ToolbarIcon::play, shell::trNoop("播放全部"), false},
      {paused ? ToolbarIcon::playCircleOutline : ToolbarIcon::pause,
       paused ? shell::trNoop("继续播放") : shell::trNoop("暂停全部"), false},
      {ToolbarIcon::stop, shell::trNoop("停止全部"), false},
      {numbers ? ToolbarIcon::tag : ToolbarIcon::tagOutline,
       numbers ? shell::trNoop("隐藏画面序号") : shell::trNoop("显示画面序号"), numbers},
      {names ? ToolbarIcon::title : ToolbarIcon::titleOutline,
       names ? shell::trNoop("隐藏设备名称") : shell::trNoop("显示设备名称"), names},
  };
  for (size_t k = 0; k < buttons_.size(); ++k) {
    auto* button = buttons_[k];
    const Face& face = faces[k];
    button->setIconPainter(iconPainter(face.icon));
    button->setToolTip(shell::trKey(face.tooltip));
    button->setLook(toolbarLook(face.selected, ToolbarTint::faint));
  }
}

// The operations run one after the other without waiting for each other.
void LiveToolbarTop::playAll() {
  // The pause is lifted first, then playing is switched on; the flag is cleared without waiting
  // for either.
  core::launch(logic_.reconnect().switchAllLivePlayPause(false), "live resume all");
  core::launch(logic_.reconnect().switchAllLivePlay(true), "live play all");
  _allVideosPaused.set(false);
}

void LiveToolbarTop::togglePause() {
  const bool paused = !_allVideosPaused.value();
  // Set before the operation starts, so the button changes at once; the result is not awaited and
  // does not turn the flag back.
  _allVideosPaused.set(paused);
  core::launch(logic_.reconnect().switchAllLivePlayPause(paused), "live pause all");
}

void LiveToolbarTop::stopAll() {
  core::launch(logic_.reconnect().switchAllLivePlayPause(false), "live resume all");
  core::launch(logic_.reconnect().switchAllLivePlay(false), "live stop all");
  // Recorded as paused, so the second button then offers to resume and its next press sends false.
  _allVideosPaused.set(true);
}

void LiveToolbarTop::toggleIndex() {
  // An empty flag counts as shown, so both empty and true become false.
  const bool show = !shown(_allVideosIndexShow.value());
  _allVideosIndexShow.set(show);
  // The row's flag flips even when there is no grid or the grid has no such setting.
  if (auto* grid = logic_.state().videoLayoutManager; grid && grid->config().showIndexNumber) {
    grid->config().showIndexNumber->set(show);
  }
}

void LiveToolbarTop::toggleTitle() {
  // The new value comes from the row's flag, not the grid's. If the two differed, they agree after
  // the press.
  const bool show = !shown(_allVideosTitleShow.value());
  _allVideosTitleShow.set(show);
  if (auto* grid = logic_.state().videoLayoutManager; grid && grid->config().showTitle)
    grid->config().showTitle->set(show);
}

QWidget* buildLiveToolbarTop(AppVideoPreviewLogic& logic, QWidget* parent) { return new LiveToolbarTop(logic, parent); }

}  // namespace pages
