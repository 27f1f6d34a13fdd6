/*
 * Shows the firmware version card and leads the user from it to an upgrade. The card follows the
 * device's version values live; its upgrade button opens either a battery notice, which ends the
 * attempt, or a confirmation. The confirmation answers true only after the acknowledgement is
 * ticked, and just that answer runs the updateDevice callback given by the caller. The tick itself
 * belongs to the caller: a click calls clickCheck, and the dialog redraws when the buttonEnable
 * value changes. Pictures that cannot be loaded are replaced by ones drawn in code.
 */
#include "pages/app_device_setting/firmware_dialogs.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/firmware_upgrade_start.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages::firmware_dialogs {
namespace {

using namespace std::chrono_literals;

constexpr int kRadius = 16;
constexpr int kCardHeight = 280;
constexpr int kButtonHeight = 50;
// These colours are written as 0xAARRGGBB with full opacity in the first byte; this one is red
// 255, green 138, blue 0.
constexpr QRgb kOrange = 0xFFFF8A00;
constexpr QRgb kTipBackground = 0xFFFFF6E5;
constexpr QRgb kGrey = 0xFF999999;
constexpr QRgb kLightGrey = 0xFFA8A8A8;
constexpr QRgb kRed = 0xFFFF3B30;
constexpr QRgb kTeal = 0xFF00A6A6;
// The shake of "我知道了": its vertical offsets, one per step.
constexpr std::array kShakeOffsets{-4, 4, -3, 3, -2, 2, 0};
// Seven offsets at 40 ms each make a shake of about 280 ms. The last offset is 0, which leaves the
// text at rest.
constexpr auto kShakeStep = 40ms;

// fromRgba keeps the alpha byte, so a constant written without its leading FF would come out
// transparent.
QColor rgb(QRgb value) { return QColor::fromRgba(value); }

// Half the window plus 40 at most, never wider than the window less a margin.
int halfWindowWidth(const QRect& area) { return std::max(0, std::min(area.width() / 2 + 40, area.width() - 40)); }

// The object name identifies the label for style sheets and for lookups with findChild.
QLabel* label(const QString& text, int pixelSize, const QColor& colour, const char* name,
              Qt::Alignment alignment = Qt::AlignCenter) {
  auto* shown = widgets::styledLabel(text, {pixelSize, false, colour}, alignment);
  shown->setObjectName(QLatin1String(name));
  return shown;
}

// A picture drawn in code where the brand ships none.
QPixmap drawnPicture(int width, int height, const std::function<void(QPainter&, const QRectF&)>& draw) {
  QPixmap picture(width, height);
  // A new pixmap has undefined content, so it is cleared before painting; otherwise the area
  // around the shape could show leftovers.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter, QRectF(0, 0, width, height));
  return picture;
}

// Shows an asset at a fixed size, or the fallback drawing when the asset does not load. The
// fallback runs before this function returns, so a lambda passed here may capture the caller's
// locals by reference.
QLabel* pictureLabel(const std::string& asset, int width, int height, const char* name,
                     const std::function<void(QPainter&, const QRectF&)>& fallback) {
  auto* shown = new QLabel;
  shown->setObjectName(QLatin1String(name));
  shown->setFixedSize(width, height);
  // Stretches an asset of another resolution to the label's size; the proportions are not kept.
  shown->setScaledContents(true);
  const QPixmap picture = widgets::assetPixmap(asset);
  shown->setPixmap(picture.isNull() ? drawnPicture(width, height, fallback) : picture);
  return shown;
}

// Draws an upward arrow on a filled circle, with its measures taken from the box so that it works
// at several sizes. At 52 px the pen is 5.2 wide and s is 10.4, so the shaft reaches 13.52 above
// and below the centre; at 32 px the pen is 3.2 and s is 6.4.
void drawUpgradeMark(QPainter& painter, const QRectF& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(rgb(kOrange));
  painter.drawEllipse(box.adjusted(2, 2, -2, -2));
  painter.setPen(QPen(Qt::white, box.width() / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF c = box.center();
  const qreal s = box.width() / 5;
  painter.drawLine(QPointF(c.x(), c.y() + s * 1.3), QPointF(c.x(), c.y() - s * 1.3));
  painter.drawPolyline(QPolygonF{QPointF(c.x() - s, c.y() - s * 0.3), QPointF(c.x(), c.y() - s * 1.3),
                                 QPointF(c.x() + s, c.y() - s * 0.3)});
}

// Makes the close button, 26 px wide with the image look and 28 px otherwise, which leaves 4 px
// around the icon on each side.
QPushButton* closeButton(CloseLook look, const QColor& colour) {
  const int side = look == CloseLook::image ? 18 : 20;
  auto* button = new QPushButton;
  button->setObjectName(QStringLiteral("firmwareClose"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(side + 8, side + 8);
  // The image look falls back to the drawn cross when the asset is missing, because the null test
  // below covers both cases.
  QPixmap picture = look == CloseLook::image ? widgets::assetPixmap("icons/pc_close.png") : QPixmap();
  if (picture.isNull()) {
    picture = drawnPicture(side, side, [&](QPainter& painter, const QRectF& box) {
      painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
      // At a side of 20 the cross runs from 4 to 16 in both directions, which leaves room for the
      // round line ends.
      const QRectF inner = box.adjusted(4, 4, -4, -4);
      painter.drawLine(inner.topLeft(), inner.bottomRight());
      painter.drawLine(inner.topRight(), inner.bottomLeft());
    });
  }
  button->setIcon(QIcon(picture));
  button->setIconSize(QSize(side, side));
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  return button;
}

// Builds a row with a title on the left and a value on the right. The value label is handed back
// through the reference, so the dialog can keep it and fill it later.
QWidget* versionLine(const QString& title, int titleWidth, QLabel*& value, const char* name) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  auto* heading = label(title, 14, rgb(kLightGrey), "versionTitle", Qt::AlignLeft | Qt::AlignVCenter);
  heading->setWordWrap(false);
  heading->setMaximumWidth(titleWidth);
  // A translation longer than its room ends in an ellipsis, the whole text in its tip.
  // Measured in the label's style: its style sheet applies only once it is shown.
  QFont font = heading->font();
  font.setPixelSize(14);
  const QString shown = QFontMetrics(font).elidedText(title, Qt::ElideRight, titleWidth);
  if (shown != title) {
    heading->setText(shown);
    heading->setToolTip(title);
  }
  row->addWidget(heading);
  row->addStretch(1);
  // Starts empty; FirmwareDialog::refresh() writes the version into it.
  value = label(QString(), 14, widgets::dialogStyles(widgets::currentTheme()).bodyLarge.colour, name,
                Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value);
  return line;
}

// The tick of "我知道了": a filled circle with a check, or an empty circle.
QPixmap ackPicture(bool ticked, const QColor& colour) {
  // The lambda is called before drawnPicture returns, so capturing the parameters by reference is
  // enough.
  return drawnPicture(22, 22, [&](QPainter& painter, const QRectF& box) {
    const QRectF circle = box.adjusted(2, 2, -2, -2);
    if (!ticked) {
      painter.setPen(QPen(colour, 1.6));
      painter.drawEllipse(circle);
      return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(circle);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The points are fixed for the 22 px picture, so another size would need new ones.
    painter.drawPolyline(QPolygonF{QPointF(6.5, 11.5), QPointF(9.8, 14.6), QPointF(15.8, 8)});
  });
}

// A version that is not known yet becomes an empty text.
QString textOf(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

}  // namespace

// The width is that of the text set on a single line, and the height is one line of the font;
// wrapping is not considered.
QSize _getTextSize(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// A text exactly as wide as the room left counts as too wide and scrolls.
bool tipScrolls(int textWidth, int windowWidth) { return textWidth >= windowWidth - kTipMargin; }

// Returns the untranslated keys in two parts, since the first is shown in red and the second in
// the normal colour. They are string literals, so the pointers stay valid after the return; the
// caller translates them.
std::pair<const char*, const char*> confirmationWarnings(bool nvrHost) {
  if (nvrHost)
    return {"必须保持NVR设备全程不断电,不退出程序", ",否则可能会导致NVR无法使用.  (升级过程中NVR将处于离线状态)"};
  return {"必须保持摄像机全程不断电,不退出程序", ",否则可能会导致摄像机无法使用.  (升级过程中摄像机将处于离线状态)"};
}

// Builds both looks, the version rows, the button and the tip once. What is visible is then
// decided by refresh() and placeTip(), so a change of the device's values needs no rebuilding.
FirmwareDialog::FirmwareDialog(QWidget* host, std::shared_ptr<model::DeviceModel> device, FirmwareDialogCopy copy)
    : AnswerDialog(host, Outside::closes), device_(std::move(device)), copy_(std::move(copy)) {
  setObjectName(QStringLiteral("firmwareDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 10, 16, 16);
  column->setSpacing(12);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  auto* close = closeButton(copy_.close, styles.bodyLarge.colour);
  connect(close, &QPushButton::clicked, this, [this] { choose(false); });
  closeRow->addWidget(close);
  column->addLayout(closeRow);

  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("firmwareCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  // The id selector limits the background and the corners to the card; a bare rule would also
  // reach the widgets inside it.
  card->setStyleSheet(QStringLiteral("#firmwareCard { background: %1; border-radius: 12px; }").arg(styles.card.name()));
  card->setFixedHeight(kCardHeight);
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(20, 16, 20, 16);
  cardColumn->setSpacing(8);
  // The order of the addWidget calls fixes the page numbers that refresh() selects: 0 for the
  // upgrade look, 1 for the brand look.
  head_ = new QStackedWidget;
  head_->setObjectName(QStringLiteral("firmwareLook"));
  // Page 0: the upgrade look.
  auto* upgradeHead = new QWidget;
  auto* upgradeColumn = new QVBoxLayout(upgradeHead);
  upgradeColumn->setContentsMargins(0, 0, 0, 0);
  upgradeColumn->addWidget(pictureLabel("icons/firmwareupdate3x.png", 52, 52, "firmwareUpdatePicture", drawUpgradeMark),
                           0, Qt::AlignHCenter);
  upgradeColumn->addWidget(label(shell::trKey("升级提示!"), 18, styles.bodyLarge.colour, "firmwareNotice"));
  upgradeColumn->addWidget(label(shell::trKey("你当前不是最新版本，点击立即升级"), 14, rgb(kGrey), "firmwareHint"));
  head_->addWidget(upgradeHead);
  // Page 1: the up-to-date look, the brand's logo and the app's name.
  auto* brandHead = new QWidget;
  auto* brandColumn = new QVBoxLayout(brandHead);
  brandColumn->setContentsMargins(0, 0, 0, 0);
  // Used in the drawn logo when the brand's picture is missing. An empty app name leaves the tile
  // without a letter.
  const QString initial = copy_.appName.left(1).toUpper();
  brandColumn->addWidget(pictureLabel("icons/" + shell::AppGlobal::getLogoImage(), 72, 72, "firmwareLogo",
                                      [&](QPainter& painter, const QRectF& box) {
                                        painter.setPen(Qt::NoPen);
                                        painter.setBrush(styles.primary);
                                        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 16, 16);
                                        painter.setPen(Qt::white);
                                        QFont font = painter.font();
                                        font.setPixelSize(36);
                                        font.setBold(true);
                                        painter.setFont(font);
                                        painter.drawText(box, Qt::AlignCenter, initial);
                                      }),
                         0, Qt::AlignHCenter);
  brandColumn->addWidget(label(copy_.appName, 19, styles.bodyLarge.colour, "firmwareAppName"));
  head_->addWidget(brandHead);
  cardColumn->addWidget(head_);
  cardColumn->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
  // These two calls set current_ and latest_, so they must come before the first refresh(), which
  // writes to both.
  cardColumn->addWidget(versionLine(shell::trKey("当前固件版本"), 180, current_, "currentFirmwareVersion"));
  cardColumn->addWidget(versionLine(shell::trKey("最新固件版本"), 150, latest_, "latestFirmwareVersion"));
  column->addWidget(card);

  upgrade_ = widgets::flatButton(shell::trKey("立即升级"), {16, false, Qt::white}, 44);
  upgrade_->setObjectName(QStringLiteral("upgradeNow"));
  upgrade_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }")
                              .arg(styles.primary.name()));
  connect(upgrade_, &QPushButton::clicked, this, [this] { upgradeNow(); });
  column->addWidget(upgrade_);

  tipBar_ = new QWidget;
  tipBar_->setObjectName(QStringLiteral("firmwareTipBar"));
  tipBar_->setAttribute(Qt::WA_StyledBackground);
  tipBar_->setStyleSheet(QStringLiteral("#firmwareTipBar { background: %1; border-radius: 8px; }").arg(rgb(kTipBackground).name()));
  auto* tipRow = new QHBoxLayout(tipBar_);
  tipRow->setContentsMargins(10, 6, 10, 6);
  tipRow->setSpacing(6);
  auto* tipIcon = new QLabel;
  tipIcon->setPixmap(drawnPicture(20, 20, [](QPainter& painter, const QRectF& box) {
    painter.setPen(QPen(rgb(kOrange), 1.8));
    painter.drawEllipse(box.adjusted(2, 2, -2, -2));
    painter.drawLine(QPointF(10, 6), QPointF(10, 11.5));
    painter.drawPoint(QPointF(10, 14.5));
  }));
  tipRow->addWidget(tipIcon, 0, Qt::AlignVCenter);
  // Holds the same tip twice: page 0 as a plain label, page 1 as moving text. placeTip() measures
  // page 0 and picks the page, so the order matters there.
  tipText_ = new QStackedWidget;
  tipText_->setObjectName(QStringLiteral("firmwareTipText"));
  const QString tip = shell::trKey("升级期间请保障设备的供电和网络正常。");
  auto* plainTip = label(tip, 14, rgb(kOrange), "firmwareTipPlain");
  auto* movingLabel = label(tip, 14, rgb(kOrange), "firmwareTipMoving", Qt::AlignLeft | Qt::AlignVCenter);
  movingLabel->setWordWrap(false);
  // Gives the label the full size of its unwrapped line before the marquee takes it over.
  movingLabel->adjustSize();
  auto* moving = new video_grid::MarqueeWidget(movingLabel, {4000ms, 800ms, 1500ms});
  moving->setObjectName(QStringLiteral("firmwareTipMarquee"));
  tipText_->addWidget(plainTip);
  tipText_->addWidget(moving);
  tipRow->addWidget(tipText_, 1);
  column->addWidget(tipBar_);
  setContent(content, styles.dialog, kRadius);

  // Without a device there is nothing to watch, and refresh() returns at once, leaving both
  // version texts empty.
  if (device_) {
    const auto again = [this](const auto&) { refresh(); };
    // The subscriptions are kept in a member, since their callbacks use this dialog.
    watched_.push_back(device_->currentSystemVer.listen(again));
    watched_.push_back(device_->seviceSystemVer.listen(again));
    watched_.push_back(device_->isAP.listen(again));
  }
  // Sets the first state by hand, because the listeners above report later changes.
  refresh();
  placeTip();
  // The tip follows the window's width.
  if (host) host->installEventFilter(this);
}

FirmwareDialog::~FirmwareDialog() = default;

// Half the window plus 40, capped at the window less 40: 800 gives 440, 100 gives 60, and 30 gives
// 0 instead of a negative width. The cap takes effect below a width of 160.
int FirmwareDialog::cardWidth(const QRect& area) const { return halfWindowWidth(area); }

// Reacts to size changes of the host alone and passes the event on to the base class, so neither
// the host nor the base misses it.
bool FirmwareDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) placeTip();
  return AnswerDialog::eventFilter(watched, event);
}

// Brings the look, the versions and the offer in line with the device. The three rules are asked
// separately, so the colour of the newest version and the visibility of the button can differ.
void FirmwareDialog::refresh() {
  if (!device_) return;
  namespace rules = firmware_upgrade;
  head_->setCurrentIndex(rules::showsUpgradeLook(*device_) ? 0 : 1);
  current_->setText(textOf(device_->currentSystemVer.value()));
  latest_->setText(textOf(device_->seviceSystemVer.value()));
  const QColor normal = widgets::dialogStyles(widgets::currentTheme()).bodyLarge.colour;
  latest_->setStyleSheet(QStringLiteral("color: %1;").arg((rules::isNewerOffered(*device_) ? rgb(kOrange) : normal).name()));
  const bool offered = rules::offersUpgradeNow(*device_);
  upgrade_->setVisible(offered);
  // The power and network tip matters just when an upgrade can be started, so it appears and
  // disappears together with the button.
  tipBar_->setVisible(offered);
}

// Chooses between the plain and the moving tip by the window's width. Runs once at construction
// and again on each resize of the host; without a host the opening width is used.
void FirmwareDialog::placeTip() {
  const QWidget* host = parentWidget();
  const int window = host ? host->width() : openingWidth();
  auto* plain = tipText_->widget(0);
  // The cast relies on page 0 being the plain label added in the constructor.
  const int textWidth = _getTextSize(static_cast<QLabel*>(plain)->text(), plain->font()).width();
  const bool scrolls = tipScrolls(textWidth, window);
  tipText_->setCurrentIndex(scrolls ? 1 : 0);
  // The limit must be lifted again for the plain tip; otherwise the width set while the window was
  // narrow would remain after it grows.
  tipText_->setMaximumWidth(scrolls ? std::max(0, window - kTipMargin) : QWIDGETSIZE_MAX);
}

// Starts the question for the upgrade button without blocking the click handler.
void FirmwareDialog::upgradeNow() {
  // One question at a time; the answer of an open one decides.
  if (asking_ || !device_) return;
  core::launch(runUpgradeNow(), "firmware upgrade question");
}

// Asks the question that fits the device and starts the upgrade after a yes. The dialog may be
// destroyed while a question is open, so everything needed after a wait is copied into locals
// first and members are reached through the QPointer.
QCoro::Task<void> FirmwareDialog::runUpgradeNow() {
  QPointer<FirmwareDialog> self(this);
  std::shared_ptr<model::DeviceModel> device = device_;
  FirmwareDialogCopy copy = copy_;
  QWidget* host = parentWidget();
  // Set before the first wait, so a second click finds it set. Both ways out clear it again if the
  // dialog still exists.
  asking_ = true;
  // A device that needs the battery notice gets no confirmation; its answer is ignored and the
  // user has to press the button again later.
  if (firmware_upgrade::needsBatteryTip(*device)) {
    (void)co_await widgets::askDialog<bool>(
        new FirmwareBatteryTipDialog(host, shell::trKey("设备电量过低"), shell::trKey("请保持电量充足后再来升级")), this);
    if (self) self->asking_ = false;
    co_return;
  }
  const auto answer = co_await widgets::askDialog<bool>(new FirmwareConfirmDialog(host, *device, copy), this);
  if (self) self->asking_ = false;
  // Works from the local copy of the callbacks, so a confirmed upgrade still starts when this
  // dialog has gone meanwhile. An empty callback is skipped.
  if (answer == true && copy.updateDevice) co_await copy.updateDevice();
}

// Asks for the final yes. The device is read during construction and not kept, so the version and
// the warning do not change while the dialog is open; the callbacks and the tick value are kept in
// copy_.
FirmwareConfirmDialog::FirmwareConfirmDialog(QWidget* host, const model::DeviceModel& device,
                                             const FirmwareDialogCopy& copy)
    : AnswerDialog(host, Outside::closes), copy_(copy) {
  setObjectName(QStringLiteral("firmwareConfirmDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 20, 0, 0);
  column->setSpacing(12);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(24, 0, 24, 0);
  body->setSpacing(12);
  auto* title = widgets::styledLabel(shell::trKey("固件更新"), styles.titleLarge);
  title->setObjectName(QStringLiteral("dialogTitle"));
  body->addWidget(title);
  body->addWidget(label(shell::trKey("升级固件版本") + QStringLiteral(":  ") + textOf(device.seviceSystemVer.value()), 15,
                        styles.bodyLarge.colour, "confirmMessage"));
  body->addWidget(pictureLabel(shell::AppGlobal::getBrandAssetPath("icons/firmware_dh_icon.png"), 156, 80,
                               "firmwareIllustration",
                               [&](QPainter& painter, const QRectF& box) {
                                 painter.setPen(QPen(styles.primary, 3));
                                 painter.setBrush(Qt::NoBrush);
                                 painter.drawRoundedRect(QRectF(40, 10, 76, 50), 8, 8);
                                 painter.drawLine(QPointF(60, 70), QPointF(96, 70));
                                 drawUpgradeMark(painter, QRectF(62, 18, 32, 32));
                                 (void)box;
                               }),
                  0, Qt::AlignHCenter);
  // An NVR host gets wording of its own, since losing power affects the recorder and not a single
  // camera.
  const auto [keepPowered, consequence] = confirmationWarnings(firmware_upgrade::isNvrHost(device));
  auto* paragraph = new QLabel;
  paragraph->setObjectName(QStringLiteral("confirmWarning"));
  paragraph->setTextFormat(Qt::RichText);
  paragraph->setWordWrap(true);
  // The label reads its text as HTML, so the translations are escaped; a "<" or "&" in one would
  // otherwise be taken as markup. All five values go into one arg call, so a "%1" inside a
  // translation is not replaced in turn.
  paragraph->setText(QStringLiteral("<span style=\"color:%1; font-size:14px\">%2</span>"
                                    "<span style=\"color:%3; font-size:14px\">%4</span>"
                                    "<span style=\"color:%1; font-size:14px\">%5</span>")
                         .arg(styles.bodyLarge.colour.name(), shell::trKey("升级大约需要5~10分钟,").toHtmlEscaped(),
                              rgb(kRed).name(), shell::trKey(keepPowered).toHtmlEscaped(),
                              shell::trKey(consequence).toHtmlEscaped()));
  body->addWidget(paragraph);

  // The acknowledgement is a button with a layout inside, so a click on the icon, the text or the
  // space between them has the same effect.
  auto* ack = new QPushButton;
  ack->setObjectName(QStringLiteral("firmwareAcknowledge"));
  ack->setFlat(true);
  ack->setCursor(Qt::PointingHandCursor);
  ack->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  ack->setFixedHeight(34);
  auto* ackRow = new QHBoxLayout(ack);
  ackRow->setContentsMargins(0, 0, 0, 0);
  ackRow->setSpacing(6);
  ackIcon_ = new QLabel;
  ackIcon_->setFixedSize(22, 22);
  // Lets mouse events through to the button underneath; without it a click on the icon would not
  // count. The text box gets the same attribute.
  ackIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  ackRow->addStretch(1);
  ackRow->addWidget(ackIcon_);
  // The text sits in a box of its own so that the shake moves it alone.
  ackTextBox_ = new QWidget;
  ackTextBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The fixed height of 30 less margins of 4 and 4 leaves 22 px for the text. The shake shifts
  // these margins without changing the height of the row.
  ackTextBox_->setFixedHeight(30);
  auto* boxLayout = new QVBoxLayout(ackTextBox_);
  boxLayout->setContentsMargins(0, 4, 0, 4);
  ackText_ = new QLabel(shell::trKey("我知道了"));
  ackText_->setObjectName(QStringLiteral("acknowledgeText"));
  boxLayout->addWidget(ackText_);
  ackRow->addWidget(ackTextBox_);
  ackRow->addStretch(1);
  // Does not draw the tick itself. The caller's callback decides, and the picture changes when
  // buttonEnable reports a new value.
  connect(ack, &QPushButton::clicked, this, [this] {
    if (copy_.clickCheck) copy_.clickCheck();
  });
  body->addWidget(ack);
  column->addLayout(body);

  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  auto* cancel = widgets::flatButton(shell::trKey("取消"), {15, false, styles.mediumLabel}, kButtonHeight);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
  background_ = widgets::flatButton(shell::trKey("后台升级"), {15, false, rgb(kGrey)}, kButtonHeight);
  background_->setObjectName(QStringLiteral("upgradeInBackground"));
  // The button stays enabled without the tick, so that a press can answer with the shake;
  // pressBackground() tells the cases apart.
  connect(background_, &QPushButton::clicked, this, [this] { pressBackground(); });
  buttons->addWidget(cancel, 1);
  buttons->addWidget(widgets::dividerLine(styles.divider, Qt::Vertical));
  buttons->addWidget(background_, 1);
  column->addLayout(buttons);
  setContent(content, styles.dialog, kRadius);

  // Without a buttonEnable value there is nothing to listen to, and the dialog stays unticked.
  if (copy_.buttonEnable) watched_.push_back(copy_.buttonEnable->listen([this](const bool&) { showAcknowledged(); }));
  showAcknowledged();
}

FirmwareConfirmDialog::~FirmwareConfirmDialog() = default;

// Uses the same width rule as the version card, so both have equal widths over the same window.
int FirmwareConfirmDialog::cardWidth(const QRect& area) const { return halfWindowWidth(area); }

// Redraws the tick, its text and the upgrade button from the caller's value. A missing value
// counts as unticked, the same reading as in pressBackground(), so colour and behaviour agree.
void FirmwareConfirmDialog::showAcknowledged() {
  const bool ticked = copy_.buttonEnable && copy_.buttonEnable->value();
  const QColor primary = widgets::dialogStyles(widgets::currentTheme()).primary;
  const QColor colour = ticked ? primary : rgb(kGrey);
  ackIcon_->setPixmap(ackPicture(ticked, colour));
  ackText_->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(colour.name()));
  background_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 16px; border: none; background: transparent; }")
                                 .arg((ticked ? rgb(kTeal) : rgb(kGrey)).name()));
}

// With the tick set, answers true and so confirms the upgrade. Without it the answer stays open
// and the acknowledgement text shakes to draw attention to it.
void FirmwareConfirmDialog::pressBackground() {
  if (copy_.buttonEnable && copy_.buttonEnable->value()) {
    choose(true);
    return;
  }
  // A press during a shake stops it instead of starting a second one. The margins go back to 4 and
  // 4 here, because the shake may be cut off at an offset other than 0.
  if (shake_.isActive()) {
    shake_.cancel();
    ackTextBox_->layout()->setContentsMargins(0, 4, 0, 4);
    return;
  }
  // Reset before the timer starts, since an earlier shake may have ended at the last index or been
  // stopped halfway.
  shakeStep_ = 0;
  shake_ = core::Clock::instance().repeating(kShakeStep, this, [this] { shakeStep(); });
}

// Moves the text by taking from one margin what it adds to the other. Offset -4 gives margins of 0
// and 8, offset 3 gives 7 and 1; the sum stays 8, so the text keeps its height. Offsets beyond 4
// either way would make a margin negative.
void FirmwareConfirmDialog::shakeStep() {
  const int offset = kShakeOffsets[shakeStep_];
  ackTextBox_->layout()->setContentsMargins(0, 4 + offset, 0, 4 - offset);
  // After the seventh step the counter reaches 7 and the timer is cancelled, so the index above
  // stays within the array.
  if (++shakeStep_ >= kShakeOffsets.size()) shake_.cancel();
}

// A notice with a single button. Its true answer and a dismissal lead to the same end in
// runUpgradeNow(), which ignores the result.
FirmwareBatteryTipDialog::FirmwareBatteryTipDialog(QWidget* host, const QString& title, const QString& message)
    : AnswerDialog(host, Outside::closes) {
  setObjectName(QStringLiteral("firmwareBatteryTip"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 20, 0, 0);
  column->setSpacing(12);
  auto* heading = label(title, 16, styles.bodyLarge.colour, "dialogTitle");
  auto* body = label(message, 14, styles.bodyLarge.colour, "batteryTipMessage");
  // Lets a long translation run over several lines within the card's width.
  body->setWordWrap(true);
  column->addWidget(heading);
  column->addWidget(body);
  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
  auto* gotIt = widgets::flatButton(shell::trKey("知道了"), {15, false, styles.primary}, kButtonHeight);
  gotIt->setObjectName(QStringLiteral("gotIt"));
  connect(gotIt, &QPushButton::clicked, this, [this] { choose(true); });
  column->addWidget(gotIt);
  setContent(content, styles.dialog, kRadius);
}

// Opens the version card over the window that belongs to the context and finishes when the card
// closes. The card's answer is dropped, because an upgrade is started from inside it.
QCoro::Task<void> showFirmwareDialog(QWidget* context, std::shared_ptr<model::DeviceModel> device,
                                     FirmwareDialogCopy copy) {
  QWidget* host = widgets::dialogHostOf(context);
  // Without a host or a device nothing is shown and the task ends normally, so the caller cannot
  // tell this from a closed card.
  if (!host || !device) co_return;
  (void)co_await widgets::askDialog<bool>(new FirmwareDialog(host, std::move(device), std::move(copy)), context);
}

}  // namespace pages::firmware_dialogs
