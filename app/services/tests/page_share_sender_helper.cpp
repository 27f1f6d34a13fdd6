// A sender for the receiver's namespace tests, run as its own process (in the peer
// namespace, by `ip netns exec`): the real share service, the LAN host and its mDNS
// announcement, the player plugin's WebRTC publisher fed by the page-share capture of a
// painted page, and camsim (started here, in this namespace) as the device of the shared
// page's cell, signed in and played by the plugin's device player. It reads commands, one
// a line, on standard input and reports on standard output:
//   share public TITLE            -> "shared SESSION"
//   share private PASSWORD TITLE  -> "shared SESSION INVITE"
//   share sound TITLE             -> "shared SESSION" (public, listening and talk allowed)
//   rotate SESSION                -> "invite CODE"
//   approve | refuse              -> "resolved STATUS" (the newest join notice)
//   approve-audio                 -> "audio resolved" (the newest audio request)
//   pause-frames | resume-frames  -> "frames paused" | "frames resumed"
//   hear HZ                       -> "heard LEVEL CAMERA PACKETS" (what the camera got as
//                                    talk over 2 s: the share of its sound at HZ and at
//                                    the camera's own tone in thousandths, and the "talk"
//                                    packets camsim logged)
//   local-talk SESSION            -> "local talk" (this machine's own talk takes the
//                                    camera over, as the live page's talk switch does)
//   advance SECONDS               -> "advanced" (the share service's clock)
//   stop                          -> "stopped" (every share ends)
//   quit                          -> "bye", then the process ends
// and by itself: "camera TONE_HZ" when camsim's camera plays, "host PORT SENDER" when
// the LAN host runs, "notice RECEIVER" for each join waiting for approval, "audio-notice
// REQUEST" for each audio request, "publisher started N", "publisher stopped" and
// "renegotiated N". A line that is not understood gets "error LINE". The share service's
// clock follows real time.
// Arguments: --address ADDRESS (the publisher's candidates), --log-folder FOLDER (the
// app log, encoded as the product writes it).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "page_share_guest_test_ends.h"
#include "page_share_sender_helper_camera.h"
#include "page_share_sender_helper_publisher.h"
#include "process_temp_folder.h"

namespace {

using services::guest_test::HelperCamera;
using services::guest_test::NativePublisherEnd;
using Sender = services::guest_test::SenderOf<NativePublisherEnd>;

// The shared page's one playing cell: camsim's camera.
page_share::PageShareDeviceTarget cameraCell() {
  page_share::PageShareDeviceTarget target;
  target.cellIndex = 0;
  target.deviceId = services::guest_test::kHelperCameraId;
  target.title = "Front door";
  return target;
}

// The share's sound and talk go to the publisher of the viewer, on the camera.
class CameraAudioPublisher final : public page_share::PageShareAudioPublisher {
 public:
  explicit CameraAudioPublisher(Sender& sender) : sender_(sender) {}
  QCoro::Task<bool> setTalkTarget(std::string, std::optional<page_share::PageShareDeviceTarget> target) override {
    const bool set = sender_.publisher != nullptr &&
                     sender_.publisher->talk(target.has_value(), target ? target->targetId() : std::string());
    co_return set;
  }
  QCoro::Task<bool> setListeningTarget(std::string, std::optional<page_share::PageShareDeviceTarget> target) override {
    const bool set = sender_.publisher != nullptr && sender_.publisher->listen(target.has_value());
    co_return set;
  }

 private:
  Sender& sender_;
};

void say(const std::string& line) { std::cout << line << std::endl; }

class Helper {
 public:
  Helper(std::shared_ptr<rtc::PeerFactory> factory, std::string address, HelperCamera& camera)
      : sender_(std::move(factory), std::move(address)), camera_(camera), audio_(sender_) {
    sinceTick_.start();
    sender_.makePublisher = [this](page_share::PageShareSignalSender send, std::string sessionId,
                                   std::string receiverId, std::string token) {
      NativePublisherEnd::Needs needs{
          sender_.factory, sender_.localAddress, &camera_, [this](const std::string& id) {
            (void)testsupport::awaitTaskVoid(sender_.world.service->handleNativeTalkPreempted(id));
          }};
      return std::make_unique<NativePublisherEnd>(std::move(needs), std::move(send), std::move(sessionId),
                                                  std::move(receiverId), std::move(token));
    };
    // The live page's bridge: its cell is the camera, its sound switch the camera's.
    page_share::PageShareDeviceAudioBridge bridge;
    bridge.resolveTargets = [](const page_share::PageShareSource&) {
      return page_share::PageShareResult<std::vector<page_share::PageShareDeviceTarget>>::success({cameraCell()});
    };
    bridge.listening = [this](std::string, page_share::PageShareDeviceTarget, bool on) -> QCoro::Task<bool> {
      co_return camera_.switchSound(on);
    };
    bridge.talk = [](std::string, page_share::PageShareDeviceTarget, bool) -> QCoro::Task<bool> { co_return true; };
    sender_.world.service->registerDeviceAudioBridge(bridge);
    sender_.world.service->setAudioPublisher(&audio_);
  }
  // The share service outlives the audio publisher it was given.
  ~Helper() { sender_.world.service->setAudioPublisher(nullptr); }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // Follows real time, hands the publisher's candidates on and reports what happened.
  void tick() {
    sender_.world.clock.advance(std::chrono::milliseconds(sinceTick_.restart()));
    if (sender_.publisher) sender_.publisher->trickle();
    if (sender_.renegotiations != reportedRenegotiations_) {
      reportedRenegotiations_ = sender_.renegotiations;
      say("renegotiated " + std::to_string(reportedRenegotiations_));
    }
    if (sender_.publisherStarts != reportedStarts_) {
      reportedStarts_ = sender_.publisherStarts;
      say("publisher started " + std::to_string(reportedStarts_));
    }
    const bool publishing = sender_.publisher != nullptr;
    if (publishing != publishing_) {
      publishing_ = publishing;
      if (!publishing) say("publisher stopped");
    }
    auto& notices = sender_.world.notices;
    for (; reportedNotices_ < notices.size(); ++reportedNotices_) {
      const auto& notice = notices[reportedNotices_];
      say(notice.audioRequestId ? "audio-notice " + *notice.audioRequestId : "notice " + notice.receiverId);
    }
  }

  // False for "quit".
  bool handle(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "share") {
      std::string kind, password, title;
      words >> kind;
      if (kind == "private") words >> password;
      std::getline(words >> std::ws, title);
      if (title.empty() || (kind != "public" && kind != "private" && kind != "sound") ||
          (kind == "private" && password.empty())) {
        return fail(line);
      }
      auto options = kind == "private" ? page_share_test::shareOptions(title, false, password)
                                       : page_share_test::shareOptions(title, true);
      options.permissions.listenDeviceAudio = kind == "sound";
      options.permissions.requestTalkToDevice = kind == "sound";
      const bool firstShare = !sender_.host;
      // Each share has a page of its own.
      const auto shared = sender_.share(std::move(options), shares_++);
      if (shared.sessionId.empty() || !sender_.host || !sender_.host->isRunning()) return fail(line);
      if (firstShare) say("host " + std::to_string(*sender_.host->port()) + " " + sender_.endpoint.senderInstanceId);
      const auto code = sender_.world.service->getInviteCode(shared.sessionId);
      say("shared " + shared.sessionId + (kind == "private" && code ? " " + *code : ""));
    } else if (command == "rotate") {
      std::string sessionId;
      words >> sessionId;
      const auto code = testsupport::awaitTask(sender_.world.service->rotateInviteCode(sessionId));
      if (!code || !*code) return fail(line);
      say("invite " + **code);
    } else if (command == "approve" || command == "refuse") {
      const auto& notices = sender_.world.notices;
      const auto newest =
          std::find_if(notices.rbegin(), notices.rend(), [](const auto& n) { return !n.audioRequestId; });
      if (newest == notices.rend()) return fail(line);
      const auto result = testsupport::awaitTask(
          sender_.world.service->resolvePendingReceiver(command == "approve", newest->receiverId, newest->sessionId));
      say("resolved " + (result ? std::string(page_share::pageShareEnumName(result->status)) : std::string("none")));
    } else if (command == "approve-audio") {
      const auto& notices = sender_.world.notices;
      const auto newest =
          std::find_if(notices.rbegin(), notices.rend(), [](const auto& n) { return n.audioRequestId; });
      if (newest == notices.rend()) return fail(line);
      (void)testsupport::awaitTask(
          sender_.world.service->resolvePendingAudioRequest(true, *newest->audioRequestId, newest->sessionId));
      say("audio resolved");
    } else if (command == "hear") {
      double hz = 0;
      if (!(words >> hz) || hz <= 0) return fail(line);
      (void)camera_.heardSinceLastAsked(hz);
      QTest::qWait(2000);
      const HelperCamera::Heard heard = camera_.heardSinceLastAsked(hz);
      say("heard " + std::to_string(int(1000 * heard.level)) + " " + std::to_string(int(1000 * heard.camera)) + " " +
          std::to_string(heard.packets));
    } else if (command == "local-talk") {
      std::string sessionId;
      words >> sessionId;
      if (sessionId.empty() || !sender_.publisher) return fail(line);
      (void)camera_.talkLocally();
      say("local talk");
    } else if (command == "pause-frames" || command == "resume-frames") {
      if (!sender_.publisher) return fail(line);
      const bool pause = command == "pause-frames";
      sender_.publisher->pauseFrames(pause);
      say(pause ? "frames paused" : "frames resumed");
    } else if (command == "advance") {
      int seconds = 0;
      if (!(words >> seconds) || seconds <= 0) return fail(line);
      sender_.world.clock.advance(std::chrono::seconds(seconds));
      say("advanced");
    } else if (command == "stop") {
      (void)testsupport::awaitTaskVoid(sender_.world.service->stopAll(page_share::PageShareStopReason::manual));
      say("stopped");
    } else if (command == "quit") {
      say("bye");
      return false;
    } else {
      return fail(line);
    }
    return true;
  }

 private:
  static bool fail(const std::string& line) {
    say("error " + line);
    return true;
  }

  Sender sender_;
  HelperCamera& camera_;
  CameraAudioPublisher audio_;
  QElapsedTimer sinceTick_;
  int reportedStarts_ = 0;
  int reportedRenegotiations_ = 0;
  bool publishing_ = false;
  size_t reportedNotices_ = 0;
  int64_t shares_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  testsupport::useProcessTempFolder();
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const auto argument = [&](const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
  };
  const QString address = argument("--address");
  const QString logFolder = argument("--log-folder");
  if (address.isEmpty()) {
    std::cerr << "usage: page_share_sender_helper --address ADDRESS [--log-folder FOLDER]\n";
    return 2;
  }
  if (!logFolder.isEmpty()) KQLog::init({.folder = logFolder.toStdString(), .prefix = "KQLog-"});
  auto factory = rtc::makePeerFactory();
  if (!factory) {
    std::cerr << "no WebRTC layer\n";
    return 1;
  }
  QTemporaryDir work;
  std::string error;
  const auto camera = HelperCamera::start(work.path().toStdString(), &error);
  if (!camera) {
    std::cerr << "camsim's camera did not start: " << error << "\n";
    return 1;
  }
  say("camera " + std::to_string(services::guest_test::kHelperCameraToneHz));
  int status = 0;
  {
    Helper helper(factory, address.toStdString(), *camera);
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { helper.tick(); });
    ticks.start(10);
    // Commands come from a reading thread, one at a time, into the event loop; the end of
    // the input is a "quit".
    std::thread reader([&app, &helper] {
      std::string line;
      bool more = true;
      while (more && std::getline(std::cin, line)) {
        QMetaObject::invokeMethod(
            &app, [&helper, line, &more] { more = helper.handle(line); }, Qt::BlockingQueuedConnection);
      }
      QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    say("ready");
    status = app.exec();
    reader.join();
  }
  KQLog::shutdown();
  return status;
}
