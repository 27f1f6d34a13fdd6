// Drops of live views from another window on a live extension window: the drag state
// follows the pointer (the hovered cell from the cell rectangles of the picture under
// it, a drop welcome only on a free cell: no stream and no device waiting for it), and
// a drop on a free cell asks the main window to start the view there ("dropPreview"),
// with the saved-position question when the main window says the place is saved for
// another device. UI thread only.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QCoroTask>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/rx.h"
#include "live_extension/link/live_extension_framing.h"
#include "live_extension/page/extension_cell_geometry.h"
#include "live_extension/page/extension_window_control.h"

namespace live_extension {

struct CrossWindowDropNeeds {
  // The mirror's cells and the page shown.
  const core::Rx<int>& layoutType;
  const core::Rx<int>& currentPage;
  const core::Rx<std::vector<int64_t>>& textureIds;
  const std::array<std::string, kExtensionCells>& cellDeviceIds;
  // The drag state the views draw.
  core::Rx<bool>& dragActive;
  core::Rx<int>& dragHoveredLocalIndex;
  ExtensionWindowControl* window = nullptr;
  std::function<std::optional<QRectF>()> videoSurface;
  std::function<void(const QString&)> snack;
  std::function<QCoro::Task<std::pair<std::string, bool>>()> askSavedPositionConflict;
  std::function<QCoro::Task<Json>(std::string action, Json data)> sendAction;
  std::function<bool()> closing;
};

class ExtensionCrossWindowDrops {
 public:
  explicit ExtensionCrossWindowDrops(CrossWindowDropNeeds needs);
  ~ExtensionCrossWindowDrops();

  // "dragEnter", "dragOver", "dragLeave", "drop" with {"payload": JSON text, "x", "y":
  // the pointer in the window}; true when a drop there is welcome, for "drop" when the
  // main window started the view.
  QCoro::Task<bool> handleEvent(std::string method, Json arguments);
  // The drag part of it, at once ("dragLeave": true).
  bool track(const std::string& method, const Json& arguments);
  // The cell under a point of the window; -1 for none.
  int localIndexAt(QPointF point) const;
  // No stream, and no device waiting or reserved for it.
  bool isSlotAvailable(int localIndex) const;
  void clear();

 private:
  CrossWindowDropNeeds needs_;
  std::optional<Json> payload_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace live_extension
