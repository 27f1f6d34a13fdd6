// The receiver page's connected workspace over a guest service on a scripted environment
// (no sender: requests that would go out fail at once) and its media service on a
// scripted WebRTC peer, on a fake clock and a theme of the test's choice; a joined share
// set straight into the service's state, and pictures fed through the renderer's sink.
#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share_guest_media_fakes.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "shell/brand/app_theme_controller.h"

namespace pages::connected_test {

class ShownPage final : public PageShareGuestPageContext {
 public:
  QCoro::Task<std::optional<QString>> requestPassword() override { co_return std::nullopt; }
  QString joinStatusLabel(page_share::PageShareJoinStatus) const override { return {}; }
  void showMessage(const QString& text) override { messages.push_back(text); }
  bool isJoining() const override { return false; }
  bool isShown() const override { return shown; }
  QWidget* buildEmptyState(const QIcon&, const QString&, QWidget*) override { return nullptr; }

  bool shown = true;
  std::vector<QString> messages;
};

// One target per cell 0..cells-1 of devices "CAM-<n>", titled "Camera <n>".
std::vector<page_share::PageShareDeviceTarget> targetsFor(int cells);

class ConnectedWorld {
 public:
  explicit ConnectedWorld(shell::AppThemeMode theme = shell::AppThemeMode::light);
  ~ConnectedWorld();

  services::PageShareGuestState& state() { return service->state(); }
  // Joins a share of `layoutType` with `targets` and the permissions given.
  void join(int64_t layoutType, std::vector<page_share::PageShareDeviceTarget> targets, bool listen = true,
            bool talk = true, std::optional<std::string> senderName = std::string("Front desk"));
  void setMedia(services::PageShareGuestMediaState state) { media->state.set(state); }
  // Sends `picture` through the renderer as the decoder would, and lets it arrive.
  void showPicture(const QImage& picture);
  core::KvStore& box() { return *box_; }

  testsupport::ScopedGlobalLocator locator;
  core::FakeClock clock;
  core::ScopedClock scopedClock{clock};
  std::shared_ptr<media_test::FakeFactory> factory = std::make_shared<media_test::FakeFactory>();
  std::shared_ptr<media_test::FakeDevices> devices = std::make_shared<media_test::FakeDevices>();
  std::shared_ptr<services::PageShareGuestMediaService> media;
  std::unique_ptr<services::PageShareGuestService> service;
  ShownPage page;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  std::shared_ptr<media_test::FakeTrack> videoTrack_;
};

// A sample of a healthy stream: every value present.
services::PageShareGuestMediaDiagnostics liveDiagnostics();

// A sender's page as its compositor draws it: every cell of the layout outlined and
// numbered on a gradient that moves with `frame`.
QImage sharedPagePicture(int layoutType, int frame, QSize size = {1280, 720});

}  // namespace pages::connected_test
