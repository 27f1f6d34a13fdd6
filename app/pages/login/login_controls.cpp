#include "pages/login/login_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>

#include "core/coro.h"
#include "pages/chrome/text_marquee.h"
#include "pages/chrome/theme_access.h"
#include "pages/login/ui_language.h"
#include "shell/regions/country_name_utils.h"
#include "translations/tr.h"

namespace pages {

namespace {

// The remember label and the register link; the region name pauses a little longer.
constexpr MarqueeTiming kLabelMarquee{std::chrono::milliseconds(3000), std::chrono::milliseconds(800),
                                      std::chrono::milliseconds(800)};
constexpr MarqueeTiming kRegionMarquee{std::chrono::milliseconds(3000), std::chrono::milliseconds(800),
                                       std::chrono::milliseconds(1000)};

QColor primary() { return colourOf(currentTheme().primary); }

// The small round picture at the start of an input: a person or a lock.
class FieldIcon final : public QWidget {
 public:
  FieldIcon(bool lock, bool faldor) : lock_(lock), faldor_(faldor) { setFixedSize(faldor ? 14 : 15, faldor ? 14 : 15); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faldor_ ? QColor(0x9e, 0x9e, 0x9e) : QColor(0x60, 0x66, 0x70));
    const double w = width();
    if (lock_) {
      painter.drawRoundedRect(QRectF(1, w * 0.45, w - 2, w * 0.55), 2, 2);
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(painter.brush().color().isValid() ? QColor(0x60, 0x66, 0x70) : Qt::gray, 1.6));
      painter.drawArc(QRectF(w * 0.22, 1, w * 0.56, w * 0.8), 0, 180 * 16);
    } else {
      painter.drawEllipse(QRectF(w * 0.3, 0, w * 0.4, w * 0.4));
      painter.drawChord(QRectF(0.5, w * 0.45, w - 1, w * 1.0), 0, 180 * 16);
    }
  }

 private:
  bool lock_;
  bool faldor_;
};

QToolButton* glyphButton(const QString& glyph, int width) {
  auto* button = new QToolButton;
  button->setText(glyph);
  button->setAutoRaise(true);
  button->setFixedWidth(width);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: #7a8088; font-size: 15px; }"));
  return button;
}

QLineEdit* makeInput(const FieldStyle& style, int maxLength, const char* hint) {
  auto* input = new QLineEdit;
  input->setFrame(false);
  input->setMaxLength(maxLength);
  input->setPlaceholderText(shell::trKey(hint));
  input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; font-size: %1px; padding-top: %2px; }")
                           .arg(style.fontSize)
                           .arg(std::max(0, style.textOffsetY)));
  return input;
}

void frameField(QFrame* frame, const FieldStyle& style) {
  frame->setObjectName(QStringLiteral("loginField"));
  frame->setFixedHeight(style.height);
  frame->setStyleSheet(QStringLiteral("#loginField { background: %1; border-radius: %2px; }")
                           .arg(style.background.name(QColor::HexArgb))
                           .arg(style.height / 2));
}

}  // namespace

AppLoginLogic& loginLogicOf() {
  return dynamic_cast<AppLoginLogic&>(core::Locator::global().find<CountryLogic>(AppLoginLogic::tag()));
}

AccountTextField::AccountTextField(AppLoginLogic& logic, FieldStyle style, QWidget* parent)
    : QFrame(parent), logic_(logic), alive_(&logic) {
  frameField(this, style);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(style.contentPadding.left(), 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new FieldIcon(false, style.faldor));
  input_ = makeInput(style, AppLoginLogic::kMaxAccountLength, "请输入手机号/账号ID");
  input_->setObjectName(QStringLiteral("accountInput"));
  input_->setText(QString::fromStdString(logic.state().account.value()));
  row->addWidget(input_, 1);
  clearStrip_ = new QWidget;
  clearStrip_->setFixedWidth(32);
  auto* clearRow = new QHBoxLayout(clearStrip_);
  clearRow->setContentsMargins(0, 0, 0, 0);
  clear_ = glyphButton(QStringLiteral("ⓧ"), 24);
  clear_->setObjectName(QStringLiteral("clearAccount"));
  clearRow->addWidget(clear_);
  clearStrip_->installEventFilter(this);
  input_->installEventFilter(this);
  row->addWidget(clearStrip_);
  auto* arrow = glyphButton(QStringLiteral("▾"), 46);
  arrow->setObjectName(QStringLiteral("historyArrow"));
  row->addWidget(arrow);

  connect(input_, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_.accountTyped(text.toStdString()); });
  connect(clear_, &QToolButton::clicked, this, [this] {
    input_->clear();
    logic_.clearAccount();
  });
  connect(arrow, &QToolButton::clicked, this, [this] { core::launch(logic_.showAccountMenu(), "account history"); });
  logic.state().account.listen(this, [this](const std::string& account) {
    const QString text = QString::fromStdString(account);
    if (input_->text() != text) input_->setText(text);
    updateClearButton();
  });
  logic.hasAccountFocus.listen(this, [this](bool) { updateClearButton(); });
  logic.hasClearButtonHover.listen(this, [this](bool) { updateClearButton(); });
  updateClearButton();
}

bool AccountTextField::eventFilter(QObject* watched, QEvent* event) {
  // The controller goes with its route, possibly before the page's widgets.
  if (!alive_) return QFrame::eventFilter(watched, event);
  if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    logic_.hasAccountFocus.set(event->type() == QEvent::FocusIn);
  if (watched == clearStrip_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
    logic_.hasClearButtonHover.set(event->type() == QEvent::Enter);
  return QFrame::eventFilter(watched, event);
}

void AccountTextField::updateClearButton() {
  const bool show = !logic_.state().account.value().empty() &&
                    (logic_.hasAccountFocus.value() || logic_.hasClearButtonHover.value());
  clear_->setVisible(show);
}

PasswordTextField::PasswordTextField(AppLoginLogic& logic, FieldStyle style, QWidget* parent)
    : QFrame(parent), logic_(logic) {
  frameField(this, style);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(style.contentPadding.left(), 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new FieldIcon(true, style.faldor));
  input_ = makeInput(style, AppLoginLogic::kMaxPasswordLength, "请输入密码");
  input_->setObjectName(QStringLiteral("passwordInput"));
  input_->setEchoMode(QLineEdit::Password);
  input_->setText(QString::fromStdString(logic.state().password.value()));
  row->addWidget(input_, 1);
  eye_ = glyphButton(QStringLiteral("◡"), 46);
  eye_->setObjectName(QStringLiteral("eye"));
  row->addWidget(eye_);
  connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) { logic_.passwordTyped(text.toStdString()); });
  connect(eye_, &QToolButton::clicked, this,
          [this] { logic_.state().showPasswordFlag.set(!logic_.state().showPasswordFlag.value()); });
  logic.state().password.listen(this, [this](const std::string& password) {
    const QString text = QString::fromStdString(password);
    if (input_->text() != text) input_->setText(text);
  });
  const auto showFlag = [this](bool shown) {
    input_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    eye_->setText(shown ? QStringLiteral("◉") : QStringLiteral("◡"));
  };
  logic.state().showPasswordFlag.listen(this, showFlag);
  showFlag(logic.state().showPasswordFlag.value());
}

namespace {
// A small white ring that turns on the clock while a sign-in runs.
class Spinner final : public QWidget {
 public:
  Spinner() {
    setFixedSize(18, 18);
    timer_ = core::Clock::instance().repeating(std::chrono::milliseconds(80), this, [this] {
      angle_ = (angle_ + 30) % 360;
      update();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2.2));
    painter.drawArc(QRectF(2, 2, 14, 14), angle_ * 16, 270 * 16);
  }

 private:
  core::TimerHandle timer_;
  int angle_ = 0;
};
}  // namespace

LoginButton::LoginButton(AppLoginLogic& logic, int height, int fontSize, QMargins margin, bool shadow, QWidget* parent)
    : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(margin);
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("loginButtonBox"));
  box->setFixedHeight(height);
  box->setStyleSheet(QStringLiteral("#loginButtonBox { background: %1; border-radius: %2px; %3 }")
                         .arg(primary().name())
                         .arg(height / 2)
                         .arg(shadow ? QStringLiteral("border-bottom: 2px solid rgba(0,0,0,40);") : QString()));
  stack_ = new QStackedLayout(box);
  button_ = new QPushButton(shell::trKey("登录"));
  button_->setObjectName(QStringLiteral("loginButton"));
  button_->setFlat(true);
  button_->setCursor(Qt::PointingHandCursor);
  button_->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-size: %1px; }").arg(fontSize));
  auto* spinnerHolder = new QWidget;
  spinnerHolder->setObjectName(QStringLiteral("loginSpinner"));
  auto* spinnerRow = new QHBoxLayout(spinnerHolder);
  spinnerRow->addStretch();
  spinnerRow->addWidget(new Spinner);
  spinnerRow->addStretch();
  stack_->addWidget(button_);
  stack_->addWidget(spinnerHolder);
  outer->addWidget(box);
  connect(button_, &QPushButton::clicked, this, [&logic] { core::launch(logic.loginClick(), "login"); });
  const auto show = [this](bool loggingIn) { stack_->setCurrentIndex(loggingIn ? 1 : 0); };
  logic.state().loggingIn.listen(this, show);
  show(logic.state().loggingIn.value());
}

ClickLabel::ClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
    : QLabel(text, parent), onClick_(std::move(onClick)) {
  setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint()) && onClick_) onClick_();
}

ClickBox::ClickBox(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
  setCursor(Qt::PointingHandCursor);
}

void ClickBox::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint()) && onClick_) onClick_();
}

void ClickBox::resizeEvent(QResizeEvent*) {
  if (onResize) onResize(*this);
}

RememberCheckBox::RememberCheckBox(AppLoginLogic& logic, int fontSize, bool bold, int iconSize, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName(QStringLiteral("rememberBox"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* icon = new QLabel;
  icon->setFixedSize(iconSize, iconSize);
  auto* label = new QLabel(shell::trKey("记住密码"));
  label->setStyleSheet(QStringLiteral("color: grey; font-size: %1px; font-weight: %2;").arg(fontSize).arg(bold ? 700 : 400));
  row->addWidget(icon);
  row->addWidget(new TextMarquee(label, kLabelMarquee), 1);
  const auto paint = [icon, iconSize](bool on) {
    QPixmap picture(iconSize * 2, iconSize * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, iconSize - 2, iconSize - 2);
    if (on) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(primary());
      painter.drawEllipse(circle);
      painter.setPen(QPen(Qt::white, 2));
      painter.drawPolyline(QPolygonF({QPointF(iconSize * 0.28, iconSize * 0.52), QPointF(iconSize * 0.45, iconSize * 0.68),
                                      QPointF(iconSize * 0.74, iconSize * 0.36)}));
    } else {
      painter.setPen(QPen(Qt::gray, 1.5));
      painter.drawEllipse(circle);
    }
    painter.end();
    icon->setPixmap(picture);
  };
  logic.state().rememberFlag.listen(this, paint);
  paint(logic.state().rememberFlag.value());
}

void RememberCheckBox::mouseReleaseEvent(QMouseEvent*) { logic_.onClickCheckBox(); }

ClickBox* makeForgotButton(AppLoginLogic& logic, int fontSize, bool bold) {
  auto* link = new ClickBox([&logic] { core::launch(logic.toForgotPage(), "registration tips"); });
  link->setObjectName(QStringLiteral("registerLink"));
  auto* text = new QLabel(shell::trKey("注册账号"));
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  text->setStyleSheet(QStringLiteral("color: grey; font-size: %1px; font-weight: %2;").arg(fontSize).arg(bold ? 700 : 400));
  auto* row = new QHBoxLayout(link);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new TextMarquee(text, kLabelMarquee));
  return link;
}

ClickBox* makeCountry(AppLoginLogic& logic, bool faldor) {
  auto* box = new ClickBox([] { core::launch(loginLogicOf().showCountryListLogic(), "region dialog"); });
  box->setObjectName(QStringLiteral("country"));
  auto* name = new QLabel;
  name->setObjectName(QStringLiteral("countryName"));
  name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  name->setStyleSheet(QStringLiteral("font-size: %1px;").arg(faldor ? 16 : 20));
  auto* marquee = new TextMarquee(name, kRegionMarquee);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  row->addWidget(marquee);
  // A right-aligned box half the window wide less 60 (Chinese) or 80.
  box->onResize = [marquee](ClickBox& self) {
    marquee->setMaximumWidth(std::max(0, self.window()->width() / 2 - (uiIsChinese() ? 60 : 80)));
  };
  const auto show = [name, marquee, &logic](const auto&) {
    const AppLoginState& s = logic.state();
    const QString city = QString::fromStdString(s.regionCity.value());
    name->setText(city.isEmpty() || city == QStringLiteral("请选择")
                      ? shell::trKey(s.regionCity.value())
                      : shell::CountryNameUtils::selectedDisplayName(s.data.value(), city,
                                                                     QString::fromStdString(s.regionCode.value())));
    marquee->updateGeometry();
  };
  logic.state().regionCity.listen(name, show);
  logic.state().data.listen(name, show);
  show(0);
  return box;
}

}  // namespace pages
