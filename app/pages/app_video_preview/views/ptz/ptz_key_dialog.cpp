/*
 * Builds the dialog's widgets once in the constructor and afterwards keeps them in step with the
 * model. A click or captured key changes PtzKeyDialogModel first, then redraw() copies the model's
 * profile, scope, capture and error to the switch, segments, key buttons and error label. Keys to
 * be bound come through FocusNode, so it must hold the focus while a direction is captured.
 * showPtzKeyboardSettingsDialog() wraps one run of the dialog and holds the page's open flag true
 * for as long as it is shown.
 */
#include "pages/app_video_preview/views/ptz/ptz_key_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/dialogs.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/dialog_card.h"

namespace pages {

namespace ptz_key_dialog {

constexpr int kContentWidth = 440;
constexpr const char* kTitle = "云台键盘控制";

// Takes the dialog's keys while a direction is captured; otherwise they go on to the
// dialog (Escape closes it) and the rest of the application.
class FocusNode final : public QWidget {
 public:
  using Handler = std::function<bool(const QKeyEvent&)>;
  // With a fixed size of zero the node takes no visible room in the card, yet it can still hold
  // the keyboard focus. The handler's result decides whether a key ends here or goes on.
  FocusNode(Handler handler, QWidget* parent) : QWidget(parent), handler_(std::move(handler)) {
    setObjectName(QStringLiteral("ptz_keyboard_binding"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(0, 0);
  }

 protected:
  // Overrides event() rather than keyPressEvent() because QWidget::event() uses Tab to move the
  // focus before keyPressEvent() would see it. Here the handler gets Tab first, like any other
  // key.
  bool event(QEvent* event) override {
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
      // A shortcut must not fire while a key is captured: its override is taken too.
      if (handler_(static_cast<const QKeyEvent&>(*event))) {
        event->accept();
        return true;
      }
    }
    return QWidget::event(event);
  }

 private:
  Handler handler_;
};

enum class Glyph { up, down, left, right, globe, restore };

// Draws at twice the size with a pixel ratio of 2, so the coordinates below run from 0 to `side`.
// A side of 18 gives a 36 x 36 pixel image and a pen 1.8 units wide.
QIcon glyphIcon(Glyph glyph, const QColor& colour, int side) {
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = side;
  QPen pen(colour, s / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  switch (glyph) {
    case Glyph::up:
    case Glyph::down:
    case Glyph::left:
    case Glyph::right: {
      p.translate(s / 2, s / 2);
      // Indexed by the first four Glyph values, so their order must stay up, down, left, right.
      // The arrow below is drawn pointing up and QPainter turns clockwise: 90 points it right, 270
      // left.
      const int turns[] = {0, 180, 270, 90};
      p.rotate(turns[static_cast<int>(glyph)]);
      p.drawLine(QPointF(0, s * 0.35), QPointF(0, -s * 0.3));
      p.drawPolyline(QPolygonF({QPointF(-s * 0.25, -s * 0.05), QPointF(0, -s * 0.32), QPointF(s * 0.25, -s * 0.05)}));
      break;
    }
    case Glyph::globe: {
      const QRectF disc(s * 0.12, s * 0.12, s * 0.76, s * 0.76);
      p.drawEllipse(disc);
      p.drawEllipse(QRectF(s * 0.32, s * 0.12, s * 0.36, s * 0.76));
      p.drawLine(QPointF(s * 0.12, s / 2), QPointF(s * 0.88, s / 2));
      break;
    }
    case Glyph::restore: {
      const QRectF arc(s * 0.18, s * 0.18, s * 0.64, s * 0.64);
      // Angles are in sixteenths of a degree, counted counterclockwise from three o'clock. The arc
      // starts at 120 degrees and sweeps 290, which leaves a gap from 50 to 120 degrees at the
      // top; the arrow head sits by the 120 degree end.
      p.drawArc(arc, 120 * 16, 290 * 16);
      QPainterPath head;
      head.moveTo(s * 0.12, s * 0.22);
      head.lineTo(s * 0.28, s * 0.30);
      head.lineTo(s * 0.34, s * 0.14);
      p.drawPath(head);
      break;
    }
  }
  return QIcon(pixmap);
}

// buildRow() picks the glyph by the action's numeric value, so the entries must follow the order
// of the PtzKeyboardAction values, not the order in which the rows are laid out.
const Glyph kRowGlyphs[] = {Glyph::up, Glyph::down, Glyph::left, Glyph::right};
constexpr PtzKeyboardAction kActions[] = {PtzKeyboardAction::up, PtzKeyboardAction::down, PtzKeyboardAction::left,
                                          PtzKeyboardAction::right};

}  // namespace ptz_key_dialog

using namespace ptz_key_dialog;

// model_ is declared before focusNode_ and so exists before the handler that uses it. The handler
// also reaches widgets created further down through redraw(), which is fine because it gets there
// only during a capture, and a capture starts with a click on a row's button.
PtzKeyDialog::PtzKeyDialog(PtzKeyDialogModel model, QWidget* parent)
    : QDialog(parent), model_(std::move(model)), focusNode_(new FocusNode([this](const QKeyEvent& key) {
        // During a capture the model consumes every key, Escape included, so Escape does not close
        // the dialog until the capture has ended.
        if (!model_.handleBindingKey(ptzKeyInputOf(key))) return false;
        redraw();
        return true;
      }, this)) {
  const auto theme = currentTheme();
  const widgets::DialogCard card = widgets::makeDialogCard(this, QString(), kContentWidth);
  setWindowTitle(shell::trKey(kTitle));
  card.body->addWidget(focusNode_);
  card.body->addWidget(buildTitle());

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ptzKeyContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* switchRow = new QHBoxLayout;
  switchRow->addWidget(new QLabel(shell::trKey(kTitle)));
  switchRow->addStretch(1);
  enabled_ = new QCheckBox;
  enabled_->setObjectName(QStringLiteral("ptzKeysEnabled"));
  // Reacts to toggled, which setChecked() emits as well; redraw() therefore blocks the switch's
  // signals while it sets it.
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setEnabled(on);
    redraw();
  });
  switchRow->addWidget(enabled_);
  column->addLayout(switchRow);
  column->addSpacing(8);
  column->addWidget(buildScope());
  column->addSpacing(18);
  for (const auto action : kActions) column->addWidget(buildRow(action));
  column->addSpacing(8);
  error_ = new QLabel(shell::trKey(PtzKeyDialogModel::kKeyError));
  error_->setObjectName(QStringLiteral("ptzKeyError"));
  error_->setAlignment(Qt::AlignLeft);
  error_->setStyleSheet(QStringLiteral("color:%1;").arg(colourOf(theme.error).name()));
  column->addWidget(error_);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumWidth(kContentWidth);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  // Measured once the column is complete and while the error label still counts towards the
  // height, since it is first hidden by the redraw() at the end. Room for the message is thus
  // reserved from the start.
  scroll->setMinimumHeight(content->sizeHint().height());
  card.body->addWidget(scroll);

  const QColor primary = colourOf(theme.primary);
  restore_ = widgets::dialogTextButton(shell::trKey("恢复默认"), primary);
  restore_->setObjectName(QStringLiteral("ptzKeyRestore"));
  restore_->setIcon(glyphIcon(Glyph::restore, primary, 18));
  restore_->setIconSize(QSize(18, 18));
  cancel_ = widgets::dialogTextButton(shell::trKey("取消"), QColor(Qt::gray));
  cancel_->setObjectName(QStringLiteral("ptzKeyCancel"));
  save_ = new QPushButton(shell::trKey("保存"));
  save_->setObjectName(QStringLiteral("ptzKeySave"));
  save_->setCursor(Qt::PointingHandCursor);
  save_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                      "padding:6px 18px;font-size:15px;}")
                           .arg(primary.name()));
  // Index 0 puts the restore button ahead of whatever the card's action row already holds; the
  // other two are appended at its end.
  card.actions->insertWidget(0, restore_);
  card.actions->addWidget(cancel_);
  card.actions->addWidget(save_);
  connect(restore_, &QPushButton::clicked, this, [this] {
    model_.restoreDefaults();
    redraw();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] {
    // A refused save leaves the dialog open, and the redraw shows its error. The redraw comes
    // before accept() so that it works on a dialog that has not been closed yet.
    const bool close = model_.save();
    redraw();
    if (close) accept();
  });
  // Must come after all the widgets are built: redraw() uses the switch, both segments, the four
  // key buttons and the error label without null checks.
  redraw();
}

QWidget* PtzKeyDialog::buildTitle() {
  const QColor colour = colourOf(currentTheme().onSurface);
  auto* title = new QWidget;
  auto* row = new QHBoxLayout(title);
  row->setContentsMargins(0, 0, 0, 4);
  row->setSpacing(10);
  auto* icon = new QLabel;
  icon->setPixmap(rowIconPixmap(RowIcon::keyboard, colour, 22, devicePixelRatioF()));
  row->addWidget(icon);
  auto* text = new QLabel(shell::trKey(kTitle));
  text->setObjectName(QStringLiteral("title"));
  QFont font = text->font();
  font.setPointSize(15);
  font.setBold(true);
  text->setFont(font);
  row->addWidget(text);
  row->addStretch(1);
  return title;
}

// The two segments are checkable but belong to no button group, so nothing in Qt makes them
// exclusive. A click on the selected segment unchecks it, and redraw() checks it again from the
// model's scope. That click still goes through chooseScope(), which reloads the profile.
QWidget* PtzKeyDialog::buildScope() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("ptzKeyScope"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto segment = [&](PtzKeyboardConfigScope scope, const char* label, const char* name) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setIconSize(QSize(18, 18));
    button->setText(shell::trKey(label));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(34);
    // The slot outlives this function, so it copies `scope` rather than using the reference
    // capture of the enclosing lambda.
    connect(button, &QToolButton::clicked, this, [this, scope] {
      model_.chooseScope(scope);
      redraw();
    });
    row->addWidget(button);
    return button;
  };
  global_ = segment(PtzKeyboardConfigScope::global, "所有设备", "ptzScopeGlobal");
  device_ = segment(PtzKeyboardConfigScope::device, "当前设备", "ptzScopeDevice");
  return box;
}

// The action's numeric value selects the glyph, forms the object names and is the slot in keys_
// where redraw() and keyButton() find the button. It must stay below 4, the size of both arrays.
QWidget* PtzKeyDialog::buildRow(PtzKeyboardAction action) {
  const auto index = static_cast<size_t>(action);
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("ptzKeyRow%1").arg(index));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(10);
  auto* arrow = new QLabel;
  arrow->setPixmap(glyphIcon(kRowGlyphs[index], colourOf(currentTheme().onSurface), 20).pixmap(20, 20));
  row->addWidget(arrow);
  row->addStretch(1);
  auto* key = new QPushButton;
  key->setObjectName(QStringLiteral("ptzKey%1").arg(index));
  key->setMinimumSize(84, 38);
  key->setToolTip(shell::trKey(PtzKeyDialogModel::kKeyError));
  connect(key, &QPushButton::clicked, this, [this, action] {
    model_.beginCapture(action);
    redraw();
    // The click may have given the focus to the button. The node is a sibling of the scroll area,
    // not a parent of the button, so without this step the next key would not reach it.
    focusNode_->setFocus(Qt::OtherFocusReason);
  });
  row->addWidget(key);
  keys_[index] = key;
  return line;
}

// Safe to call at any time after construction, since it reads the model and changes none of it.
void PtzKeyDialog::redraw() {
  const auto theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  const QColor divider = colourOf(theme.dividerColor);
  const PtzKeyboardProfile& profile = model_.profile();
  {
    // Choosing a scope can load a profile with another `enabled` value. Unblocked, setChecked()
    // would then emit toggled, write the value back to the model and start a second redraw inside
    // this one.
    const QSignalBlocker quiet(enabled_);
    enabled_->setChecked(profile.enabled);
  }
  for (QToolButton* segment : {global_, device_}) {
    // True when the segment stands for the current scope. With the device scope, global_ gives
    // true == false, so off, and device_ gives false == false, so on.
    const bool on = (segment == global_) == (model_.scope() == PtzKeyboardConfigScope::global);
    segment->setChecked(on);
    const QColor ink = on ? QColor(Qt::white) : primary;
    segment->setIcon(segment == global_ ? glyphIcon(Glyph::globe, ink, 18) : rowIcon(RowIcon::videoCamera, ink, 18));
    segment->setStyleSheet(QStringLiteral("QToolButton{border:1px solid %1;padding:4px;%2}")
                               .arg(primary.name(), on ? QStringLiteral("background:%1;color:white;").arg(primary.name())
                                                       : QStringLiteral("color:%1;").arg(primary.name())));
  }
  for (const auto action : kActions) {
    QPushButton* key = keys_[static_cast<size_t>(action)];
    // capturing() is an optional; when it is empty it equals no action, and all four buttons show
    // their key labels.
    const bool editing = model_.capturing() == action;
    key->setText(editing ? QStringLiteral("...")
                         : QString::fromStdString(PtzKeyboardSettings::keyLabel(profile.keyIdOf(action))));
    // HexArgb keeps the alpha of the divider colour, which a plain name() would drop.
    key->setStyleSheet(QStringLiteral("QPushButton{border:%1px solid %2;border-radius:6px;background:transparent;"
                                      "font-size:15px;}")
                           .arg(editing ? 2 : 1)
                           .arg((editing ? primary : divider).name(QColor::HexArgb)));
  }
  error_->setVisible(model_.hasError());
}

// Gives the node the focus each time the dialog is shown, so no button or switch starts with it
// and would react to keys such as Space.
void PtzKeyDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  focusNode_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> showPtzKeyboardSettingsDialog(QWidget* context, std::string deviceId,
                                                AppVideoPreviewLogic* controller) {
  // Returns before any state is touched, so the open flag is neither set nor cleared here.
  if (controller == nullptr || deviceId.empty()) co_return;
  // The controller may be destroyed while the coroutine waits, so the raw pointer must not be used
  // after the co_await.
  QPointer<AppVideoPreviewLogic> guarded(controller);
  controller->cancelPtzKeyboardControl();
  controller->cancelPtzOverlayControl();
  auto* dialog = new PtzKeyDialog(PtzKeyDialogModel(PtzKeyboardSettings(controller->services().settingsBox), deviceId),
                                  context != nullptr ? context->window() : nullptr);
  // Closing the dialog ends the wait below when the controller goes. Qt clears QPointers before it
  // emits destroyed, so `guarded` is already null by then and the flag is left alone.
  QObject::connect(controller, &QObject::destroyed, dialog, &QDialog::reject);
  controller->state().isPtzKeyBindingDialogOpen.set(true);
  auto shown = core::execDialog(dialog);
  (void)co_await std::move(shown);
  if (guarded) guarded->state().isPtzKeyBindingDialogOpen.set(false);
}

}  // namespace pages
