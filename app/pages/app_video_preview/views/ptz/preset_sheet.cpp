/*
 * Builds the preset tab and replaces single pieces of it when the fields they read change. The
 * constructor makes lasting holder widgets and ties the state fields to four scheduled calls; each
 * call discards the old content of its pieces and builds new content, so buttons and tiles keep
 * nothing that must survive. Taps go the other way: they call the logic object, and the sheet
 * changes only through the fields it listens to. Fields of the shown device are followed through a
 * separate owner object, replaced with the selection. The tiles have no layout and are placed by
 * hand from the sheet's and the window's widths.
 */
#include "pages/app_video_preview/views/ptz/preset_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/parts/preset_sheet_logic.h"
#include "pages/app_video_preview/ptz/preset_slots.h"
#include "pages/app_video_preview/views/ptz/preset_sheet_icons.h"
#include "pages/app_video_preview/views/ptz/preset_sheet_rules.h"
#include "pages/app_video_preview/views/ptz/preset_sheet_tile.h"
#include "pages/common/coalesced_call.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "pages/app_video_preview/views/right/the_right_context.h"
#include "pages/chrome/theme_access.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace preset_sheet {

constexpr int kSideMargin = 16;
constexpr int kTileGap = 8;
constexpr int kCruiseFace = 40;
constexpr int kCruiseColumn = 68;
constexpr int kModeFace = 28;
// Upper bound of a tile's side as a share of the window's width, not the sheet's: a window 1280
// wide allows 85.
constexpr double kGridWidthShare = 1.0 / 15;
constexpr QRgb kPickHintColour = 0xFFF38137;

// How one cruise button looks. The label stays an untranslated key, since a constexpr table cannot
// hold a text that depends on the language; `cruiseButton` translates it at build time.
struct CruiseButtonLook {
  PresetCruiseButton button;
  const char* objectName;
  const char* label;
  PresetIcon icon;
};
constexpr std::array<CruiseButtonLook, 4> kCruiseLooks{{
    {PresetCruiseButton::vertical, "presetVerticalCruise", shell::trNoop("垂直巡航"), PresetIcon::verticalCruise},
    {PresetCruiseButton::horizontal, "presetHorizontalCruise", shell::trNoop("水平巡航"), PresetIcon::horizontalCruise},
    {PresetCruiseButton::presetCruise, "presetCruise", shell::trNoop("常看位巡航"), PresetIcon::presetCruise},
    {PresetCruiseButton::calibration, "presetCalibration", shell::trNoop("云台矫正"), PresetIcon::calibration},
}};

// The search result is dereferenced without an end check, so a button added to the enum and to the
// visibility rules needs a row in `kCruiseLooks` as well.
const CruiseButtonLook& lookOf(PresetCruiseButton button) {
  return *std::find_if(kCruiseLooks.begin(), kCruiseLooks.end(), [&](const auto& l) { return l.button == button; });
}

// The holder's one child becomes `content` (the old one goes).
void replaceContent(QWidget* holder, QWidget* content) {
  // The holder must have a layout, as those from `holder()` do; `grid_` has none and cannot be
  // passed here.
  auto* layout = holder->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    // A layout item does not own its widget, so both are deleted. Deleting at once, not later,
    // keeps old and new content from existing side by side under the same object names.
    delete item->widget();
    delete item;
  }
  layout->addWidget(content);
}

// Makes an empty named container whose place in the column stays fixed while `replaceContent`
// swaps what is inside. It has no parent until the sheet's column layout adopts it.
QWidget* holder(const char* name) {
  auto* widget = new QWidget;
  widget->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return widget;
}

// Half the side as corner radius makes the square button a disc: side 40 gives 20px. Colours are
// written with their alpha, so translucent theme colours survive the trip through the style sheet.
QString faceStyle(int side, const QColor& face, const QColor& border) {
  return QStringLiteral("QToolButton{border:1px solid %1;border-radius:%2px;background:%3;padding:0;}")
      .arg(border.name(QColor::HexArgb))
      .arg(side / 2)
      .arg(face.name(QColor::HexArgb));
}

// A round button of the cruise row with its label under it (centred, two lines at most).
QWidget* cruiseButton(const CruiseButtonLook& look, bool active, bool calibrating, std::function<void()> tap) {
  const auto theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  const QColor plainFace = theme.isDark() ? QColor(0xFF3A3A3A) : QColor(Qt::white);
  const QColor disabled = widgets::withOpacity(colourOf(theme.onSurface), 0.38);
  const bool cruise = look.button != PresetCruiseButton::calibration;
  // Calibration is tested first: while it runs, the three cruise icons fade even if their cruise
  // is active, and the calibration button keeps its own colours. Only the icon colour changes
  // here; the button still takes clicks.
  const QColor iconColour = cruise && calibrating ? disabled : active ? QColor(Qt::white) : primary;

  auto* column = new QWidget;
  column->setObjectName(QString::fromLatin1(look.objectName));
  column->setFixedWidth(kCruiseColumn);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* face = new QToolButton;
  face->setObjectName(QStringLiteral("presetCruiseFace"));
  face->setFixedSize(kCruiseFace, kCruiseFace);
  face->setIconSize(QSize(22, 22));
  face->setIcon(presetIcon(look.icon, iconColour, 22));
  face->setCheckable(true);
  // The style sheet has no rule for the checked state, so the colours come from `active` alone and
  // change when the row is built again, not at the click itself.
  face->setChecked(active);
  face->setCursor(Qt::PointingHandCursor);
  face->setStyleSheet(faceStyle(kCruiseFace, active ? primary : plainFace,
                                active ? primary : colourOf(theme.dividerColor)));
  // The face is also the connection's context, so the tap closure goes away with the button at the
  // next rebuild.
  QObject::connect(face, &QToolButton::clicked, face, [tap = std::move(tap)] { tap(); });
  layout->addWidget(face, 0, Qt::AlignHCenter);
  QLabel* label = rowLabel(shell::trKey(look.label), 12, widgets::withOpacity(colourOf(theme.onSurface), 0.85));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Caps the label at two lines plus 2 px of slack, so a long translation cannot make the row
  // taller: a line spacing of 15 gives 32.
  label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
  layout->addWidget(label);
  return column;
}

// The edit and pick buttons: primary face with a white icon while the mode is on, else
// the card colour with a faded icon.
QToolButton* modeButton(const char* name, bool on, std::function<void()> tap) {
  const auto theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(kModeFace, kModeFace);
  button->setIconSize(QSize(16, 16));
  // Both modes use the pencil glyph; the object name, the row and the tap tell the two buttons
  // apart.
  button->setIcon(presetIcon(PresetIcon::edit, on ? QColor(Qt::white) : widgets::withOpacity(colourOf(theme.onSurface), 0.45), 16));
  button->setCheckable(true);
  button->setChecked(on);
  button->setCursor(Qt::PointingHandCursor);
  const QColor face = on ? primary : colourOf(theme.cardColor);
  button->setStyleSheet(faceStyle(kModeFace, face, on ? primary : colourOf(theme.dividerColor)));
  QObject::connect(button, &QToolButton::clicked, button, [tap = std::move(tap)] { tap(); });
  return button;
}

// A title at the left and a mode button at the right end.
QWidget* titledRow(const char* name, const QString& title, QToolButton* button) {
  auto* row = new QWidget;
  row->setObjectName(QString::fromLatin1(name));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  layout->addWidget(rowLabel(title, 14, colourOf(currentTheme().onSurface), true));
  // The stretch takes up the free width and so pushes the button to the right end.
  layout->addStretch(1);
  layout->addWidget(button);
  return row;
}

// A small wrapping text with the sheet's side margins, used for the pick hint and the watch
// explanation.
QLabel* paragraph(const char* name, const QString& text, const QColor& colour) {
  QLabel* label = rowLabel(text, 12, colour);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  return label;
}

}  // namespace preset_sheet

using namespace preset_sheet;

// `logic` and `state` are kept as references and must outlive the sheet. The holders are created
// without a parent and get one when the column layout takes them; the scheduled calls are created
// with the sheet itself.
PresetSheet::PresetSheet(PresetSheetLogic& logic, AppVideoPreviewState& state, QWidget* parent)
    : QWidget(parent), logic_(logic), state_(state), cruiseRow_(holder("presetCruiseRow")),
      titleRow_(holder("presetTitleRow")), grid_(new QWidget), pickHint_(holder("presetPickHintRow")),
      watchSection_(holder("presetWatchSection")), cruiseCall_(new CoalescedCall(this, [this] { buildCruiseRow(); })),
      titleCall_(new CoalescedCall(this, [this] { buildTitleRow(); })),
      gridCall_(new CoalescedCall(this, [this] { buildGrid(); })),
      watchCall_(new CoalescedCall(this, [this] {
        // The hint and the watch section depend on the same two flags, so one call rebuilds both.
        buildPickHint();
        buildWatchSection();
      })) {
  setObjectName(QStringLiteral("ptzPresetBody"));
  grid_->setObjectName(QStringLiteral("presetGrid"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(14);
  column->addWidget(cruiseRow_);
  column->addWidget(titleRow_);
  column->addWidget(grid_);
  column->addWidget(pickHint_);
  column->addWidget(watchSection_);
  column->addStretch(1);

  // The listeners ignore the value they are handed: the build methods read the state afresh when
  // they run, so several changes before a run end in one consistent picture.
  const auto cruise = [this](auto&&) { cruiseCall_->schedule(); };
  const auto title = [this](auto&&) { titleCall_->schedule(); };
  const auto grid = [this](auto&&) { gridCall_->schedule(); };
  const auto watch = [this](auto&&) { watchCall_->schedule(); };
  const auto selection = [this](auto&&) {
    // Runs at once, while the four pieces are only scheduled: the listeners must already sit on
    // the new device when its pieces are built.
    followSelection();
    for (CoalescedCall* call : {cruiseCall_, titleCall_, gridCall_, watchCall_}) call->schedule();
  };
  state_.deviceModel.listen(this, selection);
  state_.isNVR.listen(this, selection);
  state_.realNVRCamera.listen(this, selection);
  // The four flags that light the cruise buttons; `isPtzAdjust` also fades the icons of the other
  // three.
  for (core::Rx<bool>* flag : {&state_.isVertical, &state_.isHorizontal, &state_.isCruising, &state_.isPtzAdjust})
    flag->listen(this, cruise);
  state_.isPresetEdit.listen(this, title);
  state_.presetData.listen(this, grid);
  // These are the fields `presetTileLookOf` reads. A new field used there needs a listener here,
  // or the tiles will not follow it. Some flags are listened to twice because they also drive the
  // title or the watch section.
  for (core::Rx<bool>* flag : {&state_.isSelectPreset, &state_.isKanshouEdit, &state_.isUploadingPreset,
                               &state_.isLoadingPreset, &state_.isPresetEdit, &state_.isSupportKanshou})
    flag->listen(this, grid);
  for (core::Rx<int>* value : {&state_.isSelectPresetIndex, &state_.uploadingPresetIndex, &state_.kanshouIndex})
    value->listen(this, grid);
  state_.isSupportKanshou.listen(this, watch);
  state_.isKanshouEdit.listen(this, watch);
  // The first attachment and the first build are done directly, so the sheet has its content when
  // the constructor returns.
  followSelection();
  rebuild();
}

// Null when there is neither a target nor a selected entry, or when the entry has no device of its
// own. Callers hold the returned shared pointer for as long as they use the device.
std::shared_ptr<model::DeviceModel> PresetSheet::shownDevice() const {
  if (auto target = logic_.getPresetTargetDevice()) return target;
  const auto& entry = state_.deviceModel.value();
  return entry ? entry->ownDeviceModel() : nullptr;
}

void PresetSheet::followSelection() {
  // The device listeners are registered on this object and not on the sheet, so that they can be
  // dropped without touching those on `state_`. On the first call the pointer is null and the
  // delete does nothing.
  delete selectionOwner_;
  selectionOwner_ = new QObject(this);
  const auto device = shownDevice();
  // Without a device the fresh owner simply stays without listeners.
  if (!device) return;
  const auto cruise = [this](auto&&) { cruiseCall_->schedule(); };
  // These four fields decide in `presetCruiseButtonsOf` which buttons appear; the cruise position
  // below affects the tiles instead.
  device->haveMotorValue.listen(selectionOwner_, cruise);
  device->isSupportPresetCruise.listen(selectionOwner_, cruise);
  device->isSupportLowPower.listen(selectionOwner_, cruise);
  device->isSupportVideoCall.listen(selectionOwner_, cruise);
  device->currentCruisePosition.listen(selectionOwner_, [this](auto&&) { gridCall_->schedule(); });
}

// Finds the tile by its object name, so the name pattern here must match the one the tiles carry.
PresetSheetTile* PresetSheet::tile(int slot) const {
  return grid_->findChild<PresetSheetTile*>(QStringLiteral("presetTile%1").arg(slot));
}

// Builds directly, without the scheduled calls, so the new pieces exist on return. Pointers
// obtained earlier from `tile` are dangling afterwards.
void PresetSheet::rebuild() {
  buildCruiseRow();
  buildTitleRow();
  buildGrid();
  buildPickHint();
  buildWatchSection();
}

void PresetSheet::buildCruiseRow() {
  const auto device = shownDevice();
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 4, 8, 0);
  layout->setSpacing(0);
  const bool calibrating = state_.isPtzAdjust.value();
  // Equal stretches before, between and after the buttons spread them evenly, whether one or four
  // are shown.
  layout->addStretch(1);
  for (const PresetCruiseButton button :
       presetCruiseButtonsOf(device.get(), shell::AppGlobal::brandConfig().enableLowPowerCruise)) {
    // `button` is captured by value because the closure outlives the loop variable. Each operation
    // is handed to `core::launch` with a label of its own.
    auto tap = [this, button] {
      switch (button) {
        case PresetCruiseButton::vertical:
          core::launch(logic_.onClickVerticalButton(), "vertical cruise");
          break;
        case PresetCruiseButton::horizontal:
          core::launch(logic_.onClickHorizontalButton(), "horizontal cruise");
          break;
        case PresetCruiseButton::presetCruise:
          core::launch(logic_.onClickCruiseButton(), "preset cruise");
          break;
        case PresetCruiseButton::calibration:
          core::launch(logic_.onClickPtzAdjust(), "pan-tilt calibration");
          break;
      }
    };
    layout->addWidget(cruiseButton(lookOf(button), presetCruiseButtonActive(state_, button), calibrating, tap));
    layout->addStretch(1);
  }
  // The new row goes in only when complete; until then it has no parent and is not shown.
  replaceContent(cruiseRow_, row);
}

// The whole row is rebuilt for a change of edit mode, because the button's colours are fixed when
// it is created.
void PresetSheet::buildTitleRow() {
  replaceContent(titleRow_, titledRow("presetTitle", shell::trKey("常看位"),
                                      modeButton("presetEditButton", state_.isPresetEdit.value(),
                                                 [this] { logic_.onClickPresetEditButton(); })));
}

void PresetSheet::buildGrid() {
  // Must come before the tiles are made: it may move the selection in `state_`, and
  // `presetTileLookOf` reads that selection for the highlight.
  if (const auto device = shownDevice()) followPresetCruisePosition(state_, device->currentCruisePosition.value());
  // Deleted immediately, since `tile` searches by name and could otherwise return an old tile for
  // the same slot.
  for (auto* old : grid_->findChildren<PresetSheetTile*>(Qt::FindDirectChildrenOnly)) delete old;
  for (int slot = 0; slot < kPresetSlots; ++slot) {
    auto* tile = new PresetSheetTile(slot, presetTileLookOf(state_, slot),
                                     [this](int n) { core::launch(logic_.onClickPresetItem(n), "preset tile"); }, grid_);
    // Qt keeps a child added to an already visible parent hidden until it is shown.
    tile->show();
  }
  // New tiles have no geometry yet, and no resize event follows a mere rebuild.
  layOutGrid();
}

// Tiles are square, sized by the tighter of two limits and centred as a group. With five slots, a
// sheet 360 wide and a window 1280 wide, the space left is 360 - 32 - 32 = 296, or 59 per tile,
// below the window's 85; the group is 327 wide and starts at x = 16. A window 640 wide allows 42,
// so the group is 242 wide and starts at 59.
void PresetSheet::layOutGrid() {
  const QWidget* top = window();
  const int windowWidth = top != nullptr ? top->width() : width();
  // The lower bound of one pixel per slot keeps the size positive while the sheet is still very
  // narrow.
  const int available = std::max(width() - 2 * kSideMargin - (kPresetSlots - 1) * kTileGap, kPresetSlots);
  const int side = std::max(1, std::min(int(windowWidth * kGridWidthShare), available / kPresetSlots));
  grid_->setFixedHeight(side);
  const int total = kPresetSlots * side + (kPresetSlots - 1) * kTileGap;
  int x = (width() - total) / 2;
  for (int slot = 0; slot < kPresetSlots; ++slot, x += side + kTileGap)
    if (auto* t = tile(slot)) t->setGeometry(x, 0, side, side);
}

// Shown only when the watch position is supported and its pick mode is on; otherwise the holder
// gets empty content.
void PresetSheet::buildPickHint() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  if (state_.isSupportKanshou.value() && state_.isKanshouEdit.value())
    layout->addWidget(paragraph("presetPickHint", shell::trKey("请选择一个常看位作为看守位"), QColor::fromRgba(kPickHintColour)));
  replaceContent(pickHint_, content);
  // Hiding the holder as well matters: the column layout skips hidden widgets, so no double gap is
  // left between the grid and the watch section.
  pickHint_->setVisible(state_.isSupportKanshou.value() && state_.isKanshouEdit.value());
}

// Follows the pattern of the pick hint: without support the section is emptied and hidden, so
// neither the divider nor its spacing remains.
void PresetSheet::buildWatchSection() {
  const auto theme = currentTheme();
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  if (state_.isSupportKanshou.value()) {
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(colourOf(theme.dividerColor).name(QColor::HexArgb)));
    layout->addWidget(divider);
    layout->addWidget(titledRow("presetWatchRow", shell::trKey("看守位"),
                                modeButton("presetPickButton", state_.isKanshouEdit.value(),
                                           [this] { logic_.onClickKanshouEdit(); })));
    layout->addWidget(paragraph("presetWatchExplanation",
                                shell::trKey("当摄像头偏离看守位一段时间后，云台会自动再次转到指定的看守位"),
                                widgets::withOpacity(colourOf(theme.onSurface), 0.6)));
  }
  replaceContent(watchSection_, content);
  watchSection_->setVisible(state_.isSupportKanshou.value());
}

// The sheet may be put into its window after construction, so the window to watch is looked up at
// show time and the filter moves along if it has changed.
void PresetSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* top = window();
  // A sheet that is itself the window needs no filter, as its own `resizeEvent` covers that case.
  if (top != watchedWindow_ && top != this) {
    // The guarded pointer is null if the former window has been destroyed.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
  }
  layOutGrid();
}

void PresetSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutGrid();
}

// The window can change its width while the sheet keeps its own, and the tile limit depends on
// both. The event is only observed: the base result is returned, so the window still handles it.
bool PresetSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) layOutGrid();
  return QWidget::eventFilter(watched, event);
}

// The logic is looked up under the live page's type name. The sheet is returned without a parent,
// so the caller has to place it or delete it.
QWidget* buildPresetSheet(const TheRightContext& context) {
  auto* logic = core::Locator::global().tryFind<PresetSheetLogic>(AppVideoPreviewState::kTypeName);
  return logic != nullptr && context.state != nullptr ? new PresetSheet(*logic, *context.state) : nullptr;
}

}  // namespace pages
