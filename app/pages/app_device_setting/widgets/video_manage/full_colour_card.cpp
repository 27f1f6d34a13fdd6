/*
 * Builds a card of radio rows for the full-colour sub-modes and repaints it from the logic's
 * selected mode. The offered rows are read once, in the constructor, from a three-character
 * string; refresh() changes colours, marks and the status text but adds or removes no row. Taps
 * start coroutines in VideoManageLogic and leave the card's look alone until refresh() is called.
 */
#include "pages/app_device_setting/widgets/video_manage/full_colour_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/video_manage/full_colour_texts.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using widgets::colourOf;
using widgets::currentTheme;
using enum NightVisionMode;

namespace {

using app_device_setting::TapArea;

// Replaces just the text colour in a copy of the label's palette, so its other palette colours
// stay as they are.
void paint(QLabel* label, uint32_t argb) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colourOf(argb));
  label->setPalette(palette);
}

// Wraps a task factory as a tap handler. The factory is called again on each tap, because a
// coroutine task runs once and cannot be restarted. The factories used here are plain lambdas that
// return the logic's task, so the running coroutine does not depend on their captures.
std::function<void()> launcher(std::function<QCoro::Task<void>()> run) {
  return [run = std::move(run)] { core::launch(run(), "full colour option"); };
}

// Plain NightVisionQuanCai is left out: full colour without a known sub-mode leaves the header in
// the normal text colour.
bool subModeSelected(NightVisionMode mode) {
  return mode == NightVisionQuanCai_suiguangxian || mode == NightVisionQuanCai_changliang ||
         mode == NightVisionQuanCai_dinshi;
}

}  // namespace

FullColourCard::FullColourCard(VideoManageLogic& logic, QWidget* parent) : QFrame(parent), logic_(logic) {
  setObjectName(QStringLiteral("fullColourCard"));
  const auto theme = currentTheme();
  // The selector by object name limits the background and radius to this frame; without it the
  // labels inside would take them too.
  setStyleSheet(QStringLiteral("#fullColourCard{background:%1;border-radius:8px;}")
                    .arg(colourOf(theme.surfaceVariant).name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(4);
  header_ = new QLabel(shell::trKey("全彩夜视"));
  header_->setObjectName(QStringLiteral("fullColourHeader"));
  QFont bold = header_->font();
  bold.setBold(true);
  header_->setFont(bold);
  column->addWidget(header_);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background:%1;").arg(colourOf(theme.dividerColor).name(QColor::HexArgb)));
  column->addWidget(divider);

  AppDeviceSettingState& state = logic_.state();
  // A copy, read once: a later change of the offered sub-modes needs a new card.
  const std::string offered = state.variable.value();
  const int inset = state.show_view.value() ? kInset : 0;
  // Positions 0, 1 and 2 stand for follow light, always on and timed, so "101" gives the first and
  // the last row. The size test comes first, so an empty or short string offers nothing and is not
  // indexed.
  const auto shows = [&offered](size_t at) { return offered.size() == 3 && offered[at] != '0'; };
  auto& cell = logic_;
  const auto place = [&](QWidget* row) {
    row->setContentsMargins(inset, 0, 0, 0);
    column->addWidget(row);
  };
  if (shows(0))
    place(addSubMode("随光线", "根据光线的强弱进行自动开关；光线暗时自动打开", NightVisionQuanCai_suiguangxian,
                     [&cell] { return cell.suiguangClick(); }, [&cell] { return cell.suiguangClick(); }, false));
  if (shows(1))
    place(addSubMode("常亮", "灯光持续开启", NightVisionQuanCai_changliang, [&cell] { return cell.changliangClick(); },
                     [&cell] { return cell.changliangClick(); }, false));
  // Unlike the two rows above, this one runs different actions for its texts and its mark.
  if (shows(2))
    place(addSubMode("定时", "自定义开灯的时间段", NightVisionQuanCai_dinshi, [&cell] { return cell.customClick(); },
                     [&cell] { return cell.dinshiClick(); }, true));
  refresh();
}

// Builds one row from a wide text area and a mark area, each with its own tap action, and records
// its labels in rows_ for refresh(). With `timed` it also creates status_, so it may be true for
// one row at most.
QWidget* FullColourCard::addSubMode(const char* title, const char* description, NightVisionMode mode,
                                    std::function<QCoro::Task<void>()> onRow,
                                    std::function<QCoro::Task<void>()> onMark, bool timed) {
  const auto theme = currentTheme();
  auto* row = new QWidget;
  row->setObjectName(QString::fromUtf8(title));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  line->setSpacing(8);
  // onRow is copied here and not moved, since the timed status area needs it again.
  auto* texts = new TapArea(launcher(onRow));
  texts->setObjectName(QStringLiteral("subModeTexts"));
  auto* textColumn = new QVBoxLayout(texts);
  textColumn->setContentsMargins(0, 0, 0, 0);
  textColumn->setSpacing(2);
  auto* titleLabel = new QLabel(shell::trKey(title));
  auto* hint = new QLabel(shell::trKey(description));
  hint->setWordWrap(true);
  paint(hint, theme.onSurfaceVariant);
  textColumn->addWidget(titleLabel);
  textColumn->addWidget(hint);
  line->addWidget(texts, 1);
  if (timed) {
    auto* statusArea = new TapArea(launcher(onRow));
    statusArea->setObjectName(QStringLiteral("timedStatusArea"));
    auto* statusLine = new QHBoxLayout(statusArea);
    statusLine->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("timedStatus"));
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLine->addWidget(status_);
    auto* chevron = new QLabel(QStringLiteral("\u203A"));
    paint(chevron, theme.onSurfaceVariant);
    statusLine->addWidget(chevron);
    line->addWidget(statusArea);
  }
  auto* markArea = new TapArea(launcher(onMark));
  markArea->setObjectName(QStringLiteral("subModeMark"));
  auto* markLine = new QHBoxLayout(markArea);
  markLine->setContentsMargins(0, 0, 0, 0);
  auto* mark = new QLabel;
  QFont markFont = mark->font();
  markFont.setPixelSize(18);
  mark->setFont(markFont);
  markLine->addWidget(mark);
  line->addWidget(markArea);
  // The pointers do not own the labels; Qt's parent chain from the row does, so they last as long
  // as the card keeps the row.
  rows_.push_back({titleLabel, mark, mode});
  return row;
}

// Compares each row's mode with the selected one, so at most one row is marked; with any other
// mode selected all rows show the empty circle.
void FullColourCard::refresh() {
  const auto theme = currentTheme();
  const NightVisionMode selected = logic_.selectedNightVisionMode.value();
  paint(header_, subModeSelected(selected) ? theme.primary : theme.onSurface);
  for (const SubMode& row : rows_) {
    const bool on = row.mode == selected;
    paint(row.title, on ? theme.primary : theme.onSurface);
    row.mark->setText(on ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
    paint(row.mark, on ? theme.primary : theme.onSurfaceVariant);
  }
  // Null when the timed row was not offered.
  if (!status_) return;
  auto device = logic_.state().device();
  // A period of 20 to 8 with timing value 0 reads "20:00 - ", a line break, then "次日08:00".
  // Without a device the text is cleared, so no old period stays on view.
  status_->setText(device ? timedStatusText(device->full_color_default.value(), device->full_color_start.value(),
                                            device->full_color_end.value())
                          : QString());
  paint(status_, selected == NightVisionQuanCai_dinshi ? theme.primary : theme.onSurfaceVariant);
}

}  // namespace pages
