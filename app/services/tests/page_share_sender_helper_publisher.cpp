/*
 * Paints a moving page on a thread of its own and feeds it to a WebRTC publisher, whose events
 * become signalling messages for one viewer. PaintedPageFrames is the publisher's frame source:
 * the publisher is handed it at construction, and frames flow only while a capture exists.
 * NativePublisherEnd passes calls on to the publisher and gets events back through a relay that
 * moves them to the application's event loop, where handle() builds the message and send_ takes
 * it. One mutex guards the capture and its pixels between the painting thread and the calls that
 * start or stop it.
 */
#include "page_share_sender_helper_publisher.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>

namespace services::guest_test {

namespace {

constexpr uint32_t kCanvasTicksPerSecond = 30;
constexpr int32_t kShareWidth = 320, kShareHeight = 240, kShareFps = 15, kShareBitrate = 800000;

}  // namespace

// The thread starts inside the initialiser list. scene_ is declared last, so the mutex, the
// capture and the flags it uses are constructed before its first tick.
PaintedPageFrames::PaintedPageFrames()
    : scene_([this] {
        const auto period = std::chrono::nanoseconds(1000000000 / kCanvasTicksPerSecond);
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t frame = 1; !stop_; ++frame) {
          if (!paused_) tick(frame);
          // Each deadline is counted from the start, not from the last wake, so painting time does
          // not add up to drift. With a period of 33,333,333 ns, frame 30 is due 999,999,990 ns
          // after the start.
          std::this_thread::sleep_until(start + period * frame);
        }
      }) {}

PaintedPageFrames::~PaintedPageFrames() {
  stop_ = true;
  // Joined before the mutex is taken: tick() locks the same mutex, and joining while holding it
  // could wait forever.
  scene_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  player::EndPageShareCapture(std::move(capture_));
}

bool PaintedPageFrames::StartPageShareFrameSource(int64_t, const std::string& session, int32_t width, int32_t height,
                                                  int32_t fps, app_player_desktop::I420FrameCallback on_frame) {
  if (width <= 0 || height <= 0 || fps <= 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // A capture still running is ended first, so a restart replaces it, and the size and pixels
  // below change only once it has been handed over.
  player::EndPageShareCapture(std::move(capture_));
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  // Four bytes a pixel, so 320 by 240 takes 307,200 bytes. size_t{width_} makes the product run in
  // size_t.
  pixels_.assign(size_t{width_} * height_ * 4, 0);
  capture_ = std::make_unique<player::PageShareCapture>(player::PageShareCaptureSettings{
      session, width_, height_, static_cast<uint32_t>(fps), 0, nullptr, std::move(on_frame)});
  return true;
}

bool PaintedPageFrames::StopPageShareCapture(int64_t, const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Read before capture_ is moved away below, since the return value tells whether there was a
  // capture to stop.
  const bool had = capture_ != nullptr;
  player::EndPageShareCapture(std::move(capture_));
  return had;
}

// The page: a dark grid of four cells, a bright bar moving across it.
void PaintedPageFrames::tick(uint32_t frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t now = player::SteadyNowNs();
  // Asked before painting, so a tick on which no frame is due costs no drawing.
  if (capture_ == nullptr || !capture_->IsFrameDue(now)) return;
  // The modulus keeps the 16-pixel bar inside the picture. At a width of 320 it wraps at 304:
  // frame 75 puts it at 300, frame 76 back at 0.
  const uint32_t bar = (frame * 4) % (width_ - 16);
  for (uint32_t y = 0; y < height_; ++y) {
    for (uint32_t x = 0; x < width_; ++x) {
      uint8_t* px = &pixels_[(size_t{y} * width_ + x) * 4];
      const bool line = x == width_ / 2 || y == height_ / 2;
      // The bar is tested first and so covers the grid lines it crosses.
      const uint8_t v = x >= bar && x < bar + 16 ? 235 : line ? 90 : 24;
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  }
  // The rows are packed, hence a stride of width * 4; the clock's nanoseconds are divided down to
  // microseconds.
  capture_->SubmitFrame(pixels_.data(), width_, height_, width_ * 4, now / 1000);
}

// Hands the publisher's events, which come on its own threads, to the event loop, and
// drops them once the publisher end has gone.
struct NativePublisherEnd::Relay {
  NativePublisherEnd* owner;
};

NativePublisherEnd::NativePublisherEnd(Needs needs, page_share::PageShareSignalSender send, std::string sessionId,
                                       std::string receiverId, std::string accessToken)
    : needs_(std::move(needs)),
      sessionId_(std::move(sessionId)),
      receiverId_(std::move(receiverId)),
      accessToken_(std::move(accessToken)),
      relay_(std::make_shared<Relay>(Relay{this})),
      frames_(std::make_shared<PaintedPageFrames>()),
      send_(std::move(send)) {
  // The callback holds the relay weakly, so an event that is still queued does not keep this
  // object's relay alive.
  std::weak_ptr<Relay> relay = relay_;
  const auto onEvent = [relay](const player::PageShareNativeWebRtcEvent& event) {
    // The event is copied into the queued call, because the reference ends with the callback. The
    // relay is locked when the call runs, not when it is queued, so events left over from a
    // destroyed end are dropped.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [relay, event] {
          if (const auto alive = relay.lock()) alive->owner->handle(event);
        },
        Qt::QueuedConnection);
  };
  rtc::PeerConfig network;
  network.localAddresses = {needs_.localAddress};
  publisher_ = std::make_shared<app_player_desktop::PageShareNativeWebRtcPublisher>(
      needs_.factory, player::PublisherSettings{sessionId_, 1, kShareWidth, kShareHeight, kShareFps, kShareBitrate},
      onEvent, frames_, network);
}

NativePublisherEnd::~NativePublisherEnd() {
  // Dropped before Stop(), so that events raised while stopping find no owner.
  relay_.reset();
  publisher_->Stop();
}

bool NativePublisherEnd::offer() { return publisher_->Start(); }
bool NativePublisherEnd::answer(const std::string& sdp) { return publisher_->SetRemoteAnswer(sdp); }
bool NativePublisherEnd::candidate(const std::string& mid, int64_t index, const std::string& candidate) {
  return publisher_->AddRemoteCandidate(candidate, mid, static_cast<int32_t>(index));
}
bool NativePublisherEnd::renegotiate(const std::string& sdp) { return publisher_->SetRemoteOffer(sdp); }

bool NativePublisherEnd::listen(bool on) {
  // Without a camera, asking to listen clears the target just as switching off does.
  if (!on || needs_.camera == nullptr) return publisher_->SetListeningTarget(nullptr, -1, -1);
  return publisher_->SetListeningTarget(needs_.camera->device(), needs_.camera->handle(), 0);
}

bool NativePublisherEnd::talk(bool on, const std::string& targetId) {
  // Kept for the talkPreempted message, which has to name the cell that lost its talk.
  talkTargetId_ = on ? targetId : std::string();
  if (!on || needs_.camera == nullptr) return publisher_->SetTalkTarget(nullptr, -1, -1);
  return publisher_->SetTalkTarget(needs_.camera->device(), needs_.camera->handle(), 0);
}

// The viewer's messages of the publisher's events, as the app's media publisher sends them.
void NativePublisherEnd::handle(const player::PageShareNativeWebRtcEvent& event) {
  // The fields common to the messages; toViewer adds the receiver and its token, which
  // talkPreempted goes without.
  page_share::Json message = {{"v", 1}, {"sessionId", sessionId_}};
  const auto toViewer = [&](const char* type) {
    message["type"] = type;
    message["receiverId"] = receiverId_;
    message["accessToken"] = accessToken_;
  };
  // An offer, answer or candidate with empty content falls through to the last branch and is not
  // sent.
  if ((event.type == "offer" || event.type == "renegotiationAnswer") && !event.sdp.empty()) {
    toViewer(event.type == "offer" ? "webrtcOffer" : "webrtcRenegotiationAnswer");
    message["sdp"] = event.sdp;
  } else if (event.type == "candidate" && !event.candidate.empty()) {
    toViewer("webrtcCandidate");
    message["candidate"] = event.candidate;
    message["sdpMid"] = event.sdpMid.empty() ? "0" : event.sdpMid;
    message["sdpMLineIndex"] = event.sdpMLineIndex;
  } else if (event.type == "talkPreempted") {
    // The device's talk went to this machine: the native side has already let go.
    if (needs_.talkPreempted) needs_.talkPreempted(sessionId_);
    message["type"] = "talkPreempted";
    // The exchange empties the stored id as it is sent, so one talk's target is not named twice.
    message["targetId"] = std::exchange(talkTargetId_, std::string());
  } else {
    return;
  }
  send_(message);
}

}  // namespace services::guest_test
