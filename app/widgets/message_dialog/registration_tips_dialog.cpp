/*
 * Builds and shows the card that explains how to get an account, with a QR picture, the steps and
 * a support button. showRegistrationTipsDialog finds the host window, and the dialog fixes its
 * card width from that window's width at opening. The area with picture and steps then picks its
 * row or column form from the width it really gets, at each resize. The answer is false on every
 * path: the close icon chooses false, askBool turns an ending without a button into false, and a
 * missing host gives false at once.
 */
#include "widgets/message_dialog/registration_tips_dialog.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>

#include "shell/brand/app_global.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace widgets {

namespace registration_tips {

constexpr int kQrSide = 180;
constexpr int kPadding = 20;  // inside the card on every side

// The QR picture, 180 x 180, scaled to fit; in the column form painted in one colour.
class QrPicture final : public QWidget {
 public:
  explicit QrPicture(const std::string& asset, QWidget* parent = nullptr)
      : QWidget(parent), asset_(asset), picture_(assetPixmap(asset)) {
    setFixedSize(kQrSide, kQrSide);
    setObjectName(QStringLiteral("downloadQr"));
    setProperty("asset", QString::fromStdString(asset_));
  }
  // No tint draws the picture in its own colours. The tint is applied to a scaled copy in
  // paintEvent, so picture_ stays untouched and the form can change back and forth.
  void setTint(std::optional<QColor> tint) {
    tint_ = std::move(tint);
    setProperty("tinted", tint_.has_value());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A picture that failed to load leaves a blank square; the fixed size still holds its place in
    // the layout.
    if (picture_.isNull()) return;
    // Scaled to device pixels to stay sharp: at a ratio of 1.5 the 180 square becomes 270 pixels,
    // and setting the ratio on the copy brings it back to 180 when drawn.
    QPixmap shown = picture_.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(devicePixelRatioF());
    if (tint_) {
      QPainter tinting(&shown);
      // SourceIn keeps the picture's alpha and replaces its colour, so transparent parts stay
      // transparent. A picture without transparency would become one solid block.
      tinting.setCompositionMode(QPainter::CompositionMode_SourceIn);
      tinting.fillRect(shown.rect(), *tint_);
    }
    QPainter painter(this);
    const QSizeF logical = shown.deviceIndependentSize();
    // A picture that is not square is centred: one of 400 x 200 is drawn 180 x 90, starting 45
    // below the top.
    painter.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), shown);
  }

 private:
  std::string asset_;
  QPixmap picture_;
  std::optional<QColor> tint_;
};

// The QR picture and the instructions: side by side from an inner width of 420, the
// picture (tinted) above them below it; chosen again at every layout.
class TipsArea final : public QWidget {
 public:
  TipsArea(QrPicture* picture, QWidget* instructions, QColor tint, int expectedWidth)
      : picture_(picture), tint_(std::move(tint)) {
    setObjectName(QStringLiteral("tipsArea"));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);
    layout_->addWidget(picture_, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout_->addWidget(instructions, 1);
    // Arranged for the expected width before any resize event, because setContent measures the
    // content at once and the two forms differ in height.
    arrange(expectedWidth);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    arrange(width());
  }

 private:
  void arrange(int width) {
    // The width decides alone, and exactly 420 already counts as beside. A window made narrower
    // after opening can thus turn the row into a column.
    const bool beside = width >= kRegistrationTipsRowWidth;
    layout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    picture_->setTint(beside ? std::nullopt : std::optional<QColor>(tint_));
    setProperty("pictureBeside", beside);
  }

  QrPicture* picture_;
  QColor tint_;
  QBoxLayout* layout_;
};

QIcon supportAgentIcon(const QColor& colour) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 3));
  // Angles are in sixteenths of a degree, so this is the upper half of the circle.
  painter.drawArc(QRectF(5, 4, 22, 22), 0, 180 * 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(3, 14, 7, 10), 2, 2);
  painter.drawRoundedRect(QRectF(22, 14, 7, 10), 2, 2);
  painter.setPen(QPen(colour, 2.5));
  painter.setBrush(Qt::NoBrush);
  QPainterPath mouth(QPointF(25, 24));
  mouth.quadTo(QPointF(24, 29), QPointF(17, 29));
  painter.drawPath(mouth);
  painter.end();
  // Set after painting, so the coordinates above are plain pixels of the 32 x 32 grid; at ratio 2
  // the icon measures 16 x 16, the icon size of the support button.
  pixmap.setDevicePixelRatio(2.0);
  return QIcon(pixmap);
}

// The close cross, 18 on a side, in the theme's icon colour.
class CloseIcon final : public QPushButton {
 public:
  explicit CloseIcon(QColor colour) : colour_(std::move(colour)) {
    setObjectName(QStringLiteral("close"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(26, 26);
    setToolTip(shell::trKey("关闭"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour_, 2, Qt::SolidLine, Qt::RoundCap));
    // In the 26 x 26 button the 18 square starts at 4, and the inset of 4 leaves strokes running
    // from 8 to 18 in both directions.
    const QRectF cross = QRectF(0, 0, 18, 18).translated((width() - 18) / 2.0, (height() - 18) / 2.0).adjusted(4, 4, -4, -4);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
  }

 private:
  QColor colour_;
};

// Asks the platform to open the edition's support page in the browser; a refusal shows
// "打开服务支持失败". The dialog stays open either way.
void _openRegistrationSupportUrl() {
  const QUrl url(QString::fromStdString(registrationSupportUrl()));
  // An empty or malformed address stops here without reaching the platform and counts as a
  // refusal.
  const bool opened = url.isValid() && !url.isEmpty() && QDesktopServices::openUrl(url);
  if (!opened) showGetSnackBar(shell::trKey("打开服务支持失败"));
}

struct TipsStyles {
  DialogTextStyle heading;
  DialogTextStyle step;
  DialogTextStyle note;
};

QWidget* _buildInstructionText(const TipsStyles& styles, const QString& appName) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  // Each call appends one label, so the order of the calls below is the order on the card.
  const auto line = [&](const QString& text, const DialogTextStyle& style, const char* name) {
    auto* label = styledLabel(text, style, Qt::AlignLeft | Qt::AlignVCenter);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
  };
  line(shell::trKey("获取账号流程:"), styles.heading, "heading");
  line(shell::trParams("1，请使用手机扫一扫识别二维码进行下载\"@AppName\"APP", {{"AppName", appName}}), styles.step,
       "stepOne");
  line(shell::trParams("2，打开\"@AppName\"APP进行注册", {{"AppName", appName}}), styles.step, "stepTwo");
  line(shell::trKey("部分设备需要通过APP绑定后才能在PC上使用"), styles.note, "note");
  auto* support = new QPushButton(supportAgentIcon(styles.note.colour), shell::trKey("服务支持"));
  support->setObjectName(QStringLiteral("support"));
  support->setIconSize(QSize(16, 16));
  support->setFlat(true);
  support->setCursor(Qt::PointingHandCursor);
  support->setMinimumHeight(32);
  support->setStyleSheet(QStringLiteral("QPushButton { font-size: %1px; font-weight: 700; color: %2; border: none;"
                                        " background: transparent; text-align: left; padding: 0; }")
                             .arg(styles.note.pixelSize)
                             .arg(styles.note.colour.name()));
  QObject::connect(support, &QPushButton::clicked, support, [] { _openRegistrationSupportUrl(); });
  layout->addWidget(support, 0, Qt::AlignLeft);
  // Takes up the spare height when the picture beside is taller, which keeps the lines together at
  // the top.
  layout->addStretch();
  return column;
}

class RegistrationTipsDialog final : public AnswerDialog<bool> {
 public:
  explicit RegistrationTipsDialog(QWidget* host) : AnswerDialog(host, Outside::stays) {
    const shell::AppThemeData theme = currentTheme();
    const DialogStyles base = dialogStyles(theme);
    const TipsStyles styles{
        {18, true, base.headlineSmall.colour},
        {15, true, QColor(Qt::gray)},
        {13, true, base.primary},
    };
    // Must be set before setContent, which places the card at once and asks cardWidth for this
    // value. The base constructor also calls place(), but stops before asking since there is no
    // content yet.
    layout_ = registrationTipsLayout(openingWidth());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, 12, kPadding, kPadding);
    column->setSpacing(4);
    auto* close = new CloseIcon(base.bodyLarge.colour);
    connect(close, &QPushButton::clicked, this, [this] { choose(false); });
    column->addWidget(close, 0, Qt::AlignRight);
    const QString appName = shell::trKey(shell::AppGlobal::packageInfo().appName);
    // The expected width is the card less the left and right margins, the same inner width that
    // registrationTipsLayout compares.
    area_ = new TipsArea(new QrPicture(registrationQrPicture()), _buildInstructionText(styles, appName),
                         base.bodyLarge.colour, layout_.cardWidth - 2 * kPadding);
    column->addWidget(area_);
    setContent(content, base.card, 15);
  }

 protected:
  // Stays as measured at opening, whatever the window does later; placeCard still cuts it to the
  // window's width.
  int cardWidth(const QRect&) const override { return layout_.cardWidth; }

 private:
  RegistrationTipsLayout layout_{};
  TipsArea* area_ = nullptr;
};

}  // namespace registration_tips

using namespace registration_tips;

RegistrationTipsLayout registrationTipsLayout(int windowWidth) {
  // The product is cut to a whole number. A window of 542 gives 460, whose inner 420 just reaches
  // the row form; 541 gives 459 and the column form. From 589 on the maximum of 500 applies.
  const int width = std::min(static_cast<int>(windowWidth * 0.85), kRegistrationTipsMaxWidth);
  return {width, width - 2 * kPadding >= kRegistrationTipsRowWidth};
}

std::string registrationQrPicture() {
  const auto code = shell::AppGlobal::getApp2dCode();
  return code ? "icons/" + *code : std::string(kDefaultQrCode);
}

std::string registrationSupportUrl() {
  const shell::BrandDeploymentSettings& settings = shell::AppGlobal::deploymentSettings();
  // Compares the untranslated name, unlike the card's texts, so the interface language has no
  // influence on the page chosen.
  return shell::AppGlobal::packageInfo().appName == "Corvane Durud" ? settings.corvaneSupportUrl
                                                                     : settings.makerSupportUrl;
}

QCoro::Task<std::optional<bool>> showRegistrationTipsDialog(QWidget* context) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return false;
  auto asking = askBool(new RegistrationTipsDialog(host), context);
  co_return co_await std::move(asking);
}

}  // namespace widgets
