// A share service over real page-scene leases on a fake native player, on a fake
// clock, with its approval notices collected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "await_task.h"
#include "core/fake_clock.h"
#include "page_share/page_share_session_service.h"
#include "page_share_player_fixture.h"

namespace page_share_test {

using namespace page_share;

// The password flag follows from whether a password is given, so the helper can't build options
// that demand a password without carrying one. Tests that need that mismatch set requiresPassword
// themselves afterwards.
inline PageShareCreateOptions shareOptions(std::string title, bool isPublic = false,
                                           std::optional<std::string> password = std::nullopt,
                                           bool persistent = false) {
  PageShareCreateOptions options;
  options.title = std::move(title);
  options.isPublic = isPublic;
  options.requiresPassword = password.has_value();
  options.password = std::move(password);
  options.allowPersistentAuthorization = persistent;
  return options;
}

// Ids of 20 and more token characters, one receiver per number.
inline PageShareReceiverIdentity receiver(int n, const std::string& client = "") {
  PageShareReceiverIdentity identity;
  identity.receiverId = "receiver-000000000000-" + std::to_string(n);
  // Passing a client id lets receivers with different numbers present the same client instance.
  identity.clientInstanceId = client.empty() ? "client-00000000000000-" + std::to_string(n) : client;
  identity.displayName = "Viewer " + std::to_string(n);
  return identity;
}

// Member order matters here: leases are built from the native player, so it is declared first, and
// the service is built in the constructor body once every other member exists. The service's
// callbacks capture this, so a world has to stay where it was constructed.
struct SessionWorld {
  SessionWorld() {
    PageShareSessionEnvironment environment;
    // Both callbacks read the members at call time, so a test can change the setting or the user
    // midway without rebuilding the service.
    environment.sharingEnabled = [this] { return sharingEnabled; };
    environment.currentUser = [this] { return user; };
    service = std::make_unique<PageShareSessionService>(*leases, environment);
    service->setWindowSceneSources([this](int64_t id) -> std::optional<PageShareWindowSceneSource> {
      for (const auto& window : windows) {
        if (window.windowId == id) return window;
      }
      return std::nullopt;
    });
    subscription = service->pendingApprovalNotices().listen(
        [this](const PageSharePendingApprovalNotice& notice) { notices.push_back(notice); });
  }
  // Stopping in the destructor body ends the shares while the leases, player and clock are still
  // alive.
  ~SessionWorld() { (void)testsupport::awaitTaskVoid(service->stopAll(PageShareStopReason::applicationExit)); }

  PageShareResult<PageShareSession> create(PageShareCreateOptions options, int64_t layout = 4, int64_t page = 0) {
    // An empty optional means the task gave no result. It becomes an ordinary failure, so callers
    // can read errorMessage without checking twice.
    auto result = testsupport::awaitTask(service->createMainWindowShare(std::move(options), layout, page));
    return result ? *result : PageShareResult<PageShareSession>::failure(PageShareError::state("no answer"));
  }
  PageShareSession active(PageShareCreateOptions options, int64_t layout = 4, int64_t page = 0) {
    auto result = create(std::move(options), layout, page);
    EXPECT_TRUE(result.ok()) << result.errorMessage;
    // EXPECT_TRUE doesn't end the test, so a failed creation yields a default session instead of
    // dereferencing a missing value.
    return result.ok() ? *result.value : PageShareSession{};
  }
  PageShareJoinResult join(PageShareJoinRequest request) {
    auto result = testsupport::awaitTask(service->requestJoin(std::move(request)));
    return result.value_or(PageShareJoinResult{});
  }
  // Dereferences the lookup unchecked: the id must name a share the service still holds, stopped
  // ones included.
  const PageShareSession& session(const std::string& id) const { return *service->findSession(id); }

  core::FakeClock clock;
  core::ScopedClock scopedClock{clock};
  FakeScenePlayer native;
  std::shared_ptr<PageSceneLeaseService> leases = PageSceneLeaseService::create(native.player);
  bool sharingEnabled = true;
  std::vector<PageShareWindowSceneSource> windows;
  std::shared_ptr<platform::UserInfo> user;
  std::unique_ptr<PageShareSessionService> service;
  std::vector<PageSharePendingApprovalNotice> notices;
  // Declared last and so destroyed first, which ends the listening before the notices it fills and
  // the service it listens to are gone.
  core::Subscription subscription;
};

}  // namespace page_share_test
