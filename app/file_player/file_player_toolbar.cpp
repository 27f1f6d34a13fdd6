/*
 * Builds the file player's toolbar as a throwaway row of controls that is made anew from the state
 * whenever a listened value changes. The constructor connects the listeners, which merge a burst
 * of changes into one rebuild on the next turn of the event loop. The rebuild reads the state once
 * and fixes labels, icons and enabled buttons from it, so the controls are not updated in place.
 * Clicks go to the logic's playlist, playback, events, images and window parts, and the state
 * changes they cause come back through the listeners. The helpers at the top draw the icons and
 * style the buttons.
 */
#include "file_player/file_player_toolbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_flow_layout.h"
#include "file_player/file_player_images.h"
#include "file_player/file_player_page_rules.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "file_player/file_player_window.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/timed_tooltip.h"
#include "widgets/controls/toolbar_icon_button.h"
#include "widgets/controls/toolbar_icons.h"

namespace file_player {
namespace {

using widgets::ToolbarIcon;

const QColor kFaintWhite(255, 255, 255, 20);
const QColor kHalfWhite(255, 255, 255, 128);

// The toolbar's drawn glyphs beyond the shared ones: a few outlined shapes.
enum class Glyph { openFile, openFolder, pin, floating, eye, eyeOff, image, play };

// Draws in logical units whatever the screen scale: side 16 at ratio 1.5 makes a 24x24 pixel
// pixmap, and with the device pixel ratio set the painter still works in 16x16. The ratio must
// therefore be set before the painter is opened. The transparent fill is needed because a new
// pixmap's contents are undefined.
QPixmap glyph(Glyph which, const QColor& colour, int side, qreal ratio) {
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour, 1.6));
  const QRectF box(2, 2, side - 4, side - 4);
  // The box leaves a margin of 2 on each side, so side 16 gives 2 to 14. Offsets within the shapes
  // are fixed units and do not grow with the side; check them by eye when the icon size changes.
  switch (which) {
    case Glyph::openFile:
      p.drawRect(box.adjusted(3, 0, -3, 0));
      p.drawLine(QPointF(box.center().x(), box.top() + 4), QPointF(box.center().x(), box.bottom() - 4));
      p.drawLine(QPointF(box.left() + 6, box.center().y()), QPointF(box.right() - 6, box.center().y()));
      break;
    case Glyph::openFolder:
      p.drawRect(box.adjusted(0, 3, 0, -2));
      p.drawLine(QPointF(box.left(), box.top() + 3), QPointF(box.left() + 5, box.top()));
      break;
    case Glyph::pin:
      p.drawEllipse(QRectF(box.center().x() - 4, box.top(), 8, 8));
      p.drawLine(QPointF(box.center().x(), box.top() + 8), QPointF(box.center().x(), box.bottom()));
      break;
    case Glyph::floating:
      p.drawRect(box.adjusted(0, 0, -4, -4));
      p.drawRect(box.adjusted(4, 4, 0, 0));
      break;
    case Glyph::eye:
    case Glyph::eyeOff:
      p.drawEllipse(box.adjusted(0, 3, 0, -3));
      p.drawEllipse(QRectF(box.center().x() - 2.5, box.center().y() - 2.5, 5, 5));
      if (which == Glyph::eyeOff) p.drawLine(box.topLeft(), box.bottomRight());
      break;
    case Glyph::image:
      p.drawRect(box);
      p.drawLine(QPointF(box.left(), box.bottom() - 3), QPointF(box.center().x(), box.center().y()));
      p.drawLine(QPointF(box.center().x(), box.center().y()), QPointF(box.right(), box.bottom() - 2));
      break;
    case Glyph::play:
      p.drawEllipse(box);
      // The corners average to the circle's centre, x being (-2 + 4 - 2) / 3 = 0, so the triangle
      // looks centred although it reaches further right than left. With no brush set it is only
      // outlined.
      p.drawPolygon(QPolygonF({QPointF(box.center().x() - 2, box.center().y() - 4),
                               QPointF(box.center().x() + 4, box.center().y()),
                               QPointF(box.center().x() - 2, box.center().y() + 4)}));
      break;
  }
  return pixmap;
}

// White laid over the dark bar at rising strength: alpha 20 of 255 at rest (about 8 percent), 40
// under the pointer, 60 when pressed.
widgets::ToolbarButtonLook buttonLook() {
  widgets::ToolbarButtonLook look;
  look.foreground = Qt::white;
  look.background = kFaintWhite;
  look.hover = QColor(255, 255, 255, 40);
  look.pressed = QColor(255, 255, 255, 60);
  look.disabled = QColor(255, 255, 255, 102);
  look.radius = 8;
  return look;
}

// One square toolbar button; disabled without an action.
widgets::ToolbarIconButton* toolbarButton(const QString& tooltip, widgets::ToolbarIconButton::IconPainter icon,
                                          std::function<void()> onPressed, QWidget* parent, const char* name) {
  auto* button = new widgets::ToolbarIconButton(std::move(icon), QSize(FilePlayerToolbar::kButtonSide, FilePlayerToolbar::kButtonSide),
                                                FilePlayerToolbar::kIconSide, buttonLook(), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(tooltip);
  // Callers pass an empty function to grey a button out. It is not connected either, as calling an
  // empty std::function throws.
  button->setEnabled(static_cast<bool>(onPressed));
  widgets::TimedTooltip::attach(button, widgets::TooltipTiming{kToolbarTooltipDelay, std::nullopt});
  if (onPressed) QObject::connect(button, &QAbstractButton::clicked, button, [onPressed] { onPressed(); });
  return button;
}

// This and drawn() bind only the icon; colour, side and ratio come with each call, so one painter
// serves every look of the button.
widgets::ToolbarIconButton::IconPainter shared(ToolbarIcon icon) {
  return [icon](const QColor& colour, int side, qreal ratio) { return widgets::toolbarIcon(icon, colour, side, ratio); };
}
widgets::ToolbarIconButton::IconPainter drawn(Glyph which) {
  return [which](const QColor& colour, int side, qreal ratio) { return glyph(which, colour, side, ratio); };
}

// Both forms share border width, radius and padding, so choosing a segment does not change its
// size. The first arg() fills both %1 marks, and the next three the colour parts: an accent of
// #ff8000 gives a border of that colour and a fill of rgba(255,128,0,61).
QString segmentStyle(bool selected, const QColor& accent) {
  if (!selected) {
    return QStringLiteral("QPushButton{color:white;background:rgba(255,255,255,20);border:1px solid rgba(255,255,255,128);"
                          "border-radius:8px;padding:6px 10px;}");
  }
  return QStringLiteral("QPushButton{color:%1;background:rgba(%2,%3,%4,61);border:1px solid %1;border-radius:8px;"
                        "padding:6px 10px;}")
      .arg(accent.name())
      .arg(accent.red())
      .arg(accent.green())
      .arg(accent.blue());
}

}  // namespace

FilePlayerToolbar::FilePlayerToolbar(FilePlayerAppLogic& logic, QWidget* parent) : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("filePlayerToolbar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FilePlayerAppState& state = logic.state();
  // Several values often change together, and one rebuild should cover them: the first change sets
  // queued_ and starts the timer, and later ones return at once. The delay also keeps a rebuild
  // out of the click or state change that caused it. The flag is cleared before rebuild(), so a
  // change made during it queues another. With this as context the timer does nothing once the
  // toolbar is gone.
  auto queue = [this](const auto&) {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
      queued_ = false;
      rebuild();
    });
  };
  state.contentMode.listen(this, queue);
  state.currentPage.listen(this, queue);
  state.currentLayoutMode.listen(this, queue);
  state.currentPlaySpeed.listen(this, queue);
  state.rightHoldSpeeding.listen(this, queue);
  state.panelPinned.listen(this, queue);
  state.showTitle.listen(this, queue);
  state.showPanel.listen(this, queue);
  state.playerReady.listen(this, queue);
  state.imagePlaylist.listen(this, queue);
  rebuild();
}

// Any value read here that can change while the toolbar lives needs a listener in the constructor,
// or the row shows it stale until some other change.
void FilePlayerToolbar::rebuild() {
  if (!logic_) return;
  FilePlayerAppLogic& logic = *logic_;
  FilePlayerAppState& state = logic.state();
  QPointer<FilePlayerAppLogic> self = logic_;
  // deleteLater rather than delete, since a handler of one of the old row's buttons may still be
  // running, for instance in a nested event loop.
  if (row_) row_->deleteLater();
  row_ = new QWidget(this);
  layout()->addWidget(row_);
  auto* line = new FilePlayerFlowLayout(row_, kSpacing);
  const bool video = state.contentMode.value() == FilePlayerContentMode::video;
  const QColor accent = playerAccentColor(pages::colourOf(pages::currentTheme().primary));
  // Wraps an operation that returns a task as a click handler. The logic is looked up at the click
  // through a guarded pointer, so a click after its destruction does nothing.
  auto run = [self](auto&& operation, const char* name) {
    return [self, operation, name] {
      if (self) core::launch(operation(*self), name);
    };
  };

  // 1: title.
  auto* title = new QLabel(shell::trKey("文件播放器"), row_);
  title->setObjectName(QStringLiteral("filePlayerTitle"));
  title->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
  line->addWidget(title);

  // 2: video / picture switch.
  for (const auto& [mode, text, icon] : {std::tuple{FilePlayerContentMode::video, shell::trKey("视频"), Glyph::play},
                                         std::tuple{FilePlayerContentMode::image, shell::trKey("图片"), Glyph::image}}) {
    auto* segment = new QPushButton(QIcon(glyph(icon, Qt::white, 16, devicePixelRatioF())), text, row_);
    segment->setObjectName(mode == FilePlayerContentMode::video ? QStringLiteral("contentVideo")
                                                                : QStringLiteral("contentImage"));
    segment->setStyleSheet(segmentStyle(state.contentMode.value() == mode, accent));
    // A plain copy for the lambda to capture, as not every compiler accepts capturing a structured
    // binding.
    const FilePlayerContentMode chosen = mode;
    connect(segment, &QPushButton::clicked, segment,
            run([chosen](FilePlayerAppLogic& l) { return l.playlist().switchContentMode(chosen); }, "file player mode"));
    line->addWidget(segment);
  }

  if (video) {
    // 3: page controls.
    const int total = logic.totalPages();
    // Pages count from 0 and the label from 1. With 3 pages and a current page of 5, shown is 2,
    // the label reads "3 / 3" and next is disabled. With none, lastPage is 0, the label reads "1 /
    // 1" and both buttons are disabled. It must not go below 0, because std::clamp needs its lower
    // bound not above the upper.
    const int lastPage = total < 1 ? 0 : total - 1;
    const int shown = std::clamp(state.currentPage.value(), 0, lastPage);
    // Fixed at build time; a layout change rebuilds the row, so the page buttons get the new code.
    const int code = player_binding::indexOf(state.currentLayoutMode.value());
    auto page = [run, code](int to) {
      return run([to, code](FilePlayerAppLogic& l) { return l.playback().updatePlayerPage(to, code); }, "file player page");
    };
    // The lambda from page() and nullptr have no common type, so the std::function must be spelled
    // out for the conditional to compile.
    line->addWidget(toolbarButton(shell::trKey("上一页"), shared(ToolbarIcon::chevronLeft),
                                  shown >= 1 ? std::function<void()>(page(shown - 1)) : nullptr, row_, "pagePrevious"));
    auto* count = new QLabel(QStringLiteral("%1 / %2").arg(shown + 1).arg(total < 1 ? 1 : total), row_);
    count->setObjectName(QStringLiteral("pageCount"));
    count->setStyleSheet(QStringLiteral("color:white;"));
    line->addWidget(count);
    line->addWidget(toolbarButton(shell::trKey("下一页"), shared(ToolbarIcon::chevronRight),
                                  shown < lastPage ? std::function<void()>(page(shown + 1)) : nullptr, row_, "pageNext"));
    // 4: speed.
    auto* speed = new QComboBox(row_);
    speed->setObjectName(QStringLiteral("speedSelector"));
    const auto& speeds = FilePlayerEvents::getSpeedList();
    for (const double value : speeds) speed->addItem(speedLabel(value), value);
    // Compares doubles exactly, which works for a speed taken from this same list. Any other speed
    // gives index -1, and the box shows no choice.
    const auto current = std::find(speeds.begin(), speeds.end(), state.currentPlaySpeed.value());
    speed->setCurrentIndex(current == speeds.end() ? -1 : int(current - speeds.begin()));
    // activated fires only when the user picks an entry, so setting the index above does not send
    // a speed back to the player. The number is read from the item data, not parsed from the
    // label.
    connect(speed, &QComboBox::activated, speed, [self, speed](int index) {
      if (!self || index < 0) return;
      core::launch(self->events().setReplaySpeed(speed->itemData(index).toDouble()), "file player speed");
    });
    line->addWidget(speed);
    // 5: hold speed.
    if (state.rightHoldSpeeding.value()) {
      auto* holding = new QLabel(shell::trKey("右键加速中"), row_);
      holding->setObjectName(QStringLiteral("rightHoldSpeeding"));
      holding->setStyleSheet(QStringLiteral("color:#FFC107;"));
      line->addWidget(holding);
    }
  }
  // 6, 7: open file, open folder.
  line->addWidget(toolbarButton(shell::trKey("打开文件"), drawn(Glyph::openFile),
                                run([](FilePlayerAppLogic& l) { return l.playlist().openFilesFromPicker(); }, "file player open"),
                                row_, "openFiles"));
  line->addWidget(toolbarButton(shell::trKey("打开文件夹"), drawn(Glyph::openFolder),
                                run([](FilePlayerAppLogic& l) { return l.playlist().openFolderFromPicker(); },
                                    "file player open folder"),
                                row_, "openFolder"));
  if (video) {
    // 8: layouts.
    widgets::AppLayoutSwitcherOptions options;
    // A snapshot for this row's switcher. A pick goes to setLayoutMode(), and a change of
    // currentLayoutMode then builds a new switcher with the new mode.
    options.currentMode = state.currentLayoutMode.value();
    options.availableModes = std::vector<LayoutMode>(widgets::kFilePlayerLayoutModes.begin(), widgets::kFilePlayerLayoutModes.end());
    options.onLayoutChanged = [self](LayoutMode mode) {
      if (self) core::launch(self->playback().setLayoutMode(mode), "file player layout");
    };
    auto* layouts = new widgets::AppLayoutSwitcher(std::move(options), row_);
    layouts->setObjectName(QStringLiteral("layoutSwitcher"));
    line->addWidget(layouts);
  } else {
    // 9, 10: pictures.
    const bool any = !state.imagePlaylist.empty();
    // These calls are plain functions, not tasks, so they run directly in the click without
    // core::launch.
    auto step = [self](bool next) {
      return std::function<void()>([self, next] {
        if (!self) return;
        next ? self->images().selectNextImage() : self->images().selectPreviousImage();
      });
    };
    line->addWidget(toolbarButton(shell::trKey("上一页"), shared(ToolbarIcon::chevronLeft), any ? step(false) : nullptr,
                                  row_, "imagePrevious"));
    line->addWidget(toolbarButton(shell::trKey("下一页"), shared(ToolbarIcon::chevronRight), any ? step(true) : nullptr,
                                  row_, "imageNext"));
  }
  // 11: pin.
  const bool pinned = state.panelPinned.value();
  // The tooltip names what a click will do, the icon the present state. The handler sends the
  // opposite of the value read at build time, which holds because a change of panelPinned rebuilds
  // the row.
  line->addWidget(toolbarButton(pinned ? shell::trKey("切换为悬浮") : shell::trKey("切换为固定"), drawn(pinned ? Glyph::pin : Glyph::floating),
                                [self, pinned] {
                                  if (self) self->window().setPanelPinned(!pinned);
                                },
                                row_, "panelPin"));
  if (video) {
    // 12: titles.
    const bool titles = state.showTitle.value().value_or(true);
    // The setting may be unset, which counts as titles shown, so the button then offers to hide
    // them.
    line->addWidget(toolbarButton(titles ? shell::trKey("隐藏设备名称") : shell::trKey("显示设备名称"),
                                  shared(titles ? ToolbarIcon::title : ToolbarIcon::titleOutline),
                                  [self] {
                                    if (self) self->window().toggleTitle();
                                  },
                                  row_, "titleToggle"));
  }
  // 13: panel.
  const bool panel = state.showPanel.value();
  // Here the icon follows the action, as the tooltip does: a visible panel gets the crossed-out
  // eye.
  line->addWidget(toolbarButton(panel ? shell::trKey("隐藏文件列表") : shell::trKey("显示文件列表"), drawn(panel ? Glyph::eyeOff : Glyph::eye),
                                [self] {
                                  if (self) self->window().togglePanel();
                                },
                                row_, "panelToggle"));
  // Full screen stays disabled until the player is ready; the playerReady listener then rebuilds
  // the row with the action in place.
  if (video) {
    // 14: full screen.
    line->addWidget(toolbarButton(shell::trKey("全屏显示"), shared(ToolbarIcon::fullscreen),
                                  state.playerReady.value()
                                      ? std::function<void()>(run([](FilePlayerAppLogic& l) { return l.window().enterFullscreen(); },
                                                                  "file player full screen"))
                                      : nullptr,
                                  row_, "fullscreen"));
  }
}

}  // namespace file_player
