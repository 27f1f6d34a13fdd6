// What the views of the live page's device-list panel reach: the controller through its
// device-list facet, the page's state, the device-list controller, the live cells per
// device, whether a live extension window is open, the edition's quick actions, and
// the slots of the PTZ parts that come later. The panel keeps no state of its own.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace widgets {
class AppDeviceLogic;
struct VideoCellMaps;
}  // namespace widgets

namespace pages {

class TheRightLogic;
class AppVideoPreviewState;

struct TheRightContext {
  TheRightLogic* logic = nullptr;
  AppVideoPreviewState* state = nullptr;
  widgets::AppDeviceLogic* devices = nullptr;
  widgets::VideoCellMaps* cells = nullptr;
  // True while at least one live extension window is open; none: never.
  std::function<bool()> hasExtensionWindows;
  // The edition's quick actions (select on press, preview on double click, play-all).
  bool quickActions = false;
  // The PTZ keyboard dialog for a panel key; none: the button does nothing yet.
  std::function<void(QWidget* parent, const std::string& panelKey)> openPtzKeyboard;
  // The body of the PTZ section for a tab (0 controls, 1 presets); none: empty.
  std::function<QWidget*(int panelType)> buildPtzBody;

  // At least one live cell shows the device (a texture id above 0), or keeps its place
  // while the page connects the device again.
  bool isPlaying(const std::string& deviceId) const;
  bool layoutNotSingle() const;
  // A live view may be dragged out of the list: a layout of more than one cell, or an
  // extension window to drop it in.
  bool canDragLive() const;
};

}  // namespace pages
