// The video panel's reach beyond the main grid, a part of the live page controller:
// the sub render window (the page on screen in a window of its own, a second process
// fed over the render pipe) and the page-share hooks (share the current page, find a
// share's page, open share management, the toolbar's counts). It is also the
// toolbar's LivePageShareHooks.
//
// At most one sub render window at a time: idle, opening, open; its process's exit
// releases its page-scene lease and says so, also after the live page closed (only
// the fields and the page's state are then gone). Each field is cleared only while it
// still holds the process or lease it was set to, so an earlier window's exit never
// clears a later one's. UI thread only.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/encodable_value.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "pages/app_video_preview/standins/page_share_dialogs.h"
#include "pages/app_video_preview/standins/page_share_services.h"
#include "player_binding/player_modes.h"

namespace engine {
class EventStream;
}

namespace pages {

class AppVideoPreviewState;
class TheLiftLogic;

// The parts the hooks work with; the controller's own, or the process's.
struct SubWindowAndShareNeeds {
  AppVideoPreviewState* state = nullptr;
  TheLiftLogic* lift = nullptr;
  PageSceneLeaseService* leases = nullptr;
  PageShareSessionService* sessions = nullptr;
  PageShareDialogs* dialogs = nullptr;
  LiveExtensionWindowService* extensions = nullptr;
  // A snack message (message, title: empty for none, how long).
  std::function<void(const QString& message, const QString& title, std::chrono::milliseconds duration)> notice;
};

class SubWindowAndShareHooks final : public LivePageShareHooks,
                                     public std::enable_shared_from_this<SubWindowAndShareHooks> {
 public:
  static constexpr std::chrono::milliseconds kSubRenderStartLimit{5000};
  static constexpr const char* kSubRenderLabel = "主窗口子渲染";
  static constexpr std::chrono::milliseconds kNoticeDuration{3000};
  static constexpr std::chrono::milliseconds kClosedNoticeDuration{2000};

  explicit SubWindowAndShareHooks(SubWindowAndShareNeeds needs);
  ~SubWindowAndShareHooks() override;
  // The controller closes: its state and its layout calls are no longer reached.
  // A running sub render window stays.
  void detach();

  // ---- the toolbar's hooks ----
  void openNewWindowByCommand() override;
  void createCurrentPageShare() override;
  void openPageShareManagement() override;
  bool isCurrentPageSharing() const override;
  int activePageShareCount() const override;
  core::Subscription listenPageShares(std::function<void()> changed) override;

  // ---- the sub render window ----
  QCoro::Task<void> openNewWindow();
  void _onPipCommandListener(const engine::EncodableValue& event);
  // The application ends: the child goes with it.
  void closeSubWindowForApplicationExit();
  // The layout's label, " - ", "Page" and the page from 1 (translated).
  static QString subRenderWindowTitle(player_binding::LayoutMode layout, int page);

  // ---- page share ----
  QCoro::Task<void> createShare(QWidget* context = nullptr);
  // True when the share's page is now shown.
  QCoro::Task<bool> locatePageShareSession(std::string sessionId);
  QCoro::Task<void> openManagement(QWidget* context = nullptr);
  static PageShareSource _buildMainWindowPageShareSource(player_binding::LayoutMode layout, int page);

  // ---- the fields ----
  QPointer<QProcess> processSubView;
  std::shared_ptr<PageSceneLease> _subRenderSceneLease;
  bool _subRenderWindowOpening = false;
  // The picture channel "app_pip_eChannel", subscribed on the first opening and kept.
  std::unique_ptr<engine::EventStream> _pipCommandStream;

 private:
  bool attached() const { return needs_.state != nullptr; }
  void notice(const char* key, const char* title = nullptr, std::chrono::milliseconds duration = kNoticeDuration) const;
  void watchExit(QProcess* process, std::shared_ptr<PageSceneLease> lease);

  SubWindowAndShareNeeds needs_;
};

}  // namespace pages
