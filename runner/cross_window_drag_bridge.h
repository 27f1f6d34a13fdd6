// The drag of a live view from one process's window into a live extension window of
// another, over the channel "app_torvik_desktop/cross_window_drag". One bridge per
// window.
//
// Linux form: the system drag is Qt's (XDND on X11). The payload travels under a
// private MIME type as its bytes followed by one zero byte. "startDrag" runs a copy
// drag of it; with "requireDropTargetUnderCursor" only when the top-level X window
// under the pointer carries the property "CorvLivePreviewDropTarget" (without X11
// nothing can be looked up, and the answer is false). A window that accepts drops
// (a live extension window) marks its top-level with that property and sees every
// drag over it before the app's widgets (an event filter on its window: the video
// grid's cells take their own cell drags and would otherwise take these too); it
// reports "dragEnter", "dragOver" (at most one per 25 ms), "dragLeave" (at 0, 0) and
// "drop" with the point in the view's logical pixels, and answers copy.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class QMimeData;
class QWidget;
class QWindow;
class QDropEvent;

namespace engine {
class BinaryMessenger;
class MethodCall;
class MethodChannel;
class MethodResult;
}  // namespace engine

namespace runner {

inline constexpr const char* kCrossWindowDragChannel = "app_torvik_desktop/cross_window_drag";
// The payload's private type; the app's own drags of a live view carry it too.
inline constexpr const char* kCrossWindowDragMimeType = "application/x-corv-live-preview-drag-v1";
inline constexpr const char* kDropTargetProperty = "CorvLivePreviewDropTarget";
inline constexpr size_t kMaxDragPayloadBytes = 65536;
inline constexpr std::chrono::milliseconds kDragOverInterval{25};

// The dragged payload of `mime`: its bytes of the private type up to the first zero
// byte, when there are 1 to kMaxDragPayloadBytes of them; otherwise empty.
std::string ReadDragPayload(const QMimeData* mime);
// The private type's bytes for `payload`: the payload and one zero byte.
QByteArray DragPayloadBytes(const std::string& payload);

class CrossWindowDragBridge final : public QObject {
 public:
  // Monotonic time for the "dragOver" spacing; the steady clock unless a test gives one.
  using MonotonicNow = std::function<std::chrono::nanoseconds()>;

  CrossWindowDragBridge(engine::BinaryMessenger* messenger, QWidget* top_level, QWidget* view, bool accepts_drops,
                        MonotonicNow now = {});
  ~CrossWindowDragBridge() override;

  // Creates the channel; in a window that accepts drops also the drop target and the
  // window property. False without a messenger, or without a view in a drop window.
  [[nodiscard]] bool Initialize();

  bool accepts_drops() const { return accepts_drops_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HandleStartDrag(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
  void RunDrag(std::string payload, std::unique_ptr<engine::MethodResult> result);
  bool HandleDragEvent(QEvent* event);
  void BringWindowForward();
  void NotifyDropEvent(const char* method, const std::string& payload, QPointF window_point);
  // Watches the top-level's window and marks it (again after its native window changed).
  void AttachToWindow();

  engine::BinaryMessenger* messenger_;
  QPointer<QWidget> top_level_;
  QPointer<QWidget> view_;
  const bool accepts_drops_;
  MonotonicNow now_;
  std::unique_ptr<engine::MethodChannel> channel_;
  bool registered_ = false;
  QPointer<QWindow> watched_window_;
  // The drop target's state: the payload from enter to leave or drop, and the time
  // of the last notification sent.
  std::string remembered_payload_;
  std::chrono::nanoseconds last_notification_{0};
  // This bridge's own drag is running.
  bool dragging_ = false;
};

// Whether a drag of this process is running (a QDrag of any of its windows).
bool DragRunsInThisProcess();

}  // namespace runner
