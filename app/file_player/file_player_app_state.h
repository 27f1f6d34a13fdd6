// The file player's one state object: every value its page shows, as reactive values,
// created by the controller and never replaced. It holds no behaviour beyond defaults,
// `visibleCells` and the record counter; the controller's parts change the fields.
//
// Client handles are the file player's own playback identities (87654 upward, one per
// opened file); a texture id is what the native player names a rendered picture with.
// -1 means none for both. There are always nine slots, 0 to 8.
#pragma once

#include <QString>
#include <cstdint>
#include <coroutine>
#include <utility>
#include <vector>
#include <memory>
#include <optional>
#include <set>

#include "core/rx.h"
#include "player_binding/player_modes.h"
#include "player_binding/video_control_state.h"

namespace file_player {

using player_binding::LayoutMode;
using player_binding::VideoControlState;

inline constexpr int kSlotCount = 9;
inline constexpr int kLayoutCodeCount = player_binding::kLayoutModeCount;
inline constexpr int kDefaultAudioVolume = 100;
inline constexpr int kMaxAudioVolume = 150;

enum class FilePlayerContentMode { video, image };
enum class FilePlayerDeleteAction { deleteRecord, deleteFile };
enum class FilePlayerHistoryGroupMode { none, folder, disk, type };
enum class FilePlayerHistoryEntryKind { group, file, loadMore };

// The member name ("video"), as stored; and the text form "FilePlayerContentMode.video".
QString nameOf(FilePlayerContentMode mode);
QString nameOf(FilePlayerDeleteAction action);
QString nameOf(FilePlayerHistoryGroupMode mode);
QString nameOf(FilePlayerHistoryEntryKind kind);
QString textOf(FilePlayerContentMode mode);
QString textOf(FilePlayerDeleteAction action);
QString textOf(FilePlayerHistoryGroupMode mode);
QString textOf(FilePlayerHistoryEntryKind kind);
// The member of that name; none for an unknown one.
std::optional<FilePlayerContentMode> contentModeNamed(const QString& name);
std::optional<FilePlayerDeleteAction> deleteActionNamed(const QString& name);
std::optional<FilePlayerHistoryGroupMode> historyGroupModeNamed(const QString& name);

// One row of the history list, immutable once built.
struct FilePlayerHistoryEntry {
  FilePlayerHistoryEntryKind kind = FilePlayerHistoryEntryKind::file;
  std::optional<QString> path;
  std::optional<QString> groupKey;
  std::optional<QString> label;
  int count = 0;

  static const FilePlayerHistoryEntry& loadMore();
};

// The cached facts about one file of either list, by identity key. Whoever changes a
// field calls refresh(): a row that read `revision` is rebuilt for this file alone.
struct FileRecordMetadata {
  FileRecordMetadata(QString fileName, QString identityKey);

  QString identityKey;
  QString identityKeyLower;
  QString fileName;
  QString fileNameLower;
  std::optional<bool> exists;
  std::optional<int> durationSeconds;
  std::optional<QString> durationText;
  std::optional<QString> coverPath;
  int coverTick = 0;
  core::Rx<int> revision{0};

  void refresh() { revision.set(revision.value() + 1); }
};

// One pending wait for the native player to let go of a client handle's textures:
// completed once, when the set becomes empty or the wait gives up; `co_await wait()`
// resumes every waiter then.
struct TextureDetachWaitState {
  std::set<int64_t> textureIds;
  bool completed = false;
  std::vector<std::coroutine_handle<>> waiters;

  void complete() {
    if (completed) return;
    completed = true;
    const auto resumed = std::exchange(waiters, {});
    for (std::coroutine_handle<> waiter : resumed) waiter.resume();
  }
  struct Awaiter {
    TextureDetachWaitState* wait;
    bool await_ready() const noexcept { return wait->completed; }
    void await_suspend(std::coroutine_handle<> handle) { wait->waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };
  Awaiter wait() { return Awaiter{this}; }
};

using ControlStates = core::RxMap<int64_t, std::shared_ptr<VideoControlState>>;

class FilePlayerAppState {
 public:
  static constexpr const char* kTypeName = "FilePlayerAppState";
  FilePlayerAppState();

  core::RxList<QString> playlist;
  core::RxList<QString> imagePlaylist;
  core::RxList<std::optional<QString>> fileSlots;  // `slots`: nine entries, written by index
  core::RxMap<QString, QString> durationMap;
  core::RxMap<QString, int> durationSecondsMap;
  core::RxMap<QString, QString> coverMap;
  core::RxMap<QString, int> coverRefreshTicks;
  core::Rx<int> coverListRefreshTick{0};
  core::RxList<int64_t> textureIds;  // nine entries, -1 for an empty slot
  core::RxMap<int64_t, QString> textureTitles;
  core::RxMap<QString, int64_t> fileClientPtrs;
  core::RxMap<int64_t, int> clientTargetSlots;
  core::RxMap<int64_t, QString> clientFilePaths;
  core::RxMap<int64_t, int64_t> textureClientPtrs;
  core::RxMap<int64_t, int> textureNativeSlots;
  core::RxMap<int64_t, int> textureChannels;
  ControlStates videoControlStates;
  core::Rx<QString> currentPlayingFile;
  core::Rx<QString> selectedFilePath;
  core::Rx<QString> selectedImagePath;
  core::Rx<int> currentProgressSeconds{0};
  core::Rx<int> currentDurationSeconds{0};
  core::Rx<bool> isUserSeeking{false};
  core::Rx<int> seekingSeconds{0};
  core::Rx<int64_t> activeClientPtr{-1};
  core::Rx<int64_t> activeTextureId{-1};
  core::Rx<bool> audioOn{false};
  core::Rx<int> audioVolume{kDefaultAudioVolume};
  core::Rx<double> currentPlaySpeed{1.0};
  core::Rx<double> rightHoldSpeed{2.0};
  core::Rx<bool> rightHoldSpeeding{false};
  core::Rx<int> layoutRefreshTick{0};
  core::Rx<std::optional<bool>> showTitle{true};
  core::Rx<bool> showPanel{true};
  core::Rx<bool> panelPinned{false};
  core::Rx<bool> isInitializing{false};
  core::Rx<bool> playerReady{false};
  core::Rx<bool> isSwitchingPlayback{false};
  core::Rx<QString> switchingPlaybackText;
  core::Rx<QString> historySearchQuery;
  core::Rx<int> historyVisibleCount{100};
  core::Rx<FilePlayerHistoryGroupMode> historyGroupMode{FilePlayerHistoryGroupMode::none};
  core::Rx<std::set<QString>> collapsedHistoryGroupKeys;
  core::Rx<int> layoutCells{9};
  core::Rx<int> activeSlot{0};
  core::Rx<int> currentPage{0};
  core::RxList<int> currentModeCurrentPage;  // twelve entries, by layout code
  core::Rx<LayoutMode> currentLayoutMode{LayoutMode::grid3x3};
  core::Rx<FilePlayerContentMode> contentMode{FilePlayerContentMode::video};
  core::RxList<FilePlayerDeleteAction> deleteActionOrder;

  // `layoutCells` limited to 1..9.
  int visibleCells() const;
  // Writes one entry of a nine-entry list (out of range: nothing).
  void setSlot(int slot, std::optional<QString> path);
  void setTextureId(int slot, int64_t texture);
};

}  // namespace file_player
