// A sender for the receiver's namespace tests, run as its own process (in the peer
// namespace, by `ip netns exec`): the real share service, the LAN host and its mDNS
// announcement, and a publisher end of the WebRTC layer sending a moving picture and a
// tone. It reads commands, one a line, on standard input and reports on standard output:
//   share public TITLE            -> "shared SESSION"
//   share private PASSWORD TITLE  -> "shared SESSION INVITE"
//   share sound TITLE             -> "shared SESSION" (public, listening and talk allowed)
//   rotate SESSION                -> "invite CODE"
//   approve | refuse              -> "resolved STATUS" (the newest join notice)
//   approve-audio                 -> "audio resolved" (the newest audio request)
//   pause-frames | resume-frames  -> "frames paused" | "frames resumed"
//   hear HZ                       -> "heard LEVEL OTHER" (the viewer's sound over 2 s: the
//                                    level at HZ and at 0.7 × HZ, in thousandths)
//   local-talk SESSION            -> "local talk" (a talk of this machine takes the
//                                    device over, as the native publisher reports it)
//   advance SECONDS               -> "advanced" (the share service's clock)
//   stop                          -> "stopped" (every share ends)
//   quit                          -> "bye", then the process ends
// and by itself: "host PORT SENDER" when the LAN host runs, "notice RECEIVER" for each
// join waiting for approval, "audio-notice REQUEST" for each audio request, "publisher
// started N", "publisher stopped" and "renegotiated N". A line that
// is not understood gets "error LINE". The share service's clock follows real time.
// Arguments: --address ADDRESS (the publisher's candidates), --log-folder FOLDER (the
// app log, encoded as the product writes it).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "page_share_guest_test_ends.h"
#include "process_temp_folder.h"

namespace {

using services::guest_test::Sender;

void say(const std::string& line) { std::cout << line << std::endl; }

class Helper {
 public:
  Helper(std::shared_ptr<rtc::PeerFactory> factory, std::string address)
      : sender_(std::move(factory), std::move(address)) {
    sinceTick_.start();
  }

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
      if (!(words >> hz) || hz <= 0 || !sender_.publisher) return fail(line);
      const auto& heard = sender_.publisher->endpoint;
      if (!QTest::qWaitFor([&] { return heard->remote("audio") != nullptr; }, 10000)) return fail(line);
      const auto voice = heard->remote("audio");
      auto recorder = std::make_shared<services::guest_test::SoundRecorder>();
      voice->addAudioSink(recorder);
      QTest::qWait(2000);
      const std::vector<int16_t> sound = recorder->take();
      const auto thousandths = [&](double at) {
        return std::to_string(int(1000 * services::guest_test::toneLevelOf(sound, at)));
      };
      say("heard " + thousandths(hz) + " " + thousandths(0.7 * hz));
    } else if (command == "local-talk") {
      std::string sessionId;
      words >> sessionId;
      if (sessionId.empty() || !sender_.publisher) return fail(line);
      // What the native publisher does when the device's talk goes to this machine: it
      // tells the viewer, and the share service lets the viewer's talk go.
      sender_.publisher->send("talkPreempted", {{"targetId", services::guest_test::cameraCell().targetId()}});
      (void)testsupport::awaitTaskVoid(sender_.world.service->handleNativeTalkPreempted(sessionId));
      say("local talk");
    } else if (command == "pause-frames" || command == "resume-frames") {
      if (!sender_.publisher) return fail(line);
      const bool pause = command == "pause-frames";
      sender_.publisher->camera->pause(pause);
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
  int status = 0;
  {
    Helper helper(factory, address.toStdString());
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
