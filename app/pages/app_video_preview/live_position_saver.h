// The video panel's save button: for every device of the device list that shows live
// cells, asks the native player where its live sources are and stores that list per
// signed-in user and device in the settings box (its position list becomes the same).
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class LivePlacementSources;
class MainLiveCells;
class SavedPositionSource;

// A device of the device list with its session's client handle.
struct LivePositionSaveTarget {
  std::string deviceId;
  int64_t clientPtr = 0;
};

class LivePositionSaver {
 public:
  LivePositionSaver(player_binding::AppPlayerDesktop& player, MainLiveCells& cells, const LivePlacementSources& sources,
                    SavedPositionSource& store)
      : player_(player), cells_(cells), sources_(sources), store_(store) {}

  // Starts one save per device, in list order, and returns at once.
  void savePositions(const std::vector<LivePositionSaveTarget>& devices);
  // One device's save; true when its list was stored. Skips a device without a live
  // texture, without a client handle, without a native answer or without a position
  // list, and saves nothing without a signed-in user.
  QCoro::Task<bool> saveDevicePositions(LivePositionSaveTarget device);

 private:
  player_binding::AppPlayerDesktop& player_;
  MainLiveCells& cells_;
  const LivePlacementSources& sources_;
  SavedPositionSource& store_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace pages
