#include "widgets/timeline/timeline_message_preview.h"

#include <QCoroTask>
#include <QPainter>
#include <QRegularExpression>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/records/message_model.h"
#include "widgets/timeline/message_preview_card_layout.h"
#include "shell/startup/await_within.h"
#include "widgets/timeline/message_picture_sources.h"
#include "widgets/timeline/message_preview_picture.h"

namespace widgets {

namespace timeline_message_preview {

bool existsOnDisk(const std::optional<std::string>& path) {
  std::error_code error;
  return path && !path->empty() && std::filesystem::exists(*path, error);
}

}  // namespace timeline_message_preview

using namespace timeline_message_preview;

TimelineMessagePreview::TimelineMessagePreview(QWidget* timeline) : timeline_(timeline) {}

TimelineMessagePreview::~TimelineMessagePreview() { _removeMessagePreviewOverlay(); }

bool TimelineMessagePreview::_canShowMessagePreviewForFile(const TimelineFile& file) {
  if (!file) return false;
  const auto message = timelineFileMessage(*file);
  return message && (file->previewOnly || _hasMessagePreviewSnapshotSource(*message));
}

int TimelineMessagePreview::_resolveMessagePreviewChannel(const TimelineFile& file, const NvrCompatibleInfo& device) {
  if (device.nvrIndex && *device.nvrIndex >= 0) return *device.nvrIndex;
  static const QRegularExpression kChannel("_(\\d)_(?:\\d+|merged)");
  const QString name = file ? QString::fromStdString(file->fileName) : QString();
  const QRegularExpressionMatch match = kChannel.match(name);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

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
  _setHoveredMessagePreview(file, windowPosition, channel);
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
  if (!_messagePreviewOverlay) _messagePreviewOverlay = new MessagePreviewEntry(*this, window);
  _messagePreviewOverlay->move(messagePreviewCardPosition(*_hoveredMessagePosition, window->size()));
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
  const std::shared_ptr<Memory> memory = memory_;
  const QPointer<QWidget> timeline = timeline_;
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
  if (!message->hasImage && !_hasMessagePreviewSnapshotSource(*message) && !_hasMessagePreviewUniteCandidate(*message)) {
    memory->failed.insert(key);
    message->imageError.set(true);
    rebuild();
    co_return;
  }
  if (memory->failed.contains(key) || memory->loading.contains(key)) co_return;
  memory->loading.insert(key);
  message->imageError.set(false);
  message->imageLoading.set(true);
  const bool ownPicture = _canUseMessagePreviewModelImage(*message);
  try {
    const auto fetched = co_await shell::awaitWithin(fetchMessagePreviewPicture(message, key, channel), kLoadLimit);
    std::error_code error;
    const std::optional<std::filesystem::path> file =
        fetched.ok() && fetched.value ? *fetched.value : std::nullopt;
    if (file && std::filesystem::exists(*file, error)) {
      memory->files[key] = *file;
      if (ownPicture) message->imageFile.set(file->string());
      message->imageError.set(false);
    } else {
      memory->failed.insert(key);
      message->imageError.set(true);
    }
  } catch (const std::exception& error) {
    memory->failed.insert(key);
    message->imageError.set(true);
    KQLog::debug(std::string("load message preview cover failed: ") + error.what());
  }
  message->imageLoading.set(false);
  memory->loading.erase(key);
  rebuild();
}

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
    co_return found->second;
  if (_canUseMessagePreviewModelImage(*message) && existsOnDisk(message->imageFile.value()))
    co_return std::filesystem::path(*message->imageFile.value());
  co_return std::nullopt;
}

QCoro::Task<void> TimelineMessagePreview::_showMessagePreviewImageDialog(std::shared_ptr<model::MessageModel> message,
                                                                         int channel) {
  const QPointer<QWidget> timeline = timeline_;
  const auto picture = co_await _ensureMessagePreviewCover(message, channel);
  if (!timeline || !picture || !dialog_) co_return;
  dialog_(message, *picture);
}

MessagePreviewEntry::MessagePreviewEntry(TimelineMessagePreview& preview, QWidget* window)
    : QWidget(window), preview_(preview) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(kSize);
}

void MessagePreviewEntry::rebuild() {
  picture_ = QImage();
  const TimelineFile& file = preview_.hoveredFile();
  const auto message = file ? timelineFileMessage(*file) : nullptr;
  if (message) {
    const auto key = TimelineMessagePreview::_messagePreviewCacheKey(*message, preview_.hoveredChannel());
    if (const auto picture = preview_.pictureOf(key)) picture_ = readMessagePreviewImage(*picture);
  }
  update();
}

void MessagePreviewEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
  painter.setBrush(QColor(20, 20, 20, 230));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  if (picture_.isNull()) return;
  const QRect area = rect().adjusted(4, 4, -4, -4);
  const QImage scaled = picture_.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  painter.drawImage(area.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
}

}  // namespace widgets
