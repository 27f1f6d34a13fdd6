// The horizontal timeline's message preview: which message files may be previewed, the
// channel and key of their picture, the hovered message with its floating entry in the
// window (a child of the window that takes no input), and the picture loads: at most
// one per key, none after a failure, each bounded by 8 s on the clock. Loads outlive
// the pointer: each stores its result under its own key.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "widgets/device_list/nvr_compatible_info.h"
#include "widgets/timeline/timeline_painter.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace widgets {

class MessagePreviewEntry;

class TimelineMessagePreview {
 public:
  static constexpr std::chrono::seconds kLoadLimit{8};
  // Opens the message's picture (the picture dialog); none: nothing opens.
  using PictureDialog = std::function<void(const std::shared_ptr<model::MessageModel>& message,
                                           const std::filesystem::path& picture)>;

  // `timeline` is the view the preview belongs to; its window holds the entry.
  explicit TimelineMessagePreview(QWidget* timeline);
  ~TimelineMessagePreview();
  TimelineMessagePreview(const TimelineMessagePreview&) = delete;
  TimelineMessagePreview& operator=(const TimelineMessagePreview&) = delete;

  static bool _canShowMessagePreviewForFile(const TimelineFile& file);
  static int _resolveMessagePreviewChannel(const TimelineFile& file, const NvrCompatibleInfo& device);
  static std::string _messagePreviewCacheKey(const model::MessageModel& message, int channel);

  // The pointer over a row at a file (or none): the entry follows it, and a new key's
  // picture starts loading.
  void hover(const TimelineFile& file, const NvrCompatibleInfo& device, QPointF windowPosition);
  void _setHoveredMessagePreview(const TimelineFile& file, QPointF windowPosition, int channel);
  void _clearHoveredMessagePreview();
  void _showOrUpdateMessagePreviewOverlay();
  void _removeMessagePreviewOverlay();
  QCoro::Task<void> _loadMessagePreviewCover(std::shared_ptr<model::MessageModel> message, int channel);
  QCoro::Task<std::optional<std::filesystem::path>> _ensureMessagePreviewCover(
      std::shared_ptr<model::MessageModel> message, int channel);
  // A right click on a message file: the picture once it is known.
  QCoro::Task<void> _showMessagePreviewImageDialog(std::shared_ptr<model::MessageModel> message, int channel);
  void setPictureDialog(PictureDialog dialog) { dialog_ = std::move(dialog); }

  const TimelineFile& hoveredFile() const { return _hoveredMessageFile; }
  int hoveredChannel() const { return _hoveredMessageChannel; }
  const std::optional<std::string>& requestKey() const { return _messagePreviewRequestKey; }
  QWidget* entry() const;
  bool loading(const std::string& key) const { return memory_->loading.contains(key); }
  bool failed(const std::string& key) const { return memory_->failed.contains(key); }
  std::optional<std::filesystem::path> pictureOf(const std::string& key) const;
  // The stored picture of the key, else the message's own when it may stand for it.
  std::optional<std::filesystem::path> knownPicture(const model::MessageModel& message, const std::string& key) const;

 private:
  // What the loads write: kept alive by each load, so that a load that ends after the
  // timeline is gone writes into nothing that matters.
  struct Memory {
    std::set<std::string> loading;
    std::set<std::string> failed;
    std::map<std::string, std::filesystem::path> files;
  };

  QPointer<QWidget> timeline_;
  TimelineFile _hoveredMessageFile;
  std::optional<QPointF> _hoveredMessagePosition;
  int _hoveredMessageChannel = 0;
  std::optional<std::string> _messagePreviewRequestKey;
  QPointer<MessagePreviewEntry> _messagePreviewOverlay;
  std::shared_ptr<Memory> memory_ = std::make_shared<Memory>();
  PictureDialog dialog_;
};

// The floating card: the hovered message's picture (or the placeholder), a bell with the
// message's text scrolling as a marquee, and the hint "右键查看详情".
class MessagePreviewEntry : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kSize{184, 150};
  static constexpr int kPictureHeight = 90;

  MessagePreviewEntry(TimelineMessagePreview& preview, QWidget* window);
  void rebuild();
  bool showsPicture() const { return !picture_.isNull(); }
  // The placeholder's state when no picture shows.
  bool placeholderLoading() const { return loading_; }
  bool placeholderFailed() const { return failed_; }
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class PictureArea;
  TimelineMessagePreview& preview_;
  QImage picture_;
  bool loading_ = false;
  bool failed_ = false;
  PictureArea* area_ = nullptr;
  QLabel* text_ = nullptr;
};

}  // namespace widgets
