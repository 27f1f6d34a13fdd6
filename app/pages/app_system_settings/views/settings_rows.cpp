/*
 * Builds the small widgets of the settings rows and ties them to reactive values. Colours are read
 * from the current theme while a widget is built and written into its style sheet; nothing here
 * listens for a later theme change. State flows in through listen, which sets the enabled, checked
 * or visible state, and user actions flow out through the callbacks handed in. Objects captured by
 * reference or pointer must therefore outlive the listeners that read them.
 */
#include "pages/app_system_settings/views/settings_rows.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "pages/chrome/theme_access.h"
#include "pages/services/main_window_services.h"
#include "widgets/controls/switch_button.h"

namespace pages::system_settings {

// A snapshot, not a live binding. The primary colour, and the divider in a light theme, come from
// the theme data; the other colours are fixed pairs chosen by isDark().
RowColours RowColours::current() {
  const shell::AppThemeData theme = currentTheme();
  RowColours colours;
  colours.text = theme.isDark() ? QColor(Qt::white) : QColor(Qt::black);
  colours.secondary = theme.isDark() ? QColor(0xAA, 0xAA, 0xAA) : QColor(0x80, 0x80, 0x80);
  colours.disabled = theme.isDark() ? QColor(0x66, 0x66, 0x66) : QColor(0xBD, 0xBD, 0xBD);
  colours.primary = colourOf(theme.primary);
  colours.divider = theme.isDark() ? QColor(0x44, 0x44, 0x44) : colourOf(theme.dividerColor);
  return colours;
}

QLabel* plainLabel(const QString& text, int pixelSize, const QColor& colour) {
  auto* label = new QLabel(text);
  // QLabel's default is to guess the format, so a name that happens to contain markup would be
  // rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;").arg(pixelSize).arg(colour.name()));
  return label;
}

SettingsRow::SettingsRow(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), titleLine_(new QHBoxLayout) {
  const RowColours colours = RowColours::current();
  column_->setContentsMargins(0, 8, 0, 8);
  column_->setSpacing(4);
  titleLine_->setSpacing(8);
  title_ = plainLabel(title, 16, colours.text);
  title_->setObjectName(QStringLiteral("rowTitle"));
  titleLine_->addWidget(title_);
  titleLine_->addStretch(1);
  // The title was added while titleLine_ had no parent; attaching the line to column_ is what
  // makes the title a child of this row.
  column_->addLayout(titleLine_);
  if (!note.isEmpty()) {
    auto* line = plainLabel(note, 12, colours.secondary);
    line->setObjectName(QStringLiteral("rowNote"));
    line->setWordWrap(true);
    column_->addWidget(line);
  }
}

// Controls land after the stretch that follows the title, so they sit at the right end in the
// order they were added.
void SettingsRow::addControl(QWidget* control) { titleLine_->addWidget(control); }

void SettingsRow::setOnClick(std::function<void()> onClick) {
  onClick_ = std::move(onClick);
  setCursor(Qt::PointingHandCursor);
}

void SettingsRow::mousePressEvent(QMouseEvent* event) {
  // A press counts only when a handler is set and the button is the left one. Other presses take
  // QWidget's default path, which leaves them for an outer widget.
  pressed_ = onClick_ && event->button() == Qt::LeftButton;
  if (pressed_)
    event->accept();
  else
    QWidget::mousePressEvent(event);
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs its press and its release on this row: pressing here, dragging off and letting
  // go outside runs nothing.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared on both paths, so a finished press cannot turn a later release into a click.
  pressed_ = false;
  if (!click) return QWidget::mouseReleaseEvent(event);
  event->accept();
  onClick_();
}

namespace {

void paintTextButton(QPushButton* button) {
  const RowColours colours = RowColours::current();
  button->setStyleSheet(
      QStringLiteral("QPushButton { border: none; background: transparent; font-size: 14px; color: %1; }"
                     "QPushButton:disabled { color: %2; }")
          .arg(colours.primary.name(), colours.disabled.name()));
}

}  // namespace

// `onClick` must hold a callable, since it is invoked without a check. It moves into the
// connection, whose context is the button, and so lives no longer than the button.
QPushButton* textButton(const QString& text, const char* name, std::function<void()> onClick) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  paintTextButton(button);
  QObject::connect(button, &QPushButton::clicked, button, [onClick = std::move(onClick)] { onClick(); });
  return button;
}

// Applies `enabled` once at the start, then again whenever a source changes. A value that
// `enabled` reads but that is missing from `sources` would leave the widget in a stale state.
void followEnabled(QWidget* widget, std::function<bool()> enabled, std::initializer_list<core::Rx<bool>*> sources) {
  widget->setEnabled(enabled());
  for (core::Rx<bool>* source : sources)
    source->listen(widget, [widget, enabled](const bool&) { widget->setEnabled(enabled()); });
}

widgets::SwitchButton* boundSwitch(core::Rx<bool>& value, core::Rx<bool>* busy, std::function<void(bool)> onChange,
                                   const char* name) {
  auto* toggle = new widgets::SwitchButton(RowColours::current().primary);
  toggle->setObjectName(QString::fromLatin1(name));
  toggle->setChecked(value.value());
  value.listen(toggle, [toggle](const bool& on) { toggle->setChecked(on); });
  // With a null `busy` the switch is never disabled here. Otherwise the pointer is kept in the
  // listener and read again on each change: busy true gives enabled false.
  if (busy) followEnabled(toggle, [busy] { return !busy->value(); }, {busy});
  QObject::connect(toggle, &widgets::SwitchButton::switchRequested, toggle,
                   [onChange = std::move(onChange)](bool on) { onChange(on); });
  return toggle;
}

widgets::SwitchButton* boundOptionalSwitch(core::Rx<std::optional<bool>>& value, std::function<void(bool)> onChange,
                                           const char* name) {
  auto* toggle = new widgets::SwitchButton(RowColours::current().primary);
  toggle->setObjectName(QString::fromLatin1(name));
  // An empty value and false look the same. A request made from either state goes to `onChange`.
  toggle->setChecked(value.value().value_or(false));
  value.listen(toggle, [toggle](const std::optional<bool>& on) { toggle->setChecked(on.value_or(false)); });
  QObject::connect(toggle, &widgets::SwitchButton::switchRequested, toggle,
                   [onChange = std::move(onChange)](bool on) { onChange(on); });
  return toggle;
}

namespace {

class BadgeDot final : public QWidget {
 public:
  explicit BadgeDot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("updateBadge"));
    setFixedSize(8, 8);
    // Lets a click on the dot fall through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden first, so the dot stays hidden when there is no badge service to follow.
    setVisible(false);
    if (!MainWindowServices::instance().storeBadge) return;
    auto& badge = MainWindowServices::instance().storeBadge->appUpdateBadgeVisible();
    setVisible(badge.value());
    badge.listen(this, [this](const bool& on) { setVisible(on); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x3B, 0x30));
    painter.drawEllipse(rect());
  }
};

}  // namespace

QWidget* updateBadgeDot(QWidget* parent) { return new BadgeDot(parent); }

QWidget* divider() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(RowColours::current().divider.name()));
  return line;
}

}  // namespace pages::system_settings
