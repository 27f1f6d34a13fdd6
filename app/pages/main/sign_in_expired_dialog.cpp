#include "pages/main/sign_in_expired_dialog.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/service_locator.h"
#include "pages/chrome/theme_access.h"
#include "translations/app_translation_service.h"

namespace pages {
namespace {

constexpr int kCardWidth = 320;
constexpr int kBadgeSize = 60;

QString translated(const std::string& key) { return QString::fromStdString(shell::AppTranslationService::translate(key)); }

// The round white badge with an account figure in the primary colour.
class AccountBadge final : public QWidget {
 public:
  explicit AccountBadge(QColor colour) : colour_(colour) { setFixedSize(kBadgeSize, kBadgeSize); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(rect());
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(21, 12, 18, 18));
    painter.drawChord(QRectF(12, 32, 36, 36), 0, 180 * 16);
  }

 private:
  QColor colour_;
};

}  // namespace

void SignInExpiredDialogLogic::done() {
  if (page_) page_->done(1);
}

SignInExpiredDialogPage::SignInExpiredDialogPage(SignInExpiredTexts texts, QWidget* parent)
    : QDialog(parent), texts_(std::move(texts)) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  core::Locator::global().put<SignInExpiredDialogLogic>(std::make_shared<SignInExpiredDialogLogic>(this));
  const shell::AppThemeData theme = currentTheme();

  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("signInExpiredCard"));
  card_->setFixedWidth(kCardWidth);
  card_->setStyleSheet(QStringLiteral("#signInExpiredCard { background: %1; border-radius: 12px; }")
                           .arg(QColor::fromRgba(theme.dialogBackground).name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(20, 20, 20, 8);
  column->setSpacing(14);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(new AccountBadge(QColor::fromRgba(theme.primary)));
  auto* headings = new QVBoxLayout;
  auto* title = new QLabel(translated(texts_.title));
  title->setObjectName(QStringLiteral("title"));
  QFont heading = title->font();
  heading.setPointSize(17);
  heading.setBold(true);
  title->setFont(heading);
  title->setMinimumHeight(QFontMetrics(heading).height() + 6);
  auto* subTitle = new QLabel(translated(texts_.subTitle));
  subTitle->setObjectName(QStringLiteral("subTitle"));
  headings->addWidget(title);
  headings->addWidget(subTitle);
  row->addLayout(headings, 1);
  column->addLayout(row);

  auto* message = new QLabel(translated(texts_.message));
  message->setObjectName(QStringLiteral("message"));
  message->setWordWrap(true);
  QFont body = message->font();
  body.setPointSize(16);
  message->setFont(body);
  column->addWidget(message);

  auto* button = new QPushButton(translated(texts_.button));
  button->setObjectName(QStringLiteral("doneButton"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { color: red; font-weight: bold; border: none; padding: 10px; }"));
  connect(button, &QPushButton::clicked, this, [] {
    if (auto* logic = core::tryFind<SignInExpiredDialogLogic>()) logic->done();
  });
  column->addWidget(button);

  auto* centre = new QVBoxLayout(this);
  centre->addStretch();
  centre->addWidget(card_, 0, Qt::AlignHCenter);
  centre->addStretch();
}

SignInExpiredDialogPage::~SignInExpiredDialogPage() {
  (void)core::Locator::global().deleteInstance<SignInExpiredDialogLogic>();
}

void SignInExpiredDialogPage::showEvent(QShowEvent* event) {
  // Covers the window it is shown over, dimming it.
  if (QWidget* owner = parentWidget()) setGeometry(owner->window()->geometry());
  QDialog::showEvent(event);
}

void SignInExpiredDialogPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 80));
}

void SignInExpiredDialogPage::mousePressEvent(QMouseEvent* event) {
  // A click outside the card closes the dialog as well.
  if (!card_->geometry().contains(event->position().toPoint())) done(0);
  QDialog::mousePressEvent(event);
}

}  // namespace pages
