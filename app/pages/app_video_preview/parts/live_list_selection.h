// The device list's selection on the live page: the cells that show the selected
// device or NVR channel become the selection, and when they are not on the visible page
// the grid turns to the page that shows them. A selection revision guards every wait:
// work started for an older selection ends without effect. Owned by the page's
// controller; UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_layout_mode.h"
#include "pages/app_video_preview/serial_chain.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;
class LiveExtensionWindowService;
class LivePtzTargets;
class MainCellAllocator;

// What the selection asks of the page: the grid turned to a page.
class LiveSelectionPaging {
 public:
  virtual ~LiveSelectionPaging() = default;
  virtual QCoro::Task<void> turnToPage(int page, LayoutMode layout) = 0;
};

struct LiveListSelectionNeeds {
  AppVideoPreviewState& state;
  LiveDeviceDirectory& devices;
  LiveExtensionWindowService& extensions;
  MainCellAllocator& allocator;
  LivePtzTargets& ptzTargets;
  LiveSelectionPaging& paging;
};

class LiveListSelection final : public QObject {
  Q_OBJECT

 public:
  explicit LiveListSelection(LiveListSelectionNeeds needs);

  // The page closed: pending reveals and focus steps end without effect.
  void close() { closed_ = true; }

  void syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row, bool invalidatePendingSelection = true,
                       std::optional<int> preferredGlobalIndex = std::nullopt);
  void syncSelectSubItems(std::shared_ptr<model::DeviceDesktop> entry, int row, int channel,
                          bool invalidatePendingSelection = true, std::optional<int> preferredGlobalIndex = std::nullopt);
  QCoro::Task<bool> revealLivePreviewForListSelection(std::string deviceId, bool nvrChannelMeant, int revision,
                                                      std::optional<int> channel = std::nullopt);
  void _revealCreatedLivePreviewIfSelected(const std::string& deviceId, int channel);
  std::vector<int> _mainLivePositionsForSelection(const std::string& deviceId, std::optional<int> channel,
                                                  bool nvrChannelMeant, bool activeTextureOnly = false) const;
  QCoro::Task<void> _focusMainLivePreviewPosition(int position, int revision);
  QCoro::Task<bool> _focusLivePreviewTexture(std::string deviceId, std::optional<int> channel);
  static QCoro::Task<void> _runListSelectionFocusStep(QPointer<LiveListSelection> self, int position, int revision);
  // Turns the grid to the page holding a main position (nothing when it shows).
  QCoro::Task<void> _turnToPageOfPosition(int position);
  // Cells per page of the grid view, else of the current layout.
  int _livePreviewCellsPerPage() const;

 private:
  AppVideoPreviewState& state() const { return state_; }

  AppVideoPreviewState& state_;
  LiveDeviceDirectory& devices_;
  LiveExtensionWindowService& extensions_;
  MainCellAllocator& allocator_;
  LivePtzTargets& ptzTargets_;
  LiveSelectionPaging& paging_;
  bool closed_ = false;
  // List-selection focus steps, one after the other.
  SerialChain _listSelectionMainFocusTail{"listSelectionMainFocus"};
};

}  // namespace pages
