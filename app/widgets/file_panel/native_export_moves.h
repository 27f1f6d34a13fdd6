// The exports of a replay page that the native player writes to a temporary ASCII path
// first (services::NativeExportPathBridge): per device, the pending move from the
// export's start to its end (kept in the panel's control state), the move itself when
// the export is done (one at a time per device; a file of the target's name is never
// replaced, the export takes the next free name beside it), and the clean-up of the
// temporary file of an export that did not start, failed or was cancelled. The cloud
// and the device-recording pages share it. UI thread only.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "widgets/file_panel/file_panel_control_state.h"

namespace widgets {

class NativeExportMoves {
 public:
  explicit NativeExportMoves(ReplayTimelineFilePanelControlState& state) : state_(state) {}

  // The device's export writes to `move.nativeFilePath`: an earlier pending move of the
  // device is cleaned up first (its failure, as `cleanup` gives it).
  std::optional<std::string> begin(const std::string& id, PendingNativeExportMove move);
  bool pending(const std::string& id) const;

  struct Finished {
    bool moved = false;
    std::string fileName;                      // the one given, else the pending move's
    std::string failure;                       // when not moved: native path " -> " target ", err=" error
    std::optional<std::string> savedAs;        // moved beside a file of the target's name
    std::optional<std::string> cleanupFailure;  // the temporary file of a failed move that stayed
  };
  // Moves the device's finished export to its target. None when nothing is pending or
  // a move of the device runs already. The pages write the log lines.
  std::optional<Finished> finish(const std::string& id, std::string fileName);
  // Forgets the device's pending move and deletes its temporary file; the temporary
  // path ", err=" the error when it stayed.
  std::optional<std::string> cleanup(const std::string& id);
  // The page closes: the running marks go (the pending moves go with the control state).
  void clear() { running_.clear(); }

 private:
  ReplayTimelineFilePanelControlState& state_;
  std::set<std::string> running_;
};

}  // namespace widgets
