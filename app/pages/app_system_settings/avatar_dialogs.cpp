/*
 * Lets the user pick a picture file and cut a square out of it, with each dialog awaited in a
 * coroutine. CropArea converts mouse positions from screen to picture pixels, feeds them to an
 * AvatarCropFrame and draws that frame scaled back to the screen. On confirm, CropDialog copies
 * the cut from the full picture and encodes it as PNG in memory, so the result has the picture's
 * own resolution. ProcessAvatarDialogs copies each dialog's answer into shared storage from a
 * signal handler and returns it once the dialog has ended.
 */
#include "pages/app_system_settings/avatar_dialogs.h"

#include <QBuffer>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "pages/app_system_settings/avatar_crop_frame.h"
#include "pages/app_system_settings/question_dialog.h"
#include "translations/tr.h"

namespace pages {

namespace avatar_dialogs {

using system_settings::host;

constexpr int kCropWidth = 500, kCropHeight = 600, kCropMargin = 20;

// The picture fitted into the area, the cut framed (the largest centred square at
// first), a circular guide in it, the rest veiled at 60 % (black in the dark theme,
// white otherwise). A drag inside the frame moves it; a drag of a corner (its handle)
// grows or shrinks it from the opposite corner.
class CropArea final : public QWidget {
 public:
  static constexpr int kHandle = 10;  // the corner handles' size and reach on the screen

  // frame_ reads the member picture_, not the moved-from parameter, so picture_ must stay declared
  // before frame_.
  CropArea(QImage picture, bool dark) : picture_(std::move(picture)), dark_(dark), frame_(picture_.size()) {
    setObjectName(QStringLiteral("cropArea"));
    setMinimumSize(200, 200);
    // Moves must arrive with no button held too, because the cursor's shape follows the hover
    // position.
    setMouseTracking(true);
  }

  // The cut in the picture's own pixels.
  QRect cutInPicture() const { return frame_.cut(); }
  // The frame on the screen, in the area's coordinates.
  QRectF frameOnScreen() const {
    const QRect cut = frame_.cut();
    const QRectF shown = shownPicture();
    const double scale = this->scale();
    // With scale 0.5 and the picture drawn from (0, 170), a cut at (100, 40) with side 200 lands
    // at (50, 190) with side 100.
    return QRectF(shown.left() + cut.left() * scale, shown.top() + cut.top() * scale, cut.width() * scale,
                  cut.height() * scale);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shown = shownPicture();
    painter.drawImage(shown, picture_);
    const QRectF frame = frameOnScreen();
    QPainterPath veil;
    veil.addRect(shown);
    veil.addRect(frame);
    // The frame's area is covered by both rectangles, so the odd-even rule leaves it unpainted and
    // veils just the rest.
    veil.setFillRule(Qt::OddEvenFill);
    painter.fillPath(veil, dark_ ? QColor(0, 0, 0, 153) : QColor(255, 255, 255, 153));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1, Qt::DashLine));
    painter.drawEllipse(frame);
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1));
    // Set after the frame and the circle are drawn; a white brush any earlier would fill them and
    // hide the picture.
    painter.setBrush(Qt::white);
    for (const QPointF& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
      painter.drawRect(QRectF(corner.x() - kHandle / 2.0, corner.y() - kHandle / 2.0, kHandle, kHandle));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = inPicture(event->position());
    // The corner test comes first, so a press near a corner resizes even when the point also lies
    // inside the cut.
    corner_ = system_settings::cropCornerAt(frame_.cut(), at, reachInPicture());
    moving_ = !corner_ && frame_.cut().contains(at);
    last_ = at;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = inPicture(event->position());
    if (corner_) {
      frame_.dragCorner(*corner_, at);
      update();
    } else if (moving_) {
      frame_.move(at - last_);
      // Updated even when move stopped at an edge, so the frame follows at once when the pointer
      // turns back.
      last_ = at;
      update();
    } else {
      const bool onCorner = system_settings::cropCornerAt(frame_.cut(), at, reachInPicture()).has_value();
      setCursor(onCorner ? Qt::SizeFDiagCursor : frame_.cut().contains(at) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    corner_.reset();
    moving_ = false;
  }

 private:
  QRectF shownPicture() const {
    // The largest size with the picture's proportions that fits the area; the offsets below centre
    // it, leaving bands at the sides or above and below.
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
  }
  // Screen pixels per picture pixel: a picture 920 wide shown 460 wide gives 0.5. The fallback of
  // 1 avoids a division by zero for a picture with no width.
  double scale() const { return picture_.width() > 0 ? shownPicture().width() / picture_.width() : 1; }
  QPoint inPicture(QPointF point) const {
    const QRectF shown = shownPicture();
    const double scale = this->scale();
    return QPoint(qRound((point.x() - shown.left()) / scale), qRound((point.y() - shown.top()) / scale));
  }
  // The reach is fixed on the screen, so it grows in picture pixels as the picture is shown
  // smaller: at scale 0.25 it is 40. The lower bound of 1 keeps corners within reach when a tiny
  // picture is shown much enlarged.
  int reachInPicture() const { return std::max(1, qRound(kHandle / scale())); }

  QImage picture_;
  bool dark_;
  system_settings::AvatarCropFrame frame_;
  std::optional<system_settings::AvatarCropFrame::Corner> corner_;
  bool moving_ = false;
  QPoint last_;
};

class CropDialog final : public QDialog {
 public:
  CropDialog(QWidget* parent, QImage picture) : QDialog(parent), picture_(std::move(picture)) {
    setObjectName(QStringLiteral("cropDialog"));
    setModal(true);
    setFixedSize(kCropWidth, kCropHeight);
    const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    setStyleSheet(QStringLiteral("QDialog#cropDialog { background: %1; }").arg(styles.dialog.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCropMargin, kCropMargin, kCropMargin, kCropMargin);
    widgets::DialogTextStyle titleStyle = styles.titleLarge;
    titleStyle.bold = true;
    auto* title = widgets::styledLabel(shell::trKey("裁剪头像"), titleStyle, Qt::AlignLeft);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);
    // QImage shares its pixels, so the area and the dialog hold the same picture without a second
    // copy of the data.
    area_ = new CropArea(picture_, widgets::currentTheme().isDark());
    column->addWidget(area_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = widgets::flatButton(shell::trKey("取消"), styles.labelLarge, 40);
    cancel->setObjectName(QStringLiteral("cancel"));
    widgets::DialogTextStyle confirmStyle = styles.labelLarge;
    confirmStyle.colour = styles.primary;
    confirmStyle.bold = true;
    auto* confirm = widgets::flatButton(shell::trKey("确定"), confirmStyle, 40);
    confirm->setObjectName(QStringLiteral("confirm"));
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, [this] {
      core::LoadingIndicator::showStatus(shell::trKey("处理中..."));
      // The buffer writes straight into result_.picture, so the encoded bytes are in place once
      // save returns.
      QBuffer buffer(&result_.picture);
      const bool made = buffer.open(QIODevice::WriteOnly) && picture_.copy(area_->cutInPicture()).save(&buffer, "PNG");
      result_.outcome = made ? AvatarCrop::Outcome::cropped : AvatarCrop::Outcome::failed;
      // Accepts after a failure as well, since the outcome tells the two apart; a dialog closed by
      // reject keeps the default outcome, cancelled.
      accept();
    });
  }

  // A click outside the dialog does not close it (it is modal and has no barrier).
  const AvatarCrop& result() const { return result_; }

 private:
  QImage picture_;
  CropArea* area_ = nullptr;
  AvatarCrop result_;
};

class ProcessAvatarDialogs final : public IAvatarDialogs {
 public:
  QCoro::Task<std::optional<QString>> pickPicture() override {
    auto* dialog = new QFileDialog(host());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(shell::trKey("图片") + QStringLiteral(" (*.jpg *.JPG *.jpeg *.png)"));
    // Shared by the handler and the coroutine, so the answer can be read without touching the
    // dialog after it ends; it stays none when no file was selected.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) { *chosen = file; });
    auto shown = core::execDialog(dialog, core::Navigator::root());
    (void)co_await std::move(shown);
    co_return *chosen;
  }

  QCoro::Task<AvatarCrop> crop(QByteArray picture) override {
    const QImage image = QImage::fromData(picture);
    // Bytes that do not decode answer failed without opening a dialog.
    if (image.isNull()) co_return AvatarCrop{AvatarCrop::Outcome::failed, {}};
    auto* dialog = new CropDialog(host(), image);
    auto result = std::make_shared<AvatarCrop>();
    // QDialog emits finished after accept and reject alike, and the result is copied while the
    // dialog still exists.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, result] { *result = dialog->result(); });
    auto shown = core::execDialog(dialog, core::Navigator::root());
    (void)co_await std::move(shown);
    co_return *result;
  }

  // Snack::show takes the text first, the reverse of this method's order.
  void snack(const QString& title, const QString& text) override { (void)core::Snack::show(text, title); }
};

}  // namespace avatar_dialogs

std::shared_ptr<IAvatarDialogs> IAvatarDialogs::processDefault() {
  return std::make_shared<avatar_dialogs::ProcessAvatarDialogs>();
}

}  // namespace pages
