/*
 * Shows a message's picture in a dialog with zoom, drag and download. showMessagePictureDialog
 * finds the host and waits for the dialog, whose constructor reads the picture, sizes the card
 * from it and places either the zoomable view or a placeholder. The download button starts a
 * separate task that asks the given picker for a path, copies the file there and reports the
 * outcome.
 */
#include "widgets/timeline/message_picture_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/coro.h"
#include "core/dialogs.h"
#include "core/overlay_messages.h"
#include "model/records/message_model.h"
#include "translations/tr.h"
#include "widgets/timeline/message_preview_card_layout.h"
#include "widgets/timeline/message_preview_placeholder.h"
#include "widgets/timeline/timeline_message_texts.h"

namespace widgets {

// The parent is held as a plain pointer and must still exist when the picker runs. Cancelling
// gives an empty string, which the download takes as "do nothing". exec() blocks the caller but
// keeps events running.
PickSavePath platformSavePathPicker(QWidget* parent) {
  return [parent](const QString& suggested) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(suggested);
    dialog.setLabelText(QFileDialog::Accept, shell::trKey("保存"));
    const QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    return chosen.isEmpty() ? QString() : chosen.front();
  };
}

QCoro::Task<void> _downloadMessagePreviewImage(std::shared_ptr<model::MessageModel> message,
                                               std::filesystem::path file, PickSavePath pick) {
  if (!message || !pick) co_return;
  const QString target = pick(_messagePreviewDownloadFileName(*message, file));
  if (target.trimmed().isEmpty()) co_return;
  const QString source = QString::fromStdString(file.string());
  bool saved = false;
  // Canonical paths see through links and relative parts. Choosing the source itself must not
  // reach the branch below, which would remove the picture before copying it. A path that does not
  // exist yields an empty canonical path, so a new target differs from an existing source.
  if (QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
    saved = QFileInfo::exists(source);
  } else {
    // The save dialog asked before replacing a file of that name.
    if (QFileInfo::exists(target)) (void)QFile::remove(target);
    // QFile::copy never overwrites, so a target that could not be removed ends in the failure
    // message.
    saved = QFile::copy(source, target);
  }
  (void)core::Snack::show(saved ? shell::trKey("图片已保存") : shell::trKey("下载失败"), shell::trKey("提示"),
                          std::chrono::seconds(2));
}

MessagePictureView::MessagePictureView(QImage picture, QSizeF shown, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), shown_(shown) {
  setObjectName(QStringLiteral("messagePictureView"));
}

void MessagePictureView::zoomBy(double factor) {
  // The offset is left alone, so zooming does not follow the pointer; at either limit further
  // turns change nothing.
  scale_ = std::clamp(scale_ * factor, kMinScale, kMaxScale);
  update();
}

void MessagePictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillRect(rect(), QColor(18, 18, 18));
  // The picture is first fitted, then scaled: 4000x3000 in a shown size of 800x450 becomes
  // 600x450, and at scale 2 it is drawn at 1200x900.
  const QSizeF fitted = QSizeF(picture_.size()).scaled(shown_, Qt::KeepAspectRatio) * scale_;
  const QPointF centre = QRectF(rect()).center() + offset_;
  painter.drawImage(QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), picture_);
}

void MessagePictureView::wheelEvent(QWheelEvent* event) {
  // A power makes opposite turns cancel out: a usual notch of 120 gives about 1.2, and -120 its
  // inverse.
  zoomBy(std::pow(1.0015, event->angleDelta().y()));
  event->accept();
}

void MessagePictureView::mousePressEvent(QMouseEvent* event) {
  // Keeps the pointer position less the offset, so a new drag goes on from the last one. Pressed
  // at x 100 with offset 10 this holds 90; moving to 130 gives offset 40, the same 30 px.
  dragFrom_ = event->position() - offset_;
  event->accept();
}

void MessagePictureView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  offset_ = event->position() - dragFrom_;
  update();
}

namespace {
QLabel* pictureDialogLabel(const QString& text, int points, const QColor& colour) {
  auto* label = new QLabel(text);
  // Message text is shown literally, even if it contains markup.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSize(points);
  label->setFont(font);
  // HexArgb keeps the alpha; the plain colour name would drop it and show the faint time text as
  // solid white.
  label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name(QColor::HexArgb)));
  return label;
}

QToolButton* pictureDialogButton(const char* name, const QString& symbol, const QString& tooltip) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setText(symbol);
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setStyleSheet(QStringLiteral("QToolButton{color:white;font-size:16px;padding:4px;}"));
  return button;
}

}  // namespace

// `message` is dereferenced here and must not be null; showMessagePictureDialog checks that first.
MessagePictureDialog::MessagePictureDialog(QWidget* host, std::shared_ptr<model::MessageModel> message,
                                           std::filesystem::path file, PickSavePath pick)
    : MessageDialog(host, Outside::closes) {
  setObjectName(QStringLiteral("messagePictureDialog"));
  const QImage picture = readMessagePreviewImage(file);
  showsPicture_ = !picture.isNull();
  // Without a host the sizes are worked out for a 1280x800 window.
  const QSize window = host ? host->size() : QSize(1280, 800);
  const QSizeF shown =
      _resolveMessagePreviewDialogImageSize(showsPicture_ ? std::optional(picture.size()) : std::nullopt, window);
  width_ = messagePreviewDialogWidth(shown);

  auto* content = new QWidget;
  content->setFixedWidth(static_cast<int>(std::ceil(width_)));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 12, 8, 10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = pictureDialogLabel(QString::fromStdString(_buildMessageEventDisplayText(*message)), 14, Qt::white);
  title->setObjectName(QStringLiteral("messagePictureTitle"));
  texts->addWidget(title);
  auto* time = pictureDialogLabel(_formatMessagePreviewTime(message->dateTime), 12, QColor(255, 255, 255, 150));
  time->setObjectName(QStringLiteral("messagePictureTime"));
  texts->addWidget(time);
  header->addLayout(texts, 1);
  auto* download = pictureDialogButton("messagePictureDownload", QStringLiteral("⤓"), shell::trKey("下载图片"));
  auto* close = pictureDialogButton("messagePictureClose", QStringLiteral("✕"), shell::trKey("关闭"));
  header->addWidget(download);
  header->addWidget(close);
  column->addLayout(header);
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:rgba(255,255,255,40);"));
  column->addWidget(line);
  QWidget* area = showsPicture_ ? static_cast<QWidget*>(new MessagePictureView(picture, shown))
                                : _buildMessagePreviewPlaceholder(false, true);
  // Rounded up so that a fractional size does not cut off the last pixel.
  area->setFixedSize(static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(shown.height())));
  column->addWidget(area);
  connect(close, &QToolButton::clicked, this, [this] { reject(); });
  // The task gets its own copies of message, path and picker and nothing of the dialog, so closing
  // the dialog does not pull them away.
  connect(download, &QToolButton::clicked, this, [message, file, pick] {
    core::launch(_downloadMessagePreviewImage(message, file, pick), "message picture download");
  });
  setContent(content, QColor(28, 28, 28), 8);
}

void MessagePictureDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kPictureBarrier);
}

int MessagePictureDialog::cardWidth(const QRect& area) const {
  // Leaves 64 px of the area free: a 900 px card in an 800 px area becomes 736 px. Areas narrower
  // than 64 px give 0, not a negative width.
  return std::max(0, std::min(static_cast<int>(std::ceil(width_)), area.width() - 64));
}

QCoro::Task<void> showMessagePictureDialog(QWidget* context, std::shared_ptr<model::MessageModel> message,
                                           std::filesystem::path file, PickSavePath pick) {
  QWidget* host = dialogHostOf(context);
  // Without a host or a message it finishes at once and shows nothing.
  if (!host || !message) co_return;
  auto shown = core::execDialog(new MessagePictureDialog(host, message, std::move(file), std::move(pick)),
                                navigatorOf(context));
  (void)co_await std::move(shown);
}

}  // namespace widgets
