/*
 * Draws the banner and its card and turns clicks into one call on the settings controller. The
 * picture, logo and button shapes are painted by hand, while the texts are child labels placed
 * over them, so the layout numbers and the painted rectangles have to agree. Nested areas accept
 * their own mouse events, which decides who answers a click: the button area first, then the
 * banner, then the card around it.
 */
#include "pages/app_system_settings/wide_view/wideview.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "core/service_locator.h"
#include "pages/app_system_settings/app_system_settings_logic.h"
#include "pages/chrome/text_marquee.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {

namespace {

// The controller is looked up at click time. When none is registered under the tag, the click does
// nothing.
void runWideview() {
  if (auto* banner = core::tryFind<WideviewLogic>(AppSystemSettingsLogic::tag())) banner->onClickWideview();
}

// A click area: the press and release are taken here, so an outer area never sees them.
class ClickArea : public QWidget {
 public:
  explicit ClickArea(std::function<void()> onClick, QWidget* parent = nullptr)
      : QWidget(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // QWidget's default would ignore the press and pass it to the parent. Presses of the other mouse
  // buttons are taken as well.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

// The transparent background lets the painted gradient or button show through behind the text.
QLabel* bannerText(const QString& text, int pixelSize, const QColor& colour, int weight = 400) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                           .arg(pixelSize)
                           .arg(weight)
                           .arg(colour.name()));
  return label;
}

// The logo and the button picture with "立即观看" centred on it, scrolling when the
// language's text is wider than the button.
class ButtonArea final : public ClickArea {
 public:
  // Runs the same function as the banner. Since ClickArea accepts the release, the banner does not
  // run it a second time.
  ButtonArea() : ClickArea(runWideview) {
    setObjectName(QStringLiteral("wideviewButtonArea"));
    setFixedSize(70, Wideview::kHeight);
    setAccessibleName(shell::trKey("立即观看"));
    auto* text = bannerText(shell::trKey("立即观看"), 12, Qt::black);
    text->setObjectName(QStringLiteral("wideviewWatchNow"));
    text->setAlignment(Qt::AlignCenter);
    auto* marquee = new TextMarquee(text, MarqueeTiming{}, this);
    marquee->setObjectName(QStringLiteral("wideviewWatchNowMarquee"));
    // Insets the text by 6 on both sides to keep it off the rounded ends: the button at x 0, width
    // 70, gives a text box at x 6, width 58.
    marquee->setGeometry(kButton.toRect().adjusted(6, 0, -6, 0));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2E, 0xB8, 0x72));
    // With a width of 70 the circle spans x 24 to 60 and y 5 to 41, ending just where the button
    // begins.
    painter.drawEllipse(QRectF(width() - 46, 5, 36, 36));
    painter.setBrush(QColor(0xFF, 0xD4, 0x4F));
    // A radius of 13 is half the height of 26, which makes the ends full half circles.
    painter.drawRoundedRect(kButton, 13, 13);
  }

 private:
  // Shared by the painting and the text placement, so moving the button moves both.
  static constexpr QRectF kButton{0, 41, 70, 26};
};

}  // namespace

Wideview::Wideview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wideview"));
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(shell::trKey("柯凡看世界"));
  auto* row = new QHBoxLayout(this);
  // The left margin of 5 and the spacing of 105 start the text at x 110, 5 pixels past the painted
  // picture, which ends at 105. Change these together with the rectangle in paintEvent.
  row->setContentsMargins(5, 0, 5, 0);
  row->setSpacing(0);
  row->addSpacing(105);  // the picture, painted
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 12, 0, 12);
  column->setSpacing(8);
  auto* slogan = bannerText(shell::trKey("看遍世界风景，从这里出发"), 16, Qt::black, 500);
  slogan->setObjectName(QStringLiteral("wideviewSlogan"));
  auto* sloganBox = new TextMarquee(slogan, MarqueeTiming{});
  sloganBox->setObjectName(QStringLiteral("wideviewSloganMarquee"));
  sloganBox->setFixedSize(225, 20);
  column->addWidget(sloganBox);
  auto* line = new QHBoxLayout;
  line->setSpacing(2);
  line->addWidget(bannerText(shell::trKey("前往"), 14, Qt::black));
  // The quotation marks are added outside the translated string, so the lookup uses the same key
  // as the accessible name.
  auto* name =
      bannerText(QStringLiteral("“") + shell::trKey("柯凡看世界") + QStringLiteral("”"), 14, QColor(0x2E, 0xB8, 0x72));
  name->setObjectName(QStringLiteral("wideviewName"));
  line->addWidget(name);
  line->addStretch();
  column->addLayout(line);
  row->addLayout(column);
  // Takes the spare width, which keeps the button area at the right end of a wider banner.
  row->addStretch(1);
  row->addWidget(new ButtonArea);
}

void Wideview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(rect().topLeft(), rect().topRight());
  background.setColorAt(0, QColor(0xE3, 0xF6, 0xEC));
  background.setColorAt(1, QColor(0xFF, 0xF6, 0xD9));
  painter.fillRect(rect(), background);
  // The picture: a landscape of hills under a sun.
  const QRectF picture(5, 7, 100, 60);
  QPainterPath clip;
  clip.addRoundedRect(picture, 6, 6);
  // Set after the background is filled, because from here on drawing is cut to the rounded
  // picture. The hills rely on it: the first runs from x -10 to 70 and down to y 90, well outside
  // the picture.
  painter.setClipPath(clip);
  painter.fillRect(picture, QColor(0x9E, 0xD8, 0xF0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFF, 0xC1, 0x07));
  painter.drawEllipse(QRectF(70, 14, 16, 16));
  painter.setBrush(QColor(0x4C, 0xAF, 0x50));
  painter.drawEllipse(QRectF(-10, 40, 80, 50));
  painter.setBrush(QColor(0x38, 0x8E, 0x3C));
  // Painted last, so this hill covers the first where they overlap.
  painter.drawEllipse(QRectF(40, 46, 80, 44));
}

void Wideview::mousePressEvent(QMouseEvent* event) { event->accept(); }

void Wideview::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) runWideview();
}

QWidget* myCard(QWidget* banner, std::function<void()> onClick) {
  auto* card = new ClickArea(std::move(onClick));
  card->setObjectName(QStringLiteral("bannerCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  // The selector limits the rule to the card by its object name; a bare rule would also reach the
  // banner's child widgets.
  card->setStyleSheet(QStringLiteral("#bannerCard { background: %1; border-radius: 5px; }")
                          .arg(colourOf(currentTheme().cardColor).name()));
  auto* shadow = new QGraphicsDropShadowEffect(card);
  shadow->setColor(QColor(128, 128, 128, 77));
  shadow->setBlurRadius(6);
  shadow->setOffset(0, 0);
  card->setGraphicsEffect(shadow);
  auto* fill = new QVBoxLayout(card);
  fill->setContentsMargins(4, 4, 4, 4);
  // Adding the banner to the card's layout makes it the card's child, so it is deleted with the
  // card. Around it a 4-pixel rim is left where the card itself gets clicks.
  fill->addWidget(banner);
  return card;
}

}  // namespace pages
