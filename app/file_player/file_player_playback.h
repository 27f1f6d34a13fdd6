// The file player's playback core: layouts and pages of the nine slots, which file sits
// in which slot, the client handle that names each opened file to the native player
// (from 87654, never reused), the chain that runs one play at a time, the switch from
// one file to the next (quit the old handle, wait at most 2 s for its pictures to be
// released, pause 1 s, open the new one), pause, restart after the end, and the
// bookkeeping of the textures that show each handle's pictures. Every native call uses
// mode 1, the record mode. UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "file_player/file_player_app_state.h"
#include "pages/app_video_preview/serial_chain.h"

namespace file_player {

class FilePlayerAppLogic;

inline constexpr int kRecordMode = 1;

class FilePlayerPlayback {
 public:
  static constexpr int64_t kFirstClientPtr = 87654;
  static constexpr std::chrono::milliseconds kTextureReleaseLimit{2000};
  static constexpr std::chrono::milliseconds kPauseBetweenFiles{1000};
  static constexpr std::chrono::milliseconds kSnapshotCheckInterval{120};
  static constexpr std::chrono::milliseconds kSnapshotLimit{2000};

  explicit FilePlayerPlayback(FilePlayerAppLogic& logic);
  ~FilePlayerPlayback();

  // Layouts and pages.
  static int cellsOf(LayoutMode mode);
  static LayoutMode modeOfCells(int cells);
  QCoro::Task<void> setLayoutMode(LayoutMode mode);
  QCoro::Task<void> setLayout(int cells);
  QCoro::Task<void> updatePlayerPage(int page, int layoutCode);
  void selectSlot(int slot);
  QCoro::Task<void> handleVideoSwap(int from, int to);
  void forceRefreshVideoLayout();

  // Assigning and playing.
  QCoro::Task<void> assignFileToCurrentSlot(QString path);
  QCoro::Task<void> playFileInSlot(int slot, QString path);
  QCoro::Task<void> playInitialSlots();
  // Completes once every play asked for so far has ended.
  QCoro::Task<void> pendingPlayTask();

  // Client handles.
  int64_t ensureClientPtrForFile(const QString& path);
  QCoro::Task<void> retireClientForFile(QString path);
  QCoro::Task<void> releaseFileClientIfUnused(QString path, bool delayBeforeNextPlay = false,
                                              bool updateCoverBeforeRelease = true);
  bool isClientBoundToFile(int64_t client, const QString& path);
  std::set<int64_t>& endedClientPtrs() { return endedClientPtrs_; }

  // Textures and their release.
  std::vector<int64_t> textureIdsForClient(int64_t client) const;
  QCoro::Task<void> quitClientAndWaitTextureRelease(int64_t client);
  void detachClientRenderState(int64_t client);
  void removeTextureState(int64_t texture);
  void notifyTextureDetached(std::optional<int64_t> client, int64_t texture);
  void moveTextureDetachWatcher(std::optional<int64_t> client, int64_t oldTexture, int64_t newTexture);
  bool isWaitingForTextureRelease(int64_t client) const { return pendingTextureDetachWaits_.count(client) != 0; }

  // Placement of a started picture.
  int resolveRecordPlayTargetSlot(int64_t client, int nativeSlot, int channel, int64_t texture);
  void normalizeMultiChannelClientSlots(int64_t client);
  bool isSlotUsingClientTexture(int slot, int64_t client) const;
  std::optional<QString> slotFilePath(int slot) const;
  static QString titleForFileChannel(const QString& path, int channel);

  // The switch overlay.
  void beginPlaybackSwitch(const QString& text);
  void endPlaybackSwitch();
  QCoro::Task<void> waitBeforeStartingNextPlayback();

  // Play, pause and restart.
  QCoro::Task<void> handlePlayPause(int64_t texture, bool play);
  QCoro::Task<void> restartEndedPlayback(int64_t client);
  bool isClientPlaying(int64_t client) const;
  bool isClientPlaybackEnded(int64_t client) const;
  void clearCurrentPlaybackState();

  // List rows and covers.
  bool isPathPlayableForList(const QString& path);
  std::optional<int64_t> snapshotTextureForClient(int64_t client) const;
  static QCoro::Task<bool> waitForSnapshotFile(QString file);

  // Every handle known (the files' and the active one), each once, above 0.
  std::vector<int64_t> allClientPtrs() const;

 private:
  // Drops what the state keeps of a client (its slot, file, end mark, the active one).
  void forgetClient(int64_t client);
  QCoro::Task<void> playFileInSlotInternal(int slot, QString path, bool forceNewClient,
                                           std::optional<double> initialSpeed);
  QCoro::Task<void> chainPlay(int slot, QString path, bool forceNewClient, std::optional<double> initialSpeed);
  void dropTexture(int64_t texture);
  std::shared_ptr<VideoControlState> controlStateOf(int64_t texture);

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  pages::SerialChain chain_{"file player play"};
  int64_t nextClientPtrSeed_ = kFirstClientPtr;
  std::map<int64_t, std::shared_ptr<TextureDetachWaitState>> pendingTextureDetachWaits_;
  std::set<int64_t> endedClientPtrs_;
};

}  // namespace file_player
