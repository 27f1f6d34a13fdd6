// Shows one video texture over the whole screen for the live preview, the playback
// pages, the sub render window and the file player. One instance per process, kept in
// the locator (permanent), so route changes never delete it. UI thread only.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/controller.h"
#include "core/rx.h"

class QWidget;

namespace pages {

class FullscreenController : public core::Controller {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "FullscreenController";

  // The window put into full screen (the main window unless set).
  explicit FullscreenController(QWidget* window = nullptr);

  // The registered controller, registering one (permanent) when none is.
  static FullscreenController& to();
  static FullscreenController* registered();

  core::Rx<bool> isFullscreen{false};
  core::Rx<int64_t> textureId{-1};
  core::Rx<bool> showControls{true};
  // Told (false, -1) when full screen ends; cleared by every enterFullscreen.
  std::function<void(bool, int64_t)> exitFullscreenCtlCallback;
  int64_t singleProviderFromChildTextureId = -1;
  int64_t providerFromSceneTextureId = -1;

  QCoro::Task<void> enterFullscreen(int playMode, int layoutCode, std::optional<int64_t> providerTxid = std::nullopt,
                                    std::optional<int64_t> providerFromSceneTextureId = std::nullopt);
  QCoro::Task<void> exitFullscreen();
  void toggleControls() { showControls.set(!showControls.value()); }
  void onClose() override;

 private:
  QWidget* window() const;
  void setWindowFullScreen(bool on);

  QPointer<QWidget> window_;
};

}  // namespace pages
