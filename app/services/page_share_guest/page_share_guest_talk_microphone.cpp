/*
 * Switches the guest's talk microphone on and off over the session's current peer. The first
 * enable() captures, adds a sender and then waits in turn for the offer, the local description and
 * the remote answer; a later one puts a new track into the kept sender and signals nothing.
 * Library callbacks finish shared replies through the UI thread, where the coroutine picks them
 * up. While it waits, disable() may run or the peer may change, so enable() looks at the shared
 * members again before it reports success.
 */
#include "services/page_share_guest/page_share_guest_talk_microphone.h"

#include <QPointer>

#include <utility>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "services/page_share_guest/page_share_guest_media_signal.h"

namespace services {

using page_share::OrderedJson;
using page_share::PageShareCheck;

// The captured microphone: the capture runs until it is disposed.
struct PageShareGuestTalkMicrophone::Capture {
  std::shared_ptr<rtc::AudioSource> source;
  std::shared_ptr<rtc::MediaTrack> track;
  std::unique_ptr<rtc::MicrophoneCapture> capture;
  // Ends only the recording; source and track live until their last holder lets go. A second call,
  // or one with no capture started, does nothing, which the failure paths of enable() rely on.
  void dispose() { capture.reset(); }
};

PageShareGuestTalkMicrophone::PageShareGuestTalkMicrophone(QObject* context, std::shared_ptr<rtc::PeerFactory> factory,
                                                           std::shared_ptr<rtc::AudioDevices> devices, Session session)
    : context_(context), factory_(std::move(factory)), devices_(std::move(devices)), session_(std::move(session)) {}

PageShareGuestTalkMicrophone::~PageShareGuestTalkMicrophone() {
  // Null once disable() has run, so this matters only when the object dies with the talk still on.
  if (capture_) capture_->dispose();
}

void PageShareGuestTalkMicrophone::renegotiationAnswered() {
  // With no offer waiting, answer_ is null and a late answer is ignored. The member is not cleared
  // here: the resumed enable() does that.
  if (answer_) answer_->finish(PageShareCheck::success());
}

QCoro::Task<bool> PageShareGuestTalkMicrophone::enable() {
  // Taken before the first suspension and checked after each co_await, before any member is
  // touched, because the owner can go away during a wait.
  auto self = core::guard(context_);
  const std::shared_ptr<rtc::PeerConnection> connection = session_.readyPeer();
  if (!connection) co_return false;
  // Already holding a track: no second capture or offer is made.
  if (track_) {
    track_->setEnabled(true);
    co_return true;
  }
  // Held only locally until a sender has accepted the track, so a failure before that leaves
  // capture_ and track_ as they were.
  auto stream = std::make_shared<Capture>();
  std::string captureError;
  stream->source = factory_->createAudioSource("page-share-talk");
  if (stream->source) {
    // The serial is raised first, so the ids run page-share-talk-1, page-share-talk-2 and so on,
    // and no two tracks of this object share one.
    stream->track = factory_->createAudioTrack(stream->source, "page-share-talk-" + std::to_string(++trackSerial_));
  }
  if (stream->track && devices_) {
    rtc::MicrophoneConstraints constraints;  // echo cancellation, noise suppression, gain control
    stream->capture = devices_->startMicrophone(constraints, stream->source, &captureError);
  }
  // The peer is compared with the one read at the start, so that the track is not added to a
  // connection the session has since dropped.
  if (!stream->track || !stream->capture || connection != session_.currentPeer()) {
    KQLog::warn("游客分页分享开启对讲麦克风失败 session=" + session_.sessionText() + ": " +
                    (captureError.empty() ? std::string("no microphone track") : captureError),
                kPageShareGuestMediaLogTag);
    stream->dispose();
    co_return false;
  }
  const std::shared_ptr<rtc::MediaTrack> taken = stream->track;
  std::string failure;
  // A sender kept from an earlier talk already has its place in the session description, so
  // swapping its track needs no new offer.
  if (sender_) {
    if (sender_->replaceTrack(taken)) {
      // Stored only after the swap succeeded; on refusal track_ differs from `taken`, and the
      // cleanup below drops this capture but keeps the sender.
      capture_ = stream;
      track_ = taken;
      KQLog::info("游客分页分享复用对讲音频发送器 session=" + session_.sessionText());
      co_return true;
    }
    failure = "page share talk track could not replace the sender's";
  } else {
    std::shared_ptr<rtc::RtpSender> sender = connection->addTrack(taken, {"page-share-talk"});
    if (!sender) {
      failure = "page share talk track could not be added";
    } else {
      // Stored before the first wait, so that a disable() arriving during the negotiation finds
      // the track, the capture and the sender to release.
      capture_ = stream;
      track_ = taken;
      sender_ = sender;
      QPointer<QObject> context = context_;
      // The callbacks share ownership of the reply and hold the context weakly, so they stay valid
      // even if they fire after this coroutine has ended.
      auto offered = std::make_shared<PageShareGuestReply<std::string>>();
      connection->createOffer(
          {},
          [context, offered](const std::string& sdp, const std::string&) {
            pageShareGuestOnUiThread(context.data(), [offered, sdp] { offered->finish(sdp); });
          },
          [context, offered](const std::string&) {
            // A failed offer is passed on as an empty text, which the check after the wait rejects
            // together with an offer lacking an audio section.
            pageShareGuestOnUiThread(context.data(), [offered] { offered->finish(""); });
          });
      PageShareGuestReply<std::string>::Awaiter offerAwaiter{offered.get()};
      const std::string offer = co_await offerAwaiter;
      CORE_GUARD_OR_RETURN(self, false);
      if (offer.empty() || offer.find("m=audio") == std::string::npos) {
        failure = "page share talk offer is invalid";
      } else {
        // Here an empty text means success and any other is the error, the reverse of the offer
        // reply above.
        auto localSet = std::make_shared<PageShareGuestReply<std::string>>();
        connection->setLocalDescription(
            offer, "offer",
            [context, localSet] { pageShareGuestOnUiThread(context.data(), [localSet] { localSet->finish(""); }); },
            [context, localSet](const std::string& error) {
              const std::string text = pageShareGuestLibraryMessage(error, "set talk offer");
              pageShareGuestOnUiThread(context.data(), [localSet, text] { localSet->finish(text); });
            });
        PageShareGuestReply<std::string>::Awaiter localAwaiter{localSet.get()};
        const std::string localError = co_await localAwaiter;
        CORE_GUARD_OR_RETURN(self, false);
        if (!localError.empty()) {
          failure = localError;
        } else {
          auto answer = std::make_shared<PageShareGuestReply<PageShareCheck>>();
          // Published before the offer is sent, so that renegotiationAnswered() finds a reply to
          // finish however soon the answer comes.
          answer_ = answer;
          OrderedJson fields = OrderedJson::object();
          fields["sdp"] = offer;
          session_.send(kPageShareGuestRenegotiationOfferType, std::move(fields));
          KQLog::info("游客分页分享对讲音频协商已发送 session=" + session_.sessionText() +
                      " length=" + std::to_string(pageShareTextLength(offer)));
          // The timer holds the reply weakly: it must not keep alive a negotiation that is already
          // over.
          std::weak_ptr<PageShareGuestReply<PageShareCheck>> weakAnswer = answer;
          core::TimerHandle timeout =
              core::Clock::instance().singleShot(kPageShareGuestTalkAnswerTimeout, context_, [weakAnswer] {
                if (const auto pending = weakAnswer.lock()) {
                  pending->finish(pageShareGuestStateError("page share talk negotiation timed out"));
                }
              });
          PageShareGuestReply<PageShareCheck>::Awaiter answerAwaiter{answer.get()};
          const PageShareCheck answered = co_await answerAwaiter;
          timeout.cancel();
          CORE_GUARD_OR_RETURN(self, false);
          // disable() may have cleared the member during the wait, and a newer enable() may have
          // stored its own reply; only this call's reply is cleared.
          if (answer_ == answer) answer_.reset();
          if (!answered.ok()) failure = pageShareGuestErrorText(answered);
        }
      }
    }
  }
  // No failure is not yet success: a disable() during the offer or local description wait leaves
  // track_ null, and the session may have moved to another peer.
  if (failure.empty()) co_return connection == session_.currentPeer() && track_ != nullptr;
  KQLog::warn("游客分页分享开启对讲麦克风失败 session=" + session_.sessionText() + ": " + failure,
              kPageShareGuestMediaLogTag);
  // If the track is still the current one, the new sender never finished negotiating and is
  // removed with it. Otherwise the track was never stored or disable() has already let it go, and
  // only this call's own capture is left to stop.
  if (taken == track_) {
    disable(true);
  } else {
    taken->setEnabled(false);
    stream->dispose();
  }
  co_return false;
}

void PageShareGuestTalkMicrophone::disable(bool removeUnnegotiatedSender) {
  // The members are emptied before anything is called, so code that runs during the release sees
  // the microphone as off. sender_ is only copied, since the usual path keeps it.
  const std::shared_ptr<Capture> stream = std::exchange(capture_, nullptr);
  const std::shared_ptr<rtc::MediaTrack> track = std::exchange(track_, nullptr);
  const std::shared_ptr<rtc::RtpSender> sender = sender_;
  const auto pending = std::exchange(answer_, nullptr);
  if (track) track->setEnabled(false);
  const std::shared_ptr<rtc::PeerConnection> connection = session_.currentPeer();
  if (removeUnnegotiatedSender && sender && connection) {
    if (!connection->removeTrack(sender)) {
      KQLog::warn("游客分页分享移除对讲音轨失败 session=" + session_.sessionText() + ": refused",
                  kPageShareGuestMediaLogTag);
    }
    // Forgotten even when the removal was refused, so the next enable() adds a fresh track and
    // negotiates again.
    sender_.reset();
  } else if (sender) {
    // An empty sender stays on the connection, ready for the next enable() to fill without an
    // offer.
    if (!sender->replaceTrack(nullptr)) {
      KQLog::warn("游客分页分享移除对讲音轨失败 session=" + session_.sessionText() + ": refused",
                  kPageShareGuestMediaLogTag);
    }
  }
  if (stream) stream->dispose();
  // Last: the waiting switch-on resumes here and finds the microphone released.
  if (pending) pending->finish(pageShareGuestStateError("page share talk negotiation cancelled"));
}

}  // namespace services
