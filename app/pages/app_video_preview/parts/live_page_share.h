// The live page's side of page share: the device cells of a shared page (main window or
// extension window), the bridge page share's session service calls to switch a
// receiver's listening and talk (the sound part's switches) and to learn the shared
// page's cells, and the share an extension window asks for ("createPageShare"). Owned by the page's controller; UI thread only. The bridge holds only
// weak references: once the page is gone it answers no and finds no cells.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <nlohmann/json.hpp>
#include <vector>

#include "page_share/page_share_error.h"
#include "pages/app_video_preview/standins/page_share_services.h"

namespace pages {

class AppVideoPreviewState;
class LiveExtensionWindowContext;
class LiveExtensionWindowService;
class LiveSoundLogic;

struct LivePageShareNeeds {
  AppVideoPreviewState& state;
  LiveExtensionWindowService& extensions;
  LiveSoundLogic& sound;
  PageShareSessionService& pageShare;
};

class LivePageShare final : public QObject {
  Q_OBJECT

 public:
  explicit LivePageShare(LivePageShareNeeds needs);

  // Hands page share the sound switches and the cell resolver (replacing earlier ones).
  void registerDeviceAudioBridge();

  // One target per playing cell of the source's page, in cell order: a cell counts while
  // its control state (by the absolute texture id, so a broken stream too) plays, its
  // device is listed and its session has a client handle of 1 or more. A layout outside
  // the table is the argument error "unsupported page share layout".
  page_share::PageShareResult<std::vector<PageShareDeviceTarget>> _resolvePageShareDeviceTargets(
      const PageShareSource& source) const;

  // A window's "createPageShare": its options (PageShareCreateOptions' JSON) make a share
  // of the page the window shows now; {"success": true, "sessionId", "sceneTextureId"}
  // and "inviteCode" for a share that is not public, else "success" false with "error"
  // ("invalid page share options"; an already shared page adds "errorCode").
  QCoro::Task<nlohmann::json> _createLiveExtensionPageShare(LiveExtensionWindowContext& context, nlohmann::json data);

 private:
  AppVideoPreviewState& state_;
  LiveExtensionWindowService& extensions_;
  LiveSoundLogic& sound_;
  PageShareSessionService& pageShare_;
};

}  // namespace pages
