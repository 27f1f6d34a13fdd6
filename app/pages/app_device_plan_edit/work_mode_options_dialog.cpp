/*
 * Lists the offered modes as clickable entries in a dialog and awaits its result code. An entry
 * ends the dialog with its position counted from 1, and that code is turned back into the option
 * after a range check. The title stays in place while the entries scroll below it. Colours are
 * read from the theme once, when the dialog is built.
 */
#include "pages/app_device_plan_edit/work_mode_options_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {

namespace {

// One entry; a click anywhere on it ends the dialog with the entry's code.
class OptionEntry : public QWidget {
 public:
  OptionEntry(QDialog* dialog, int code) : dialog_(dialog), code_(code) { setCursor(Qt::PointingHandCursor); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the rectangle test lets a user drag off an entry to take the click back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) dialog_->done(code_);
  }

 private:
  // Not owned: the entry sits inside this dialog and is destroyed with it.
  QDialog* dialog_;
  int code_;
};

// QColor::name() gives #rrggbb without alpha, so a translucent theme colour is drawn opaque.
QFrame* divider(const QColor& colour) {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
  return line;
}

}  // namespace

// The width jumps at the limit: 599 gives 539 and 600 gives 460, while 400 gives 360.
int workModeOptionsWidth(int windowWidth) { return windowWidth >= 600 ? 460 : windowWidth * 90 / 100; }

QCoro::Task<std::optional<plans::WorkModePlanOption>> showWorkModeOptions(
    const std::vector<plans::WorkModePlanOption>& options, plans::PlanType current) {
  const std::vector<plans::WorkModePlanOption> offered = options;  // the caller's list may go first
  const shell::AppThemeData theme = currentTheme();
  const QColor text = colourOf(theme.onSurface);
  const QColor line = colourOf(theme.dividerColor);
  auto* dialog = new QDialog;
  dialog->setObjectName(QStringLiteral("workModeOptions"));
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setStyleSheet(QStringLiteral("QDialog#workModeOptions { background: %1; border-radius: 12px; }")
                            .arg(colourOf(theme.dialogBackground).name()));
  const QWidget* window = core::Navigator::root() ? core::Navigator::root()->window() : nullptr;
  // With no root navigator the window counts as 600 wide, so the dialog is 460.
  dialog->setFixedWidth(workModeOptionsWidth(window ? window->width() : 600));
  dialog->setMaximumHeight(kWorkModeOptionsMaxHeight);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 16, 0, 8);
  column->setSpacing(0);
  auto* title = new QLabel(shell::trKey("工作模式"));
  title->setObjectName(QStringLiteral("workModeOptionsTitle"));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1; padding-bottom: 12px;").arg(text.name()));
  column->addWidget(title);
  column->addWidget(divider(line));

  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (size_t i = 0; i < offered.size(); ++i) {
    const plans::WorkModePlanOption& option = offered[i];
    // Codes start at 1 because 0 is QDialog::Rejected, the result of a dismissal.
    auto* entry = new OptionEntry(dialog, static_cast<int>(i) + 1);
    entry->setObjectName(QStringLiteral("workModeOption"));
    entry->setProperty("planType", static_cast<int>(option.planType));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(20, 12, 16, 12);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(option.title);
    name->setObjectName(QStringLiteral("workModeOptionTitle"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(text.name()));
    auto* description = new QLabel(option.description);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(colourOf(theme.onSurfaceVariant).name()));
    texts->addWidget(name);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    // Entries other than the current one keep an empty mark of the same fixed width, so the texts
    // of all rows get equal room.
    auto* mark = new QLabel(option.planType == current ? QStringLiteral("✔") : QString());
    mark->setObjectName(QStringLiteral("workModeOptionMark"));
    mark->setFixedWidth(24);
    mark->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(colourOf(theme.primary).name()));
    row->addWidget(mark);
    // A line goes before each entry except the first, which already has the title's divider above
    // it.
    if (i > 0) rows->addWidget(divider(line));
    rows->addWidget(entry);
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the list take the scroll area's width, so the descriptions wrap instead of running wider
  // than the dialog.
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll, 1);
  // The height follows the content up to the limit: a list of 200 gives 260, one of 600 gives 520
  // and scrolls.
  dialog->resize(dialog->width(), std::min(kWorkModeOptionsMaxHeight, list->sizeHint().height() + 60));

  const int result = co_await core::execDialog(dialog, core::Navigator::root());
  // The lower bound is tested before the cast, as a negative result would become a huge size_t.
  // With three options, 2 returns the second, while 0 and 4 return none.
  if (result < 1 || static_cast<size_t>(result) > offered.size()) co_return std::nullopt;
  co_return offered[static_cast<size_t>(result) - 1];
}

}  // namespace pages
