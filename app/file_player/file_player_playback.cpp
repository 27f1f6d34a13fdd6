/*
 * Decides which client plays which file in which slot, and keeps the page's state in step with the
 * player. Starts are queued on chain_ and run one after another: a start closes the previous
 * client, waits until its textures are gone, pauses, and opens the new file. The wait ends through
 * notifyTextureDetached or a time limit. The maps in state_ link file to client, client to slot
 * and texture to client, and the placement methods read them when a picture arrives. Code that
 * goes on using members after an await first checks a guard on the controller.
 */
#include "file_player/file_player_playback.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_covers.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_notice.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_playlist.h"
#include "file_player/file_player_window.h"
#include "logging/kq_log.h"
#include "player_binding/app_player_desktop.h"
#include "translations/tr.h"

namespace file_player {
namespace {

using player_binding::isTrue;

// Rounds up, so that slots left over after the last full page get a page of their own.
int pagesOf(int cells) { return std::clamp((kSlotCount + cells - 1) / cells, 1, 99999); }

}  // namespace

FilePlayerPlayback::FilePlayerPlayback(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}
FilePlayerPlayback::~FilePlayerPlayback() {
  // Waiters still suspended end with the controller; nothing resumes them later.
  for (auto& [client, wait] : pendingTextureDetachWaits_) wait->waiters.clear();
}

// Layouts and pages.

int FilePlayerPlayback::cellsOf(LayoutMode mode) {
  switch (mode) {
    case LayoutMode::single:
      return 1;
    case LayoutMode::grid2x2:
      return 4;
    case LayoutMode::layout8:
      return 8;
    default:
      return 9;
  }
}

// The inverse of cellsOf; a count other than 1, 4 or 8 gives the nine-cell grid.
LayoutMode FilePlayerPlayback::modeOfCells(int cells) {
  switch (cells) {
    case 1:
      return LayoutMode::single;
    case 4:
      return LayoutMode::grid2x2;
    case 8:
      return LayoutMode::layout8;
    default:
      return LayoutMode::grid3x3;
  }
}

QCoro::Task<void> FilePlayerPlayback::setLayoutMode(LayoutMode mode) {
  auto setting = setLayout(cellsOf(mode));
  co_await std::move(setting);
}

// Changes the layout and turns to the page that holds the active slot: slot 5 with 4 visible cells
// gives page 5 / 4 = 1. The state changes before the player is told, and the player's replies are
// not looked at.
QCoro::Task<void> FilePlayerPlayback::setLayout(int cells) {
  // Keeps the stored count in agreement with modeOfCells, which turns unknown counts into the
  // nine-cell grid.
  if (cells != 1 && cells != 4 && cells != 8 && cells != 9) cells = 9;
  state_.layoutCells.set(cells);
  state_.currentLayoutMode.set(modeOfCells(cells));
  const int visible = state_.visibleCells();
  const int slot = std::clamp(state_.activeSlot.value(), 0, kSlotCount - 1);
  const int page = std::clamp(slot / visible, 0, pagesOf(visible) - 1);
  const int code = player_binding::indexOf(state_.currentLayoutMode.value());
  state_.currentPage.set(page);
  // Each layout remembers its own page, at the index of its mode.
  state_.currentModeCurrentPage.update([&](auto& pages) { pages[size_t(code)] = page; });
  // The controller may be destroyed while a call is awaited. state_ and logic_ are references into
  // it, so the guard is checked before they are used again.
  auto self = core::guard(&logic_);
  auto pending1 = logic_.player().setLayoutType(kRecordMode, code);
  (void)co_await std::move(pending1);
  CORE_GUARD_OR_RETURN(self);
  auto pending2 = logic_.player().setPageId(kRecordMode, code, page);
  (void)co_await std::move(pending2);
  CORE_GUARD_OR_RETURN(self);
  auto pending3 = logic_.playlist().persistPlayerPreferences();
  co_await std::move(pending3);
}

// Turns to a page of the current layout and makes sure that the active slot lies on it. With 4
// visible cells, page 1 covers slots 4 to 7: active slot 6 stays, while slot 2 is replaced by 4.
QCoro::Task<void> FilePlayerPlayback::updatePlayerPage(int page, int layoutCode) {
  (void)layoutCode;  // the page of the current layout is what the grid shows
  const int total = pagesOf(cellsOf(state_.currentLayoutMode.value()));
  page = std::clamp(page, 0, std::max(total - 1, 0));
  const int code = player_binding::indexOf(state_.currentLayoutMode.value());
  auto self = core::guard(&logic_);
  auto pending4 = logic_.player().setPageId(kRecordMode, code, page);
  (void)co_await std::move(pending4);
  CORE_GUARD_OR_RETURN(self);
  state_.currentPage.set(page);
  state_.currentModeCurrentPage.update([&](auto& pages) { pages[size_t(code)] = page; });
  const int visible = state_.visibleCells();
  const int first = page * visible;
  // The last page may have fewer slots than cells.
  const int last = std::min(first + visible - 1, kSlotCount - 1);
  const int active = state_.activeSlot.value();
  if (active >= first && active <= last) co_return;
  state_.activeSlot.set(std::clamp(first, 0, kSlotCount - 1));
}

void FilePlayerPlayback::selectSlot(int slot) {
  if (slot >= 0 && slot < kSlotCount) state_.activeSlot.set(slot);
}

QCoro::Task<void> FilePlayerPlayback::handleVideoSwap(int from, int to) {
  if (from < 0 || to < 0 || from >= kSlotCount || to >= kSlotCount) co_return;
  auto self = core::guard(&logic_);
  auto pending5 = logic_.player().switchPosition(kRecordMode, from, to);
  const auto reply = co_await std::move(pending5);
  CORE_GUARD_OR_RETURN(self);
  if (!isTrue(reply)) co_return;
  // Textures and files are swapped together, and only after the player agreed, so that a cell's
  // picture and its file still belong to each other.
  state_.textureIds.update([&](auto& ids) { std::swap(ids[size_t(from)], ids[size_t(to)]); });
  state_.fileSlots.update([&](auto& cells) { std::swap(cells[size_t(from)], cells[size_t(to)]); });
}

// Announces the grid's state again without changing a texture or a control state; only the tick
// gets a new value. Needed after changes inside the shared control states, which leave the map's
// own entries as they were.
void FilePlayerPlayback::forceRefreshVideoLayout() {
  state_.layoutRefreshTick.set(state_.layoutRefreshTick.value() + 1);
  state_.textureIds.refresh();
  state_.videoControlStates.update([](auto&) {});
}

// Assigning and playing.

QCoro::Task<void> FilePlayerPlayback::assignFileToCurrentSlot(QString path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  auto self = core::guard(&logic_);
  auto testing = playlist.isSupportedFile(path);
  const bool playable = co_await std::move(testing);
  CORE_GUARD_OR_RETURN(self);
  if (!playable) {
    snack(shell::trKey("文件不存在或不支持播放"));
    co_return;
  }
  const QString normalized = playlist.normalize(path);
  // Read after the file check, so a slot selected while the check ran is the one that gets the
  // file.
  const int slot = std::clamp(state_.activeSlot.value(), 0, kSlotCount - 1);
  const std::optional<QString> old = state_.fileSlots[size_t(slot)];
  // The slot must hold the new file before the old one is released: releaseFileClientIfUnused
  // searches the slots and would otherwise find the old path still in use.
  state_.setSlot(slot, normalized);
  state_.selectedFilePath.set(normalized);
  // Choosing the same file again must not close its client.
  if (old && !old->isEmpty() && !playlist.isSamePath(*old, normalized)) {
    auto pending6 = releaseFileClientIfUnused(*old, true);
    co_await std::move(pending6);
    CORE_GUARD_OR_RETURN(self);
  }
  auto pending7 = playFileInSlot(slot, normalized);
  co_await std::move(pending7);
}

QCoro::Task<void> FilePlayerPlayback::playFileInSlot(int slot, QString path) {
  auto pending8 = chainPlay(slot, std::move(path), false, std::nullopt);
  co_await std::move(pending8);
}

// Queues one start behind those already asked for. Two starts running at once would both close and
// replace the active client.
QCoro::Task<void> FilePlayerPlayback::chainPlay(int slot, QString path, bool forceNewClient,
                                                std::optional<double> initialSpeed) {
  auto self = core::guard(&logic_);
  // This lambda is not a coroutine itself: it hands slot, path and speed on as arguments, so the
  // task it returns does not depend on the captures. The guard is tested first because the step's
  // turn may come after the controller has gone.
  std::function<QCoro::Task<void>()> step = [self, this, slot, path, forceNewClient, initialSpeed]() -> QCoro::Task<void> {
    if (!self) return []() -> QCoro::Task<void> { co_return; }();
    return playFileInSlotInternal(slot, path, forceNewClient, initialSpeed);
  };
  auto queued = chain_.run(std::move(step));
  co_await std::move(queued);
}

// Adds an empty step to the queue, so awaiting it means waiting for the starts queued before it.
QCoro::Task<void> FilePlayerPlayback::pendingPlayTask() {
  auto pending9 = chain_.run([]() -> QCoro::Task<void> { co_return; });
  co_await std::move(pending9);
}

// Starts the active slot's file only, as one client plays at a time; files in other slots wait
// until they are chosen.
QCoro::Task<void> FilePlayerPlayback::playInitialSlots() {
  const int slot = std::clamp(state_.activeSlot.value(), 0, kSlotCount - 1);
  const std::optional<QString> path = state_.fileSlots[size_t(slot)];
  if (path && !path->isEmpty()) {
    auto pending10 = playFileInSlot(slot, *path);
    co_await std::move(pending10);
  }
}

// One step of chain_; call it through chainPlay, since it relies on no other start running between
// its awaits. A file that cannot be opened ends with a notice and no active client, not with an
// exception.
QCoro::Task<void> FilePlayerPlayback::playFileInSlotInternal(int slot, QString path, bool forceNewClient,
                                                             std::optional<double> initialSpeed) {
  if (logic_.isClosing() || slot < 0 || slot >= kSlotCount) co_return;
  auto self = core::guard(&logic_);
  // Comes first, while the old client is still the active one.
  auto pending11 = logic_.events().finishRightHoldSpeedBeforeSourceSwitch();
  co_await std::move(pending11);
  CORE_GUARD_OR_RETURN(self);
  if (!state_.playerReady.value()) {
    auto pending12 = logic_.window().initializeLocalReplayPlayer();
    co_await std::move(pending12);
    CORE_GUARD_OR_RETURN(self);
    // Asked again because opening the player takes time, in which the window may have begun to
    // close.
    if (logic_.isClosing() || !state_.playerReady.value()) co_return;
  }
  FilePlayerPlaylist& playlist = logic_.playlist();
  // fileClientPtrs is keyed by normalised paths, so the raw text could miss a known client.
  path = playlist.normalize(path);
  if (!QFileInfo::exists(path)) {
    snack(shell::trKey("文件不存在"));
    co_return;
  }
  logic_.library().loadDurations({path});
  const auto known = state_.fileClientPtrs.find(path);
  // A client that has ended is not opened again. Its entry is removed here, and
  // ensureClientPtrForFile then gives the file a new number.
  if (forceNewClient || (known && endedClientPtrs_.count(*known) != 0)) {
    auto pending13 = retireClientForFile(path);
    co_await std::move(pending13);
    CORE_GUARD_OR_RETURN(self);
  }
  const int64_t client = ensureClientPtrForFile(path);
  const int64_t previous = state_.activeClientPtr.value();
  // Skipped when the file keeps its client: it is then opened again on the same handle, without
  // closing or pausing.
  if (previous > 0 && previous != client) {
    beginPlaybackSwitch(shell::trKey("正在关闭上一个文件..."));
    const QString* previousPath = state_.clientFilePaths.find(previous);
    if (previousPath && !previousPath->isEmpty()) {
      // The cover is updated before the quit, while the previous client still exists.
      auto pending14 = logic_.covers().updateBeforeClientRelease(*previousPath, previous);
      co_await std::move(pending14);
      CORE_GUARD_OR_RETURN(self);
    }
    auto pending15 = quitClientAndWaitTextureRelease(previous);
    co_await std::move(pending15);
    CORE_GUARD_OR_RETURN(self);
    auto pending16 = waitBeforeStartingNextPlayback();
    co_await std::move(pending16);
    CORE_GUARD_OR_RETURN(self);
    // Only the target slot goes. The file keeps its number in fileClientPtrs, and playing it again
    // uses the same client.
    state_.clientTargetSlots.remove(previous);
  }
  beginPlaybackSwitch(shell::trKey("正在打开文件..."));
  try {
    // Set before the file is opened, because the first picture may arrive during that await and
    // resolveRecordPlayTargetSlot then looks up the client's target slot.
    state_.activeClientPtr.set(client);
    endedClientPtrs_.erase(client);
    state_.activeSlot.set(slot);
    state_.clientTargetSlots.put(client, slot);
    state_.clientFilePaths.put(client, path);
    state_.currentPlayingFile.set(path);
    state_.selectedFilePath.set(path);
    state_.currentProgressSeconds.set(0);
    // The duration may not be loaded yet; 0 stands for unknown until then.
    state_.currentDurationSeconds.set(logic_.library().durationSecondsForFile(path).value_or(0));
    const double speed = initialSpeed.value_or(1.0);
    state_.currentPlaySpeed.set(speed);
    logic_.events().stopPlaybackProgressTimer(true);
    KQLog::info("文件播放器开始打开文件: client=" + std::to_string(client) + " path=" + path.toStdString());
    bool opened = false;
    // An exception from the player is logged and then treated like a refusal, since opened is
    // still false.
    try {
      auto pending17 = logic_.player().playFileByPath(client, path.toStdString(), state_.audioOn.value(), 0);
      const auto reply = co_await std::move(pending17);
      CORE_GUARD_OR_RETURN(self);
      opened = isTrue(reply);
      KQLog::info("文件播放器打开文件返回: client=" + std::to_string(client) +
                  " result=" + (opened ? "true" : "false"));
    } catch (const std::exception& error) {
      KQLog::error("文件播放器打开文件异常: client=" + std::to_string(client) + " path=" + path.toStdString() +
                   " error=" + error.what() + "\n");
    }
    // Needed once more for the way through the catch, which skips the check inside the try.
    CORE_GUARD_OR_RETURN(self);
    if (opened) {
      auto pending18 = logic_.events().applySavedAudioVolumeToClient(client);
      co_await std::move(pending18);
      CORE_GUARD_OR_RETURN(self);
      if (speed != 1.0) {
        auto pending19 = logic_.player().setReplaySpeed(client, kRecordMode, speed);
        (void)co_await std::move(pending19);
        CORE_GUARD_OR_RETURN(self);
      }
    } else {
      logic_.events().stopPlaybackProgressTimer(true);
      state_.activeClientPtr.set(-1);
      snack(shell::trKey("文件播放失败"));
    }
  } catch (...) {
    // The overlay must not stay up after a failure, but state_ may be touched only while the
    // controller lives.
    if (self) endPlaybackSwitch();
    throw;
  }
  endPlaybackSwitch();
}

// Client handles.

int64_t FilePlayerPlayback::ensureClientPtrForFile(const QString& path) {
  const QString normalized = logic_.playlist().normalize(path);
  if (const int64_t* known = state_.fileClientPtrs.find(normalized)) return *known;
  const int64_t client = nextClientPtrSeed_++;
  state_.fileClientPtrs.put(normalized, client);
  return client;
}

// Takes the file's clients out of the map first and quits them afterwards, because the map may
// change during the awaits and an iterator would not survive that.
QCoro::Task<void> FilePlayerPlayback::retireClientForFile(QString path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  std::vector<int64_t> retired;
  state_.fileClientPtrs.update([&](auto& map) {
    for (auto it = map.begin(); it != map.end();) {
      if (playlist.isSamePath(it->first, path)) {
        retired.push_back(it->second);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  });
  auto self = core::guard(&logic_);
  for (const int64_t client : retired) {
    // Leaves the texture maps alone: the quit below needs them to know which textures to wait for.
    forgetClient(client);
    auto pending20 = quitClientAndWaitTextureRelease(client);
    co_await std::move(pending20);
    CORE_GUARD_OR_RETURN(self);
  }
}

void FilePlayerPlayback::forgetClient(int64_t client) {
  endedClientPtrs_.erase(client);
  state_.clientTargetSlots.remove(client);
  state_.clientFilePaths.remove(client);
  if (state_.activeClientPtr.value() == client) {
    state_.activeClientPtr.set(-1);
    state_.activeTextureId.set(-1);
  }
}

// Closes a file's client once no slot holds the file. Does nothing while a slot still has it or
// when the file never got a client.
QCoro::Task<void> FilePlayerPlayback::releaseFileClientIfUnused(QString path, bool delayBeforeNextPlay,
                                                                bool updateCoverBeforeRelease) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  for (const auto& slot : state_.fileSlots.value()) {
    if (slot && !slot->isEmpty() && playlist.isSamePath(*slot, path)) co_return;
  }
  const QString normalized = playlist.normalize(path);
  const int64_t* known = state_.fileClientPtrs.find(normalized);
  if (!known) co_return;
  // Copied, because the pointer into the map may not outlive the awaits below.
  const int64_t client = *known;
  auto self = core::guard(&logic_);
  if (updateCoverBeforeRelease) {
    auto pending21 = logic_.covers().updateBeforeClientRelease(normalized, client);
    co_await std::move(pending21);
    CORE_GUARD_OR_RETURN(self);
  }
  // Removed before the quit, so that a start of the same file during the wait gets a new client
  // and not the one being closed.
  state_.fileClientPtrs.remove(normalized);
  forgetClient(client);
  auto pending22 = quitClientAndWaitTextureRelease(client);
  co_await std::move(pending22);
  CORE_GUARD_OR_RETURN(self);
  if (delayBeforeNextPlay) {
    auto pending23 = waitBeforeStartingNextPlayback();
    co_await std::move(pending23);
  }
}

bool FilePlayerPlayback::isClientBoundToFile(int64_t client, const QString& path) {
  const QString* bound = state_.clientFilePaths.find(client);
  return bound && logic_.playlist().isSamePath(*bound, path);
}

// The set gives each client once, although the active one is usually in the file map too.
std::vector<int64_t> FilePlayerPlayback::allClientPtrs() const {
  std::set<int64_t> clients;
  for (const auto& [path, client] : state_.fileClientPtrs.value()) {
    if (client > 0) clients.insert(client);
  }
  if (state_.activeClientPtr.value() > 0) clients.insert(state_.activeClientPtr.value());
  return {clients.begin(), clients.end()};
}

// Textures and their release.

std::vector<int64_t> FilePlayerPlayback::textureIdsForClient(int64_t client) const {
  std::vector<int64_t> textures;
  for (const auto& [texture, owner] : state_.textureClientPtrs.value()) {
    if (owner == client) textures.push_back(texture);
  }
  return textures;
}

// Quits a client and returns when its textures are gone or the limit has passed. With textures 11
// and 12, the detach of 11 leaves 12 in the set, and the detach of 12 completes the wait. The quit
// must be complete before the next file is opened.
QCoro::Task<void> FilePlayerPlayback::quitClientAndWaitTextureRelease(int64_t client) {
  if (client <= 0) co_return;
  endedClientPtrs_.erase(client);
  auto self = core::guard(&logic_);
  if (auto pending = pendingTextureDetachWaits_.find(client); pending != pendingTextureDetachWaits_.end()) {
    // A second caller joins the running wait and does not quit the client twice. Its own shared
    // pointer keeps the wait alive after the first caller erases the map entry.
    const std::shared_ptr<TextureDetachWaitState> wait = pending->second;
    co_await wait->wait();
    co_return;
  }
  std::set<int64_t> textures;
  for (const int64_t texture : textureIdsForClient(client)) {
    if (texture > 0) textures.insert(texture);
  }
  // No texture means no detach to wait for.
  if (textures.empty()) {
    detachClientRenderState(client);
    auto pending24 = logic_.player().quitRecordPlay(client, std::nullopt);
    (void)co_await std::move(pending24);
    co_return;
  }
  auto wait = std::make_shared<TextureDetachWaitState>();
  wait->textureIds = std::move(textures);
  // Registered before the quit, because textures may be detached while that call is still awaited.
  pendingTextureDetachWaits_[client] = wait;
  auto timedOut = std::make_shared<bool>(false);
  try {
    auto pending25 = logic_.player().quitRecordPlay(client, std::nullopt);
    (void)co_await std::move(pending25);
    CORE_GUARD_OR_RETURN(self);
    // Started after the quit has returned, so the limit covers only the wait for the textures.
    core::TimerHandle limit = core::Clock::instance().singleShot(kTextureReleaseLimit, &logic_, [wait, timedOut] {
      // A wait that finished in time must not be marked as timed out.
      if (wait->completed) return;
      *timedOut = true;
      wait->complete();
    });
    co_await wait->wait();
    limit.cancel();
    CORE_GUARD_OR_RETURN(self);
    if (*timedOut) {
      // No detach cleared the leftover textures, so they are taken out of the grid here.
      detachClientRenderState(client);
      wait->complete();
    }
  } catch (...) {
    // Others may have joined this wait; they must be let go when the quit fails.
    if (self) {
      pendingTextureDetachWaits_.erase(client);
      wait->complete();
    }
    throw;
  }
  pendingTextureDetachWaits_.erase(client);
}

// Forgets what is stored under the texture's id. The grid cells are not touched: the callers set
// those to -1 themselves.
void FilePlayerPlayback::dropTexture(int64_t texture) {
  state_.textureClientPtrs.remove(texture);
  state_.textureNativeSlots.remove(texture);
  state_.textureChannels.remove(texture);
  state_.videoControlStates.remove(texture);
  state_.textureTitles.remove(texture);
  if (state_.activeTextureId.value() == texture) state_.activeTextureId.set(-1);
}

void FilePlayerPlayback::detachClientRenderState(int64_t client) {
  if (client <= 0) return;
  // Collected first, since dropTexture removes entries from the very map this list is read from.
  const std::vector<int64_t> textures = textureIdsForClient(client);
  if (textures.empty()) return;
  state_.textureIds.update([&](auto& ids) {
    for (int64_t& id : ids) {
      if (std::find(textures.begin(), textures.end(), id) != textures.end()) id = -1;
    }
  });
  for (const int64_t texture : textures) dropTexture(texture);
  forceRefreshVideoLayout();
}

void FilePlayerPlayback::removeTextureState(int64_t texture) {
  if (texture <= 0) return;
  state_.textureIds.update([&](auto& ids) {
    for (int64_t& id : ids) {
      if (id == texture) id = -1;
    }
  });
  dropTexture(texture);
  forceRefreshVideoLayout();
}

// Ticks one texture off the client's wait. A detach for a client that nobody waits for is ignored.
void FilePlayerPlayback::notifyTextureDetached(std::optional<int64_t> client, int64_t texture) {
  if (!client || texture <= 0) return;
  const auto pending = pendingTextureDetachWaits_.find(*client);
  if (pending == pendingTextureDetachWaits_.end()) return;
  const std::shared_ptr<TextureDetachWaitState> wait = pending->second;
  wait->textureIds.erase(texture);
  if (wait->textureIds.empty()) wait->complete();
}

// Follows a texture that got a new id during the wait: {11, 12} with 11 replaced by 15 becomes
// {12, 15}. Without this the wait for 11 would last until the time limit.
void FilePlayerPlayback::moveTextureDetachWatcher(std::optional<int64_t> client, int64_t oldTexture,
                                                  int64_t newTexture) {
  if (!client || oldTexture <= 0 || newTexture <= 0) return;
  const auto pending = pendingTextureDetachWaits_.find(*client);
  if (pending == pendingTextureDetachWaits_.end()) return;
  auto& textures = pending->second->textureIds;
  // The new id is added only in exchange for one that was awaited.
  if (textures.erase(oldTexture) != 0) textures.insert(newTexture);
}

// Placement of a started picture.

int FilePlayerPlayback::resolveRecordPlayTargetSlot(int64_t client, int nativeSlot, int channel, int64_t texture) {
  const int* target = state_.clientTargetSlots.find(client);
  // Without a target slot the player's own choice stands, even when it is negative.
  if (!target) return nativeSlot;
  bool othersShown = false;
  const auto& ids = state_.textureIds.value();
  for (const int64_t other : textureIdsForClient(client)) {
    // Counts only textures that are in a cell now, and not the one being placed.
    if (other != texture && std::find(ids.begin(), ids.end(), other) != ids.end()) othersShown = true;
  }
  if (!othersShown && channel < 1) return *target;
  const int position = nativeSlot < 0 ? channel : nativeSlot;
  if (position >= 0 && position < kSlotCount) return position;
  if (channel >= 0 && channel < kSlotCount) return channel;
  return *target;
}

// Puts the channels of one file into their own cells once there are at least two. The first
// picture was placed in the target slot before the others were known: shown in 5 with native slot
// 0, it moves to 0.
void FilePlayerPlayback::normalizeMultiChannelClientSlots(int64_t client) {
  const std::vector<int64_t> textures = textureIdsForClient(client);
  if (textures.size() < 2) return;
  const QString* path = state_.clientFilePaths.find(client);
  for (const int64_t texture : textures) {
    const int* native = state_.textureNativeSlots.find(texture);
    const int* channel = state_.textureChannels.find(texture);
    // The native slot comes before the channel; a texture with neither is left where it is.
    const int position = native ? *native : channel ? *channel : -1;
    if (position < 0 || position >= kSlotCount) continue;
    // Looked up anew for each texture, since the moves before it may have overwritten its cell. If
    // two textures have each other's cells, the first takes the second's, and the second then
    // counts as not shown and takes the free one.
    const auto& ids = state_.textureIds.value();
    const auto shown = std::find(ids.begin(), ids.end(), texture);
    const int current = shown == ids.end() ? -1 : int(shown - ids.begin());
    if (position != current) {
      // Empties the old cell, so that the texture is not shown twice.
      if (current >= 0) state_.setTextureId(current, -1);
      state_.setTextureId(position, texture);
    }
    if (path && !path->isEmpty()) {
      const int number = channel ? *channel : position;
      state_.textureTitles.put(texture, fileNameOf(*path) + QStringLiteral(" CH") + QString::number(number + 1));
    }
  }
}

bool FilePlayerPlayback::isSlotUsingClientTexture(int slot, int64_t client) const {
  if (slot < 0 || slot >= kSlotCount) return false;
  const int64_t texture = state_.textureIds[size_t(slot)];
  const int64_t* owner = state_.textureClientPtrs.find(texture);
  // An empty cell holds -1, which is no texture.
  return texture > 0 && owner && *owner == client;
}

std::optional<QString> FilePlayerPlayback::slotFilePath(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return std::nullopt;
  return state_.fileSlots[size_t(slot)];
}

// Channel 1 of a.mp4 is titled "a.mp4 CH2"; channel 0 or below gives the name alone.
QString FilePlayerPlayback::titleForFileChannel(const QString& path, int channel) {
  const QString name = fileNameOf(path);
  return channel < 1 ? name : name + QStringLiteral(" CH") + QString::number(channel + 1);
}

// The switch overlay.

void FilePlayerPlayback::beginPlaybackSwitch(const QString& text) {
  // The text goes first, so that the overlay does not appear with the previous one.
  state_.switchingPlaybackText.set(text);
  state_.isSwitchingPlayback.set(true);
}

void FilePlayerPlayback::endPlaybackSwitch() {
  // Hidden before the text is emptied, so that no blank overlay is seen.
  state_.isSwitchingPlayback.set(false);
  state_.switchingPlaybackText.set(QString());
}

// Leaves the overlay up after the pause, for the start that follows to change its text and take it
// down.
QCoro::Task<void> FilePlayerPlayback::waitBeforeStartingNextPlayback() {
  state_.isSwitchingPlayback.set(true);
  state_.switchingPlaybackText.set(shell::trKey("开始播放下一个文件..."));
  auto pending26 = core::sleepFor(kPauseBetweenFiles);
  co_await std::move(pending26);
}

// Play, pause and restart.

std::shared_ptr<VideoControlState> FilePlayerPlayback::controlStateOf(int64_t texture) {
  if (const auto* known = state_.videoControlStates.find(texture)) return *known;
  auto created = std::make_shared<VideoControlState>();
  state_.videoControlStates.put(texture, created);
  return created;
}

// Plays or pauses the client behind a texture, or the active client when the texture has no owner.
// Playing an ended client goes through a restart instead.
QCoro::Task<void> FilePlayerPlayback::handlePlayPause(int64_t texture, bool play) {
  const int64_t* owner = state_.textureClientPtrs.find(texture);
  const int64_t client = owner ? *owner : state_.activeClientPtr.value();
  if (client <= 0) co_return;
  if (play && isClientPlaybackEnded(client)) {
    auto pending27 = restartEndedPlayback(client);
    co_await std::move(pending27);
    co_return;
  }
  auto self = core::guard(&logic_);
  // The player is told whether to pause, hence the negation: play = true sends false.
  auto pending28 = logic_.player().setPause(client, kRecordMode, !play, -1);
  const auto reply = co_await std::move(pending28);
  CORE_GUARD_OR_RETURN(self);
  if (!isTrue(reply)) co_return;
  // The pause holds for the whole client, so the buttons of all its channels change together.
  for (const int64_t id : textureIdsForClient(client)) controlStateOf(id)->isPlaying.set(play);
  if (play) logic_.events().ensurePlaybackProgressTimer();
  logic_.events().syncPlaybackProgressClock();
  forceRefreshVideoLayout();
}

bool FilePlayerPlayback::isClientPlaying(int64_t client) const {
  for (const int64_t texture : textureIdsForClient(client)) {
    const auto* control = state_.videoControlStates.find(texture);
    if (control && (*control)->isPlaying.value()) return true;
  }
  return false;
}

// Ended means marked as such, or progress at the full duration with nothing playing, such as 60 of
// 60 seconds. An unknown duration of 0 never counts as reached.
bool FilePlayerPlayback::isClientPlaybackEnded(int64_t client) const {
  if (client <= 0) return false;
  if (endedClientPtrs_.count(client) != 0) return true;
  const int duration = state_.currentDurationSeconds.value();
  return duration > 0 && state_.currentProgressSeconds.value() >= duration && !isClientPlaying(client);
}

QCoro::Task<void> FilePlayerPlayback::restartEndedPlayback(int64_t client) {
  const QString* bound = state_.clientFilePaths.find(client);
  // Copied, because retiring the old client removes the entry this pointer leads to.
  const QString path = bound ? *bound : state_.currentPlayingFile.value();
  if (path.isEmpty()) co_return;
  const int* target = state_.clientTargetSlots.find(client);
  const int slot = std::clamp(target ? *target : state_.activeSlot.value(), 0, kSlotCount - 1);
  // Asks for a new client but keeps the slot and the speed.
  auto pending29 = chainPlay(slot, path, true, state_.currentPlaySpeed.value());
  co_await std::move(pending29);
}

// Resets the state only: it quits no client and leaves the file-to-client map as it is.
void FilePlayerPlayback::clearCurrentPlaybackState() {
  logic_.events().stopPlaybackProgressTimer(true);
  endedClientPtrs_.clear();
  state_.currentPlayingFile.set(QString());
  state_.currentProgressSeconds.set(0);
  state_.currentDurationSeconds.set(0);
  state_.activeClientPtr.set(-1);
  state_.activeTextureId.set(-1);
  state_.currentPlaySpeed.set(1.0);
  state_.textureIds.assign(std::vector<int64_t>(kSlotCount, -1));
  state_.textureClientPtrs.clear();
  state_.textureNativeSlots.clear();
  state_.textureChannels.clear();
  state_.videoControlStates.clear();
  forceRefreshVideoLayout();
}

// List rows and covers.

bool FilePlayerPlayback::isPathPlayableForList(const QString& path) {
  if (path.isEmpty() || !hasVideoExtension(path)) return false;
  FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
  (void)record.revision.value();
  // Only a file known to be missing is refused; one not checked yet counts as playable.
  return record.exists != false;
}

// Prefers the active texture when it belongs to the client, else takes the client's first one in
// the map's order.
std::optional<int64_t> FilePlayerPlayback::snapshotTextureForClient(int64_t client) const {
  const int64_t active = state_.activeTextureId.value();
  const int64_t* owner = state_.textureClientPtrs.find(active);
  if (active > 0 && owner && *owner == client) return active;
  for (const auto& [texture, who] : state_.textureClientPtrs.value()) {
    if (texture > 0 && who == client) return texture;
  }
  return std::nullopt;
}

QCoro::Task<bool> FilePlayerPlayback::waitForSnapshotFile(QString file) {
  auto written = [&file] {
    const QFileInfo info(file);
    // The file may exist before anything is written to it, so an empty one does not count.
    return info.exists() && info.size() > 0;
  };
  const auto deadline = core::Clock::instance().monotonic() + kSnapshotLimit;
  while (core::Clock::instance().monotonic() < deadline) {
    if (written()) co_return true;
    auto pending30 = core::sleepFor(kSnapshotCheckInterval);
    co_await std::move(pending30);
  }
  // One last look, for a file that was written during the final sleep.
  co_return written();
}

}  // namespace file_player
