// The quality of live cells: a camera's resolution choice with its automatic rule by
// layout, an NVR's stream mode with the question before many main streams, the quality
// menu's entries and labels, full screen in high resolution, and the automatic rules
// applied again on layout and page changes. Owned by the page's controller; UI thread
// only. Every operation that awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_video_preview/app_video_preview_state.h"

namespace model {
class DeviceDesktop;
}
namespace player_binding {
class VideoControlState;
}

namespace pages {

class CoalescedCall;
class LiveDeviceDirectory;
class LivePlacementSources;

// The automatic resolution of a layout: low above 16 cells, high for a single cell,
// general otherwise.
LiveResolutionChoice getAutoResolution(LayoutMode layout);

// What the quality rules ask of live play: an NVR's channels started again with their
// streams (true when they play), and the cells of one page of the grid.
class LiveQualityPlay {
 public:
  virtual ~LiveQualityPlay() = default;
  virtual QCoro::Task<bool> restartNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) = 0;
  virtual int livePreviewCellsPerPage() const = 0;
};

struct LiveResolutionNeeds {
  AppVideoPreviewState& state;
  const LivePlacementSources& sources;
  LiveDeviceDirectory& devices;
  LiveQualityPlay& play;
};

class LiveResolutionLogic final : public QObject {
  Q_OBJECT

 public:
  explicit LiveResolutionLogic(LiveResolutionNeeds needs);

  // ---- NVR stream mode ----
  bool getAutoResolutionNvrForMask(uint64_t mask) const;
  NvrStreamMode getNvrStreamMode(const std::string& deviceId) const;
  // Sets the mode and, with `restart`, starts the NVR's live channels on their new
  // streams; false when the user declined the main-stream question or the start failed.
  QCoro::Task<bool> setNvrStreamMode(std::shared_ptr<model::DeviceDesktop> nvr, NvrStreamMode mode,
                                     bool restart = true);
  bool _isNvrMainStream(const model::DeviceDesktop& nvr, std::optional<uint64_t> liveMask = std::nullopt) const;
  void _syncNvrResolutionMask(model::DeviceDesktop& nvr);
  void _syncNvrControlResolutionState(model::DeviceDesktop& nvr);
  // More than four main streams ask first ("不再提醒" is kept for the page's life).
  QCoro::Task<bool> _confirmNvrMainStreamIfNeeded(std::shared_ptr<model::DeviceDesktop> nvr, uint64_t mask);
  QString getNvrStreamModeLabel(NvrStreamMode mode) const;

  // ---- a cell's quality menu ----
  std::vector<LiveResolutionChoice> getResolutionOptions(int64_t textureId,
                                                         const player_binding::VideoControlState& control) const;
  QString getResolutionDisplayName(int64_t textureId, const player_binding::VideoControlState& control,
                                   LiveResolutionChoice resolution) const;
  QCoro::Task<void> changeResolution(int64_t textureId, int resolutionId);
  // Full screen of a cell in high resolution, and back to the device's choice.
  QCoro::Task<void> temporaryAdjustHightResolution(int64_t textureId, bool high);

  // ---- the automatic rules ----
  void autoResolutionUpdate();
  QCoro::Task<void> autoNvrResolutionUpdate();
  // The texture ids of the visible page (the grid's, else the page's cells).
  std::vector<int64_t> _currentPageTextureIds() const;
  // The quality a new live cell of the device shows: an NVR's stream mode label, a
  // camera's resolution choice (automatic when it has none).
  LiveResolutionChoice _liveCellResolutionLabel(const model::DeviceDesktop& device) const;
  // Runs both automatic rules on the next turn of the event loop (once however often
  // asked before then): a layout change sets the layout's page right after the layout.
  void _scheduleAutoResolutionRules();
  // The page closed: a scheduled run does nothing.
  void close() { closed_ = true; }
  AppVideoPreviewState& state() const { return state_; }

 private:

  AppVideoPreviewState& state_;
  const LivePlacementSources& sources_;
  LiveDeviceDirectory& devices_;
  LiveQualityPlay& play_;
  bool _skipNvrMultiMainStreamWarning = false;
  CoalescedCall* _autoResolutionRules = nullptr;  // made on first use, owned as a child
  bool closed_ = false;
};

}  // namespace pages
