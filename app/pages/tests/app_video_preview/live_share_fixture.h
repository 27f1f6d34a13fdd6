// The sender's real share service over the real player's page scenes, for the live
// page's camsim tests: the page is given it (its bridge lands there), a share of a main
// window page with both sound rights, a receiver that joins it with the invite, and
// that receiver's sound requests approved or stopped. The publisher's side of the sound
// is a recorder that answers yes, or, given one, the media host (a viewer of the test's).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "await_task.h"
#include "page_share/page_scene_lease_service.h"
#include "page_share/page_share_audio_desk.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_session_service.h"
#include "pages/app_video_preview/live_page_share_sessions.h"
#include "player_binding/app_player_desktop.h"

namespace pages::live_logic_test {

struct YesAudioPublisher final : page_share::PageShareAudioPublisher {
  QCoro::Task<bool> setTalkTarget(std::string, std::optional<PageShareDeviceTarget> target) override {
    calls.push_back("talk:" + (target ? target->targetId() : std::string("none")));
    co_return true;
  }
  QCoro::Task<bool> setListeningTarget(std::string, std::optional<PageShareDeviceTarget> target) override {
    calls.push_back("listen:" + (target ? target->targetId() : std::string("none")));
    co_return true;
  }
  std::vector<std::string> calls;
};

struct LiveShareWorld {
  using Kind = page_share::PageShareAudioControlKind;

  // With `host` the share's sound goes through the media host (as in the product: the
  // service's start-up makes it the audio publisher), else to the recorder.
  explicit LiveShareWorld(page_share::PageShareMediaHostService* host = nullptr) {
    page_share::PageShareSessionEnvironment environment;
    environment.sharingEnabled = [] { return true; };
    service = std::make_unique<page_share::PageShareSessionService>(*leases, environment);
    if (host != nullptr) {
      service->setMediaHost(host);
      EXPECT_TRUE(testsupport::awaitTaskVoid(service->initialize()));
    } else {
      service->setAudioPublisher(&publisher);
    }
  }
  ~LiveShareWorld() {
    (void)testsupport::awaitTaskVoid(service->stopAll(page_share::PageShareStopReason::applicationExit));
  }
  // What the live page is given as its page-share sessions.
  std::shared_ptr<PageShareSessionService> forThePage() { return std::make_shared<LivePageShareSessions>(*service); }

  // A private share of the main window's page with the given sound rights (and password),
  // joined by the receiver; its id, empty when a step failed.
  std::string shareAndJoin(int64_t layout, int64_t page, bool listen = true, bool talk = true,
                           std::optional<std::string> password = std::nullopt) {
    PageShareCreateOptions options;
    options.title = "Live page share";
    options.permissions.listenDeviceAudio = listen;
    options.permissions.requestTalkToDevice = talk;
    options.requiresPassword = password.has_value();
    options.password = password;
    const auto created =
        testsupport::awaitTask(service->createMainWindowShare(options, layout, page), std::chrono::seconds(30));
    if (!created || !created->ok()) {
      ADD_FAILURE() << "share: " << (created ? created->errorMessage : "no answer");
      return {};
    }
    const std::string id = created->value->sessionId;
    page_share::PageShareJoinRequest request;
    request.receiver = receiver;
    request.inviteCode = service->getInviteCode(id);
    request.password = password;
    const auto joined = testsupport::awaitTask(service->requestJoin(request), std::chrono::seconds(30));
    if (!joined || joined->status != page_share::PageShareJoinStatus::accepted) {
      ADD_FAILURE() << "join refused";
      return {};
    }
    lastTargets = joined->deviceTargets;
    accessToken = joined->accessToken.value_or("");
    inviteCode = request.inviteCode.value_or("");
    return id;
  }
  // The receiver asks for a cell's sound and the sender approves; the result's approval.
  bool approve(Kind kind, const std::string& sessionId, const PageShareDeviceTarget& target) {
    const std::string requestId = "request-" + std::to_string(++requests);
    const auto asked = testsupport::awaitTask(
        service->requestAudioControl(kind, receiver.receiverId, requestId, sessionId, target.targetId()));
    if (!asked || !*asked) return false;
    const auto decided = testsupport::awaitTask(service->resolvePendingAudioRequest(true, requestId, sessionId));
    return decided && *decided && (*decided)->approved;
  }
  bool stop(Kind kind, const std::string& sessionId) {
    return testsupport::awaitTask(service->stopAudioControl(kind, receiver.receiverId, sessionId)).value_or(false);
  }

  std::shared_ptr<page_share::PageSceneLeaseService> leases =
      page_share::PageSceneLeaseService::create(player_binding::AppPlayerDesktop::instance());
  YesAudioPublisher publisher;
  std::unique_ptr<page_share::PageShareSessionService> service;
  page_share::PageShareReceiverIdentity receiver{"receiver-000000000000-1", "client-00000000000000-1", "Viewer"};
  std::vector<PageShareDeviceTarget> lastTargets;
  std::string accessToken;  // the receiver's, from its last join
  std::string inviteCode;
  int requests = 0;
};

}  // namespace pages::live_logic_test
