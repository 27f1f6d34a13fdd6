/*
 * Follows the pointer over message files and shows a floating card whose picture is fetched in the
 * background. A hover stores the file, position and channel, places the card, and launches a load
 * when the picture's key is new. The load records its progress and result by key in a shared
 * memory, then asks the card to rebuild; the card holds no results of its own but reads them back
 * from there. Code that runs after a wait must therefore check the timeline before it touches the
 * preview object.
 */
#include "widgets/timeline/timeline_message_preview.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/records/message_model.h"
#include "shell/startup/await_within.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/timeline/message_picture_sources.h"
#include "widgets/timeline/message_preview_card_layout.h"
#include "widgets/timeline/message_preview_picture.h"
#include "widgets/timeline/message_preview_placeholder.h"
#include "widgets/timeline/timeline_message_texts.h"

namespace widgets {

namespace timeline_message_preview {

// The error code overload makes a failed lookup count as "not there" instead of throwing.
bool existsOnDisk(const std::optional<std::string>& path) {
  std::error_code error;
  return path && !path->empty() && std::filesystem::exists(*path, error);
}

}  // namespace timeline_message_preview

using namespace timeline_message_preview;

TimelineMessagePreview::TimelineMessagePreview(QWidget* timeline) : timeline_(timeline) {}

// The card is a child of the window, not of the timeline, and holds a reference to this object, so
// it has to go first.
TimelineMessagePreview::~TimelineMessagePreview() { _removeMessagePreviewOverlay(); }

// A preview-only entry qualifies by its message alone; a recording also needs a snapshot source in
// its message.
bool TimelineMessagePreview::_canShowMessagePreviewForFile(const TimelineFile& file) {
  if (!file) return false;
  const auto message = timelineFileMessage(*file);
  return message && (file->previewOnly || _hasMessagePreviewSnapshotSource(*message));
}

// The device's own index wins when it is not negative. Otherwise a single digit between
// underscores is taken from the file name: "a_2_1234" and "a_2_merged" give 2, while "a_12_1234"
// does not match and gives 0, as does a null file.
int TimelineMessagePreview::_resolveMessagePreviewChannel(const TimelineFile& file, const NvrCompatibleInfo& device) {
  if (device.nvrIndex && *device.nvrIndex >= 0) return *device.nvrIndex;
  static const QRegularExpression kChannel("_(\\d)_(?:\\d+|merged)");
  const QString name = file ? QString::fromStdString(file->fileName) : QString();
  const QRegularExpressionMatch match = kChannel.match(name);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The variant and the channel are part of the key, so pictures from different sources or channels
// of one message never share an entry: "m1#msg_snapshot_v3#ch2".
std::string TimelineMessagePreview::_messagePreviewCacheKey(const model::MessageModel& message, int channel) {
  const char* variant = _hasMessagePreviewSnapshotSource(message) ? "msg_snapshot_v3" : "unite_fallback_v1";
  return message.key + "#" + variant + "#ch" + std::to_string(channel);
}

void TimelineMessagePreview::hover(const TimelineFile& file, const NvrCompatibleInfo& device,
                                   QPointF windowPosition) {
  const int channel = _resolveMessagePreviewChannel(file, device);
  std::optional<std::string> key;
  std::shared_ptr<model::MessageModel> message = file ? timelineFileMessage(*file) : nullptr;
  if (message && _canShowMessagePreviewForFile(file)) key = _messagePreviewCacheKey(*message, channel);
  // Runs before the request key is compared: for a file without a preview it clears the hover
  // state and that key too.
  _setHoveredMessagePreview(file, windowPosition, channel);
  // Pointer moves within the same file keep the key and launch nothing. After the hover was
  // cleared the key counts as new again, and the load itself then decides whether there is
  // anything left to do.
  if (key && key != _messagePreviewRequestKey) {
    _messagePreviewRequestKey = key;
    core::launch(_loadMessagePreviewCover(message, channel), "message preview load");
  }
}

void TimelineMessagePreview::_setHoveredMessagePreview(const TimelineFile& file, QPointF windowPosition,
                                                       int channel) {
  if (!_canShowMessagePreviewForFile(file)) return _clearHoveredMessagePreview();
  _hoveredMessageFile = file;
  _hoveredMessagePosition = windowPosition;
  _hoveredMessageChannel = channel;
  _showOrUpdateMessagePreviewOverlay();
}

// Dropping the request key lets a later hover over the same file ask for its picture again. A
// running load is not stopped.
void TimelineMessagePreview::_clearHoveredMessagePreview() {
  _hoveredMessageFile.reset();
  _hoveredMessagePosition.reset();
  _hoveredMessageChannel = 0;
  _messagePreviewRequestKey.reset();
  _removeMessagePreviewOverlay();
}

void TimelineMessagePreview::_showOrUpdateMessagePreviewOverlay() {
  if (!timeline_ || !timeline_->isVisible() || !_hoveredMessagePosition) return;
  QWidget* window = timeline_->window();
  if (!window || window == timeline_) return;  // no window above the timeline to float in
  // The window may have deleted its child in the meantime; the QPointer is then null and a new
  // card is made.
  if (!_messagePreviewOverlay) _messagePreviewOverlay = new MessagePreviewEntry(*this, window);
  _messagePreviewOverlay->move(messagePreviewCardPosition(*_hoveredMessagePosition, window->size()));
  // Reads the hovered file and channel, which must be stored before this call.
  _messagePreviewOverlay->rebuild();
  _messagePreviewOverlay->show();
  _messagePreviewOverlay->raise();
}

void TimelineMessagePreview::_removeMessagePreviewOverlay() {
  if (_messagePreviewOverlay) delete _messagePreviewOverlay.data();
  _messagePreviewOverlay = nullptr;
}

QWidget* TimelineMessagePreview::entry() const { return _messagePreviewOverlay.data(); }

std::optional<std::filesystem::path> TimelineMessagePreview::pictureOf(const std::string& key) const {
  const auto found = memory_->files.find(key);
  if (found == memory_->files.end()) return std::nullopt;
  return found->second;
}

// The disk is asked on each call, because a picture fetched earlier may have been removed since. A
// stored path that no longer exists falls through to the message's own image.
std::optional<std::filesystem::path> TimelineMessagePreview::knownPicture(const model::MessageModel& message,
                                                                          const std::string& key) const {
  std::error_code error;
  if (const auto stored = pictureOf(key); stored && std::filesystem::exists(*stored, error)) return stored;
  if (_canUseMessagePreviewModelImage(message) && existsOnDisk(message.imageFile.value()))
    return std::filesystem::path(*message.imageFile.value());
  return std::nullopt;
}

QCoro::Task<void> TimelineMessagePreview::_loadMessagePreviewCover(std::shared_ptr<model::MessageModel> message,
                                                                   int channel) {
  if (!message) co_return;
  const std::string key = _messagePreviewCacheKey(*message, channel);
  // Both are copied before the wait below, during which this object may be destroyed; the results
  // then still have a place to go.
  const std::shared_ptr<Memory> memory = memory_;
  const QPointer<QWidget> timeline = timeline_;
  // A picture that is already there needs no fetch, and it also lifts an earlier failure of the
  // key.
  if (knownPicture(*message, key)) {
    message->imageError.set(false);
    memory->failed.erase(key);
    co_return;
  }
  const auto rebuild = [this, timeline] {
    if (!timeline || !timeline->isVisible()) return;  // `this` lives as long as its timeline
    if (_messagePreviewOverlay) _messagePreviewOverlay->rebuild();
    timeline->update();
  };
  // With no image, snapshot source or fallback candidate there is nothing to fetch, so the key
  // fails at once and the card shows that instead of a ring.
  if (!message->hasImage && !_hasMessagePreviewSnapshotSource(*message) && !_hasMessagePreviewUniteCandidate(*message)) {
    memory->failed.insert(key);
    message->imageError.set(true);
    rebuild();
    co_return;
  }
  // The test and the insert below have no wait between them, so a second call for the same key on
  // this thread finds it already taken.
  if (memory->failed.contains(key) || memory->loading.contains(key)) co_return;
  memory->loading.insert(key);
  message->imageError.set(false);
  message->imageLoading.set(true);
  rebuild();  // the card shows the loading ring
  // Decided before the wait, so that the choice matches the message as it was when the fetch
  // began.
  const bool ownPicture = _canUseMessagePreviewModelImage(*message);
  try {
    const auto fetched = co_await shell::awaitWithin(fetchMessagePreviewPicture(message, key, channel), kLoadLimit);
    std::error_code error;
    // Two levels are unwrapped here: whether the wait delivered a value, and whether that value
    // holds a path. Either one missing, or a path that is not on disk, ends as a failure below.
    const std::optional<std::filesystem::path> file =
        fetched.ok() && fetched.value ? *fetched.value : std::nullopt;
    if (file && std::filesystem::exists(*file, error)) {
      memory->files[key] = *file;
      // Set only when the message's own image may stand for the preview; otherwise the picture is
      // known by its key alone.
      if (ownPicture) message->imageFile.set(file->string());
      message->imageError.set(false);
    } else {
      memory->failed.insert(key);
      message->imageError.set(true);
    }
  } catch (const std::exception& error) {
    // An exception is recorded like a missing picture, so the key is not fetched again on the next
    // hover.
    memory->failed.insert(key);
    message->imageError.set(true);
    KQLog::debug(std::string("load message preview cover failed: ") + error.what());
  }
  // Reached after success and failure alike. The key must leave the loading set before the
  // rebuild, which reads that set, and a key left there would block later loads.
  message->imageLoading.set(false);
  memory->loading.erase(key);
  rebuild();
}

// Gives the load a chance to run, then looks the picture up anew. After the wait it uses only
// local copies and static or free functions, because this object may be gone by then.
QCoro::Task<std::optional<std::filesystem::path>> TimelineMessagePreview::_ensureMessagePreviewCover(
    std::shared_ptr<model::MessageModel> message, int channel) {
  if (!message) co_return std::nullopt;
  const QPointer<QWidget> timeline = timeline_;
  const std::shared_ptr<Memory> memory = memory_;
  co_await _loadMessagePreviewCover(message, channel);
  const std::string key = _messagePreviewCacheKey(*message, channel);
  std::error_code error;
  if (const auto found = memory->files.find(key);
      found != memory->files.end() && std::filesystem::exists(found->second, error))
    co_return std::filesystem::path(found->second);  // a copy: the entry stays kept
  if (_canUseMessagePreviewModelImage(*message) && existsOnDisk(message->imageFile.value()))
    co_return std::filesystem::path(*message->imageFile.value());
  co_return std::nullopt;
}

QCoro::Task<void> TimelineMessagePreview::_showMessagePreviewImageDialog(std::shared_ptr<model::MessageModel> message,
                                                                         int channel) {
  const QPointer<QWidget> timeline = timeline_;
  const auto picture = co_await _ensureMessagePreviewCover(message, channel);
  // The timeline is tested first: only while it exists may the member dialog_ be read after the
  // wait.
  if (!timeline || !picture || !dialog_) co_return;
  dialog_(message, *picture);
}

class MessagePreviewEntry::PictureArea : public QWidget {
 public:
  using QWidget::QWidget;
  // Takes the state to draw and schedules a repaint; visibility still follows the parent card.
  void show(const QImage& picture, bool loading, bool failed) {
    picture_ = picture;
    loading_ = loading;
    failed_ = failed;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    // The clip rounds the corners of the picture and of the placeholder alike.
    painter.setClipPath(clip);
    if (picture_.isNull()) {
      paintMessagePreviewPlaceholder(painter, QRectF(rect()), loading_, failed_);
      return;
    }
    // Cropped to cover the area.
    const QImage cover = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The offsets are zero or negative and centre the overhang: in an area of 168 × 90 a 640 × 480
    // picture becomes 168 × 126 and is drawn at y = −18.
    painter.drawImage(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
  }

 private:
  QImage picture_;
  bool loading_ = false;
  bool failed_ = false;
};

namespace {
// A ringing bell of 14.
class BellIcon : public QWidget {
 public:
  BellIcon() { setFixedSize(14, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 190, 60));
    QPainterPath bell;
    bell.moveTo(2, 11);
    bell.cubicTo(3.5, 9, 3, 3, 7, 2.5);
    bell.cubicTo(11, 3, 10.5, 9, 12, 11);
    bell.closeSubpath();
    painter.drawPath(bell);
    painter.drawEllipse(QRectF(5.5, 11, 3, 2.5));
  }
};
}  // namespace

MessagePreviewEntry::MessagePreviewEntry(TimelineMessagePreview& preview, QWidget* window)
    : QWidget(window), preview_(preview) {
  // The card may lie under the pointer; letting mouse events through keeps the hover with the
  // widgets below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setObjectName(QStringLiteral("messagePreviewCard"));
  setFixedSize(kSize);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);
  area_ = new PictureArea;
  // The two side margins of 8 leave 184 − 16 = 168 px.
  area_->setFixedSize(kSize.width() - 16, kPictureHeight);
  column->addWidget(area_);
  column->addSpacing(7);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(new BellIcon);
  text_ = new QLabel;
  // Message texts come from data, so markup characters in them are shown as they are, not read as
  // rich text.
  text_->setTextFormat(Qt::PlainText);
  text_->setStyleSheet(QStringLiteral("color:white;font-size:12pt;"));
  row->addWidget(new video_grid::MarqueeWidget(text_, video_grid::MarqueeWidget::kMessageCardTiming), 1);
  column->addLayout(row);
  column->addSpacing(2);
  auto* hint = new QLabel;
  hint->setObjectName(QStringLiteral("messagePreviewHint"));
  hint->setStyleSheet(QStringLiteral("color:rgba(255,255,255,150);font-size:11pt;"));
  const QString hintText = shell::trKey("右键查看详情");
  hint->setText(hint->fontMetrics().elidedText(hintText, Qt::ElideRight, kSize.width() - 16));
  column->addWidget(hint);
  column->addStretch();
}

QString MessagePreviewEntry::text() const { return text_->text(); }

// Recomputes the whole card from the preview's present state, so it can be called at any stage of
// a load. Without a hovered message the area falls back to the placeholder and the text stays as
// it was.
void MessagePreviewEntry::rebuild() {
  picture_ = QImage();
  loading_ = false;
  failed_ = false;
  const TimelineFile& file = preview_.hoveredFile();
  const auto message = file ? timelineFileMessage(*file) : nullptr;
  if (message) {
    const auto key = TimelineMessagePreview::_messagePreviewCacheKey(*message, preview_.hoveredChannel());
    loading_ = preview_.loading(key) && !preview_.failed(key);
    failed_ = preview_.failed(key);
    if (const auto picture = preview_.knownPicture(*message, key)) {
      picture_ = readMessagePreviewImage(*picture);
      // A file that exists but cannot be decoded shows as failed. This is not stored in the
      // memory, so the next rebuild tries to read it again.
      if (picture_.isNull()) failed_ = true;
    }
    text_->setText(QString::fromStdString(_buildMessageEventDisplayText(*message)));
    text_->adjustSize();
  }
  area_->show(picture_, loading_, failed_);
  update();
}

void MessagePreviewEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The rings run from the inside out, with alpha 72, 48 and 24, so the shadow fades towards the
  // widget's edge.
  for (int spread = 3; spread >= 1; --spread) {  // the soft shadow
    painter.setPen(QPen(QColor(0, 0, 0, 24 * spread), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(spread - 0.5, spread - 0.5, 0.5 - spread, 0.5 - spread), 8, 8);
  }
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
  painter.setBrush(QColor(20, 20, 20, 230));
  // The half-pixel inset keeps the 1 px outline wholly inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace widgets
