// A live page controller for the drop and selection tests: the world of
// live_logic_world.h with an extension window service that records what it is asked
// and answers as told, a conflict dialog that answers from a script, and helpers that
// list an NVR with channel models, show textures through the live events and store
// saved positions.
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live_logic_world.h"
#include "pages/app_video_preview/saved_position_conflict_policy.h"

namespace pages::live_logic_test {

class RecordingExtensions final : public NoLiveExtensionWindows {
 public:
  bool routeAnswer = false;
  bool revealAnswer = false;
  std::vector<LiveExtensionPreviewRequest> routed;
  std::vector<std::pair<std::string, std::optional<int>>> revealed;
  std::vector<bool> activeTextureOnly;  // per reveal
  int focusCancels = 0;

  QCoro::Task<bool> routePreview(LiveExtensionPreviewRequest request) override;
  QCoro::Task<bool> revealStream(std::string deviceId, std::optional<int> channel) override;
  QCoro::Task<bool> revealSelectedStream(std::string deviceId, std::optional<int> channel, bool matchChannel,
                                         bool activeOnly) override;
  int64_t cancelPendingStreamFocusRequests() override { return ++focusCancels; }
};

class ScriptedConflictDialog final : public SavedPositionConflictDialog {
 public:
  std::deque<LiveSavedPositionConflictResult> answers;
  int shown = 0;
  QCoro::Task<LiveSavedPositionConflictResult> show() override;
};

// Lists an NVR (type "NVR") whose session has `clientPtr` (0: none), with channel
// models 0..count-1 on line and connected.
void listNvrWithChannels(const std::string& id, int64_t clientPtr, int channelCount);
// Lists an NVR as above whose channel models are the device store's channel records
// (`records`, written by the channel model's own writer), stored and read back as the
// device list's load reads them. The preferences must be attached.
void listNvrWithStoredChannels(const std::string& id, int64_t clientPtr,
                               const std::vector<nlohmann::ordered_json>& records);

struct DropSelectionWorld {
  // `player`: the process-wide player facade when null.
  explicit DropSelectionWorld(player_binding::AppPlayerDesktop* player = nullptr);

  // Lists an NVR whose session has `clientPtr`, with channel models 0..count-1 on line
  // and connected.
  void listNvr(const std::string& id, int64_t clientPtr, int channelCount);
  // The live event "LivePlayOK" for a device's handle.
  void show(int64_t clientPtr, int texture, int position, int channel);
  // The signed-in user's saved positions of a device.
  void save(const std::string& deviceId, std::vector<int32_t> positions);
  int position0Of(const std::string& deviceId);

  LiveLogicWorld world;
  std::shared_ptr<RecordingExtensions> extensions = std::make_shared<RecordingExtensions>();
  std::shared_ptr<ScriptedConflictDialog> dialog = std::make_shared<ScriptedConflictDialog>();
  AppVideoPreviewLogic* controller = nullptr;
};

}  // namespace pages::live_logic_test
