/*
 * Both ends of a cross-window drag meet here. On the sending side a channel call is checked, then
 * runs a blocking Qt drag whose outcome becomes the call's answer. On the receiving side an event
 * filter on the native window takes drags of the private type before the widgets do and turns them
 * into channel notifications. Initialize must run first, since it creates the channel and installs
 * the filters. The payload remembered at enter links the later move, leave and drop events to that
 * drag.
 */
#include "cross_window_drag_bridge.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

#include "cross_window_drag_x11.h"
#include "engine/encodable_value.h"
#include "engine/method_call.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"

namespace runner {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

constexpr const char* kInvalidPayloadCode = "invalid_payload";
constexpr const char* kInvalidPayloadMessage = "拖放数据为空或超过安全长度";

// The result points into the caller's arguments and lives only as long as they do. Absent
// arguments, arguments that are no map and a missing key all give null.
const EncodableValue* Member(const EncodableValue* arguments, const char* key) {
  const auto* map = arguments ? arguments->GetIf<EncodableMap>() : nullptr;
  if (!map) return nullptr;
  const auto found = map->find(EncodableValue(key));
  return found == map->end() ? nullptr : &found->second;
}

std::chrono::nanoseconds SteadyNow() { return std::chrono::steady_clock::now().time_since_epoch(); }

bool CarriesPrivateType(const QMimeData* mime) {
  return mime && mime->hasFormat(QString::fromLatin1(kCrossWindowDragMimeType));
}

}  // namespace

std::string ReadDragPayload(const QMimeData* mime) {
  if (!CarriesPrivateType(mime)) return {};
  const QByteArray bytes = mime->data(QString::fromLatin1(kCrossWindowDragMimeType));
  // The bytes "ab" and a zero byte give zero = 2 and so the payload "ab". Without a zero byte the
  // whole data counts, and a zero byte in front leaves length 0, which reads as no payload.
  const qsizetype zero = bytes.indexOf('\0');
  const qsizetype length = zero < 0 ? bytes.size() : zero;
  if (length < 1 || size_t(length) > kMaxDragPayloadBytes) return {};
  return std::string(bytes.constData(), size_t(length));
}

QByteArray DragPayloadBytes(const std::string& payload) {
  QByteArray bytes(payload.data(), qsizetype(payload.size()));
  bytes.append('\0');
  return bytes;
}

bool DragRunsInThisProcess() {
  // A QDrag is a child of its source widget, so searching the descendants of each top-level window
  // finds a running one, whoever started it.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->findChildren<QDrag*>().isEmpty()) return true;
  }
  return false;
}

CrossWindowDragBridge::CrossWindowDragBridge(engine::BinaryMessenger* messenger, QWidget* top_level, QWidget* view,
                                             bool accepts_drops, MonotonicNow now)
    : messenger_(messenger),
      top_level_(top_level),
      view_(view),
      accepts_drops_(accepts_drops),
      now_(now ? std::move(now) : MonotonicNow(SteadyNow)) {}

CrossWindowDragBridge::~CrossWindowDragBridge() {
  // The handler captures this bridge, so it is taken off the channel before the members go.
  if (channel_) channel_->SetMethodCallHandler(nullptr);
  if (watched_window_) watched_window_->removeEventFilter(this);
  if (top_level_) {
    top_level_->removeEventFilter(this);
    if (accepts_drops_) UnmarkDropTargetWindow(top_level_);
  }
}

bool CrossWindowDragBridge::Initialize() {
  if (!messenger_) return false;
  channel_ = std::make_unique<engine::MethodChannel>(messenger_, kCrossWindowDragChannel);
  channel_->SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    HandleStartDrag(call, std::move(result));
  });
  // A window that only sends drags needs no filter and no property; the channel is enough.
  if (!accepts_drops_) return true;
  if (!top_level_ || !view_) return false;
  top_level_->installEventFilter(this);
  AttachToWindow();
  registered_ = watched_window_ != nullptr;
  return registered_;
}

void CrossWindowDragBridge::AttachToWindow() {
  // Creates the native window (and its QWindow) when there is none yet.
  (void)top_level_->winId();
  // The property belongs to the native window, so it is set before the comparison below: the same
  // QWindow can come back with a new native window that has no mark yet.
  MarkDropTargetWindow(top_level_);
  QWindow* window = top_level_->windowHandle();
  if (window == watched_window_) return;
  if (watched_window_) watched_window_->removeEventFilter(this);
  watched_window_ = window;
  if (window) window->installEventFilter(this);
}

void CrossWindowDragBridge::HandleStartDrag(const engine::MethodCall& call,
                                            std::unique_ptr<engine::MethodResult> result) {
  if (call.method_name() != "startDrag") {
    result->NotImplemented();
    return;
  }
  const EncodableValue* text = Member(call.arguments(), "payload");
  // A missing payload or one that is not text becomes empty and is refused with the same error as
  // an oversized one. The limit counts bytes without the closing zero: 65536 pass, 65537 do not.
  std::string payload = text && text->GetIf<std::string>() ? *text->GetIf<std::string>() : std::string();
  if (payload.empty() || payload.size() > kMaxDragPayloadBytes) {
    result->Error(kInvalidPayloadCode, kInvalidPayloadMessage);
    return;
  }
  const EncodableValue* flag = Member(call.arguments(), "requireDropTargetUnderCursor");
  // A missing flag, or one that is not a boolean, counts as false.
  const bool require_target = flag && flag->GetIf<bool>() && *flag->GetIf<bool>();
  // The app's own drag of a live view already carries the private type, and Qt runs
  // one drag at a time.
  if (dragging_ || DragRunsInThisProcess()) {
    result->Success(EncodableValue(false));
    return;
  }
  if (require_target && !DropTargetUnderPointer()) {
    result->Success(EncodableValue(false));
    return;
  }
  RunDrag(std::move(payload), std::move(result));
}

void CrossWindowDragBridge::RunDrag(std::string payload, std::unique_ptr<engine::MethodResult> result) {
  QWidget* source = view_ ? view_.data() : top_level_.data();
  if (!source) {
    result->Success(EncodableValue(false));
    return;
  }
  // A widget may still hold the mouse grab from the press that began the gesture; it gives it up
  // before the drag takes over the pointer.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kCrossWindowDragMimeType), DragPayloadBytes(payload));
  // The source owns the drag and may be destroyed while the drag runs. The QPointer is then null,
  // and the delete below does nothing.
  QPointer<QDrag> drag = new QDrag(source);
  drag->setMimeData(mime);
  QPointer<CrossWindowDragBridge> self(this);
  dragging_ = true;
  // Runs until the button goes up (or Escape); the event loop turns meanwhile.
  const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
  delete drag.data();
  // The bridge itself may have been destroyed in the nested event loop, so no member is touched
  // without this check. The answer below needs only locals.
  if (self) dragging_ = false;
  result->Success(EncodableValue(action == Qt::CopyAction));
}

bool CrossWindowDragBridge::eventFilter(QObject* watched, QEvent* event) {
  // The top-level is watched only for a new native window; its events always go on.
  if (watched == top_level_.data()) {
    if (event->type() == QEvent::WinIdChange) AttachToWindow();
    return false;
  }
  if (watched != watched_window_.data()) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      return HandleDragEvent(event);
    default:
      return false;
  }
}

bool CrossWindowDragBridge::HandleDragEvent(QEvent* event) {
  // A leave event carries no MIME data, so it is handled before the cast to QDropEvent. The
  // remembered payload alone tells whether the drag that leaves was one of ours.
  if (event->type() == QEvent::DragLeave) {
    if (remembered_payload_.empty()) return false;
    const std::string payload = std::move(remembered_payload_);
    remembered_payload_.clear();
    NotifyDropEvent("dragLeave", payload, QPointF(0, 0));
    return true;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  // Other drags (files, the grid's own cell drags) go on to the widgets.
  if (!CarriesPrivateType(drop->mimeData())) return false;
  // Returning true also keeps the event from the widgets: a drag of the private type without a
  // usable payload is refused here, not offered to them.
  const auto refuse = [drop] {
    drop->setDropAction(Qt::IgnoreAction);
    drop->ignore();
    return true;
  };
  const auto acceptCopy = [drop] {
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
  };
  switch (event->type()) {
    case QEvent::DragEnter: {
      remembered_payload_ = ReadDragPayload(drop->mimeData());
      if (remembered_payload_.empty()) return refuse();
      BringWindowForward();
      acceptCopy();
      // The enter counts as the first notification, so a "dragOver" follows 25 ms later at the
      // earliest. With the enter at 0 ms, moves at 10 and 24 ms are skipped, one at 25 ms is sent,
      // and the next goes out from 50 ms on.
      last_notification_ = now_();
      NotifyDropEvent("dragEnter", remembered_payload_, drop->position());
      return true;
    }
    case QEvent::DragMove: {
      if (remembered_payload_.empty()) return refuse();
      // Each move is accepted, even when its notification is skipped below, because the drag's
      // source needs the answer for the current position.
      acceptCopy();
      const auto now = now_();
      // Positions in between are dropped, not sent later.
      if (now - last_notification_ < kDragOverInterval) return true;
      last_notification_ = now;
      NotifyDropEvent("dragOver", remembered_payload_, drop->position());
      return true;
    }
    case QEvent::Drop: {
      std::string payload = ReadDragPayload(drop->mimeData());
      // The drop's own data comes first; the payload from the enter stands in when that cannot be
      // read. Clearing it afterwards keeps a later leave event from reporting a drag that has
      // already ended.
      if (payload.empty()) payload = std::move(remembered_payload_);
      remembered_payload_.clear();
      if (payload.empty()) return refuse();
      acceptCopy();
      NotifyDropEvent("drop", payload, drop->position());
      return true;
    }
    default:
      return false;
  }
}

void CrossWindowDragBridge::BringWindowForward() {
  if (!top_level_) return;
  // show() alone would leave a minimized window minimized.
  if (top_level_->isMinimized()) {
    top_level_->showNormal();
  } else {
    top_level_->show();
  }
  // A window manager may refuse to raise or activate a window of another process.
  top_level_->raise();
  top_level_->activateWindow();
  if (view_) view_->setFocus();
}

void CrossWindowDragBridge::NotifyDropEvent(const char* method, const std::string& payload, QPointF window_point) {
  if (!channel_) return;
  QPointF point = window_point;
  // A leave has no position, and mapping its 0, 0 would yield the view's negative offset. For the
  // other events, with the view at (0, 40) in the top-level, the window point (100, 90) becomes
  // (100, 50).
  if (std::string_view(method) != "dragLeave" && view_ && top_level_) {
    // Qt's positions are logical pixels already; only the view's offset remains.
    point = view_->mapFrom(top_level_.data(), window_point);
  }
  channel_->InvokeMethod(method, std::make_unique<EncodableValue>(EncodableMap{
                                     {EncodableValue("payload"), EncodableValue(payload)},
                                     {EncodableValue("x"), EncodableValue(point.x())},
                                     {EncodableValue("y"), EncodableValue(point.y())},
                                 }));
}

}  // namespace runner
