/*
 * Sorts the player's event lists by name: two record events maintain the cells and the maps keyed
 * by texture, and other names go on to the duration refresh and, for the active client alone, to
 * the progress state. The shown position has two sources: a report overwrites the estimate, and
 * the timer adds played time to it until the next report. Commands to the player are coroutines
 * that take a guard on the logic before waiting and check it before they touch a member again.
 * Speed, sound and volume enter the state once the player has accepted them, while a seek moves
 * the position first.
 */
#include "file_player/file_player_events.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_covers.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "player_binding/app_player_desktop.h"

namespace file_player {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using player_binding::isTrue;

// Upper limit of the formatted text, so the longest time shown is 24:00:00.
constexpr int kMaxFormattedSeconds = 86400;
// Speeds are doubles, so they are compared with a margin; it is far below the list's smallest gap
// of 0.25, so no speed matches two entries.
constexpr double kSpeedTolerance = 0.001;

// A number of the event truncated to an integer; none when missing, null or no number.
std::optional<int64_t> numberAt(const EncodableList& event, size_t index) {
  // An index past the end counts as a missing value, which lets callers read optional payload
  // entries without a size check of their own.
  if (index >= event.size()) return std::nullopt;
  const EncodableValue& value = event[index];
  if (const auto* small = value.GetIf<int32_t>()) return *small;
  if (const auto* big = value.GetIf<int64_t>()) return *big;
  if (const auto* real = value.GetIf<double>()) {
    // Casting a double outside the integer's range is undefined, so NaN, infinities and values
    // close to 2^63 (about 9.22e18) give none. Inside the range the fraction is cut toward zero:
    // -2.7 becomes -2.
    if (!std::isfinite(*real) || std::fabs(*real) > 9.0e18) return std::nullopt;
    return static_cast<int64_t>(*real);
  }
  return std::nullopt;
}

// Text is taken as it is and a number is written in decimal with its fraction cut (2.9 gives "2");
// a missing entry or another type gives an empty string.
QString textAt(const EncodableList& event, size_t index) {
  if (index >= event.size()) return {};
  if (const auto* text = event[index].GetIf<std::string>()) return QString::fromStdString(*text);
  if (const auto number = numberAt(event, index)) return QString::number(*number);
  return {};
}

// Saturates instead of wrapping: 5000000000 becomes 2147483647, not an unrelated smaller number.
int toInt(int64_t value) { return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Splits a message name at its first underscore, because the first group cannot contain one:
// "RecordFilePlayEnd_a_b.kq" gives "RecordFilePlayEnd" and "a_b.kq". A name without an underscore,
// or with nothing before or after it, does not match.
const QRegularExpression& fileCommandRegExp() {
  static const QRegularExpression pattern(QStringLiteral("^([^_]+)_(.+)$"));
  return pattern;
}

}  // namespace

FilePlayerEvents::FilePlayerEvents(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}

// A texture without a recorded owner falls back to the active client, so the result can still be 0
// or less; callers check for that.
int64_t FilePlayerEvents::clientOfTexture(int64_t texture) const {
  const int64_t* owner = state_.textureClientPtrs.find(texture);
  return owner ? *owner : state_.activeClientPtr.value();
}

void FilePlayerEvents::onPlayerCommandListener(const EncodableValue& value) {
  const auto* event = value.GetIf<EncodableList>();
  if (event == nullptr || event->size() < 2) return;
  const int64_t client = numberAt(*event, 0).value_or(-1);
  const QString name = textAt(*event, 1);
  if (name == QLatin1String("RecordPlayOK")) {
    // Texture and native slot are required (entries 2 and 3); the channel in entry 4 is optional,
    // so four entries are enough.
    if (event->size() >= 4) onRecordPlayOk(client, *event);
    return;
  }
  if (name == QLatin1String("RecordModeTextureSizeChanged")) {
    if (event->size() >= 4) onTextureSizeChanged(*event);
    return;
  }
  handlePlaybackMessage(name, client, *event);
}

void FilePlayerEvents::onRecordPlayOk(int64_t client, const EncodableList& event) {
  FilePlayerPlayback& playback = logic_.playback();
  const int64_t texture = numberAt(event, 2).value_or(-1);
  const int native = toInt(numberAt(event, 3).value_or(-1));
  // Without a channel in the event, the native slot number serves as the channel.
  const int channel = toInt(numberAt(event, 4).value_or(native));
  const int* target = state_.clientTargetSlots.find(client);
  // The expected slot serves only the path lookup below; the cell that shows the picture is the
  // one the playback resolves.
  const int expected = target ? *target : native;
  const int slot = playback.resolveRecordPlayTargetSlot(client, native, channel, texture);
  // An unresolved target leaves before any state has changed.
  if (slot < 0 || slot >= kSlotCount) return;
  // The client plays again, so the mark set by fileEnded is taken back.
  playback.endedClientPtrs().erase(client);
  // When the picture goes to another cell than the native one, and this client already uses the
  // native cell, the two trade places. With native 0, slot 2 showing texture 7 and a new texture
  // 9, cell 0 gets 7 and cell 2 gets 9. This has to happen before the target cell is overwritten,
  // or texture 7 would be lost.
  if (native != slot && native >= 0 && native < kSlotCount && playback.isSlotUsingClientTexture(native, client)) {
    state_.setTextureId(native, state_.textureIds[size_t(slot)]);
  }
  state_.setTextureId(slot, texture);
  state_.activeSlot.set(slot);
  state_.activeTextureId.set(texture);
  state_.textureClientPtrs.put(texture, client);
  state_.textureNativeSlots.put(texture, native);
  state_.textureChannels.put(texture, channel);
  // The path is looked up in three places: the file bound to the client, then the file of the
  // expected slot, then that of the resolved slot. If all are empty, the pictures still appear,
  // but title, current file and cover are left alone.
  const QString* bound = state_.clientFilePaths.find(client);
  QString path = bound ? *bound : playback.slotFilePath(expected).value_or(QString());
  if (path.isEmpty()) path = playback.slotFilePath(slot).value_or(QString());
  if (!path.isEmpty()) {
    path = logic_.playlist().normalize(path);
    state_.textureTitles.put(texture, FilePlayerPlayback::titleForFileChannel(path, channel));
    state_.currentPlayingFile.set(path);
    state_.selectedFilePath.set(path);
    if (const auto known = logic_.library().durationSecondsForFile(path)) state_.currentDurationSeconds.set(*known);
    // Launched, not awaited: the cover is fetched after its delay while the rest of this method
    // runs on.
    core::launch(logic_.covers().updateFromPlayer(client, path, channel, FilePlayerCovers::kStartDelay), "file player cover");
  }
  // A control already known for the texture is reused, so whoever holds the shared pointer sees
  // the new values.
  std::shared_ptr<VideoControlState> control;
  if (const auto* known = state_.videoControlStates.find(texture)) {
    control = *known;
  } else {
    control = std::make_shared<VideoControlState>();
    state_.videoControlStates.put(texture, control);
  }
  control->isPlaying.set(true);
  control->isListening.set(state_.audioOn.value());
  control->audioVolume.set(state_.audioVolume.value());
  control->playSpeed.set(state_.currentPlaySpeed.value());
  // Starts the timer if it is idle and sets the time base to now, so the wait before the pictures
  // came is not counted as played time.
  ensurePlaybackProgressTimer();
  syncPlaybackProgressClock();
  playback.normalizeMultiChannelClientSlots(client);
  playback.forceRefreshVideoLayout();
}

void FilePlayerEvents::onTextureSizeChanged(const EncodableList& event) {
  FilePlayerPlayback& playback = logic_.playback();
  const int64_t oldTexture = numberAt(event, 2).value_or(-1);
  const int64_t newTexture = numberAt(event, 3).value_or(-1);
  const int64_t* owner = state_.textureClientPtrs.find(oldTexture);
  // Copied out of the map, since both the release and the re-keying below remove the entry the
  // pointer refers to.
  const std::optional<int64_t> client = owner ? std::optional<int64_t>(*owner) : std::nullopt;
  // A new id below 1 means the texture was released without a successor: its state goes first,
  // then the detachment is announced.
  if (newTexture < 1) {
    playback.removeTextureState(oldTexture);
    playback.notifyTextureDetached(client, oldTexture);
    return;
  }
  const auto& ids = state_.textureIds.value();
  const auto shown = std::find(ids.begin(), ids.end(), oldTexture);
  // A texture that no cell shows is ignored, and an old id of 0 or less is turned away even if a
  // cell holds that number.
  if (shown == ids.end() || oldTexture <= 0) return;
  state_.setTextureId(int(shown - ids.begin()), newTexture);
  // Re-keys one map entry from the old texture to the new. The value is copied before the removal,
  // because the pointer leads into the map being changed.
  auto move = [&](auto& map) {
    if (const auto* value = map.find(oldTexture)) {
      auto copy = *value;
      map.remove(oldTexture);
      map.put(newTexture, copy);
    }
  };
  move(state_.textureClientPtrs);
  move(state_.videoControlStates);
  move(state_.textureTitles);
  move(state_.textureNativeSlots);
  move(state_.textureChannels);
  // The active texture follows the replacement; otherwise the progress tick would find no control
  // under the old id and stop advancing.
  if (state_.activeTextureId.value() == oldTexture) state_.activeTextureId.set(newTexture);
  playback.moveTextureDetachWatcher(client, oldTexture, newTexture);
  playback.forceRefreshVideoLayout();
}

// Trims the ends and turns backslashes into slashes, keeping upper and lower case: " C:\rec\a.kq "
// becomes "C:/rec/a.kq".
QString FilePlayerEvents::normalizeMessageFileValue(const QString& text) {
  QString value = text.trimmed();
  value.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return value;
}

void FilePlayerEvents::handlePlaybackMessage(const QString& name, int64_t client, const EncodableList& event) {
  const auto split = fileCommandRegExp().match(name);
  // A finished load is handled for whichever client reports it, before the active-client check in
  // updateProgressEvent. A file name that the playlist does not know falls back to the file in
  // play.
  if (split.hasMatch() && split.captured(1) == QLatin1String("RecordFileLoadDone")) {
    QString file = logic_.library().findPlaylistFileForMessage(split.captured(2)).value_or(QString());
    if (file.isEmpty()) file = state_.currentPlayingFile.value();
    // The length is entry 5, so the event needs six entries; a shorter one passes 0 seconds on.
    const int seconds = event.size() >= 6 ? toInt(numberAt(event, 5).value_or(0)) : 0;
    if (!file.isEmpty()) core::launch(logic_.library().refreshDurationForFile(file, seconds), "file player duration");
  }
  updateProgressEvent(name, client, event);
}

void FilePlayerEvents::setPositionFromMilliseconds(const EncodableList& event) {
  // Integer division drops the part of a second: 61999 ms shows 61. The clock is then re-based, so
  // the next tick counts from this report.
  state_.currentProgressSeconds.set(toInt(numberAt(event, 2).value_or(0) / 1000));
  syncPlaybackProgressClock();
}

void FilePlayerEvents::updateProgressEvent(const QString& name, int64_t client, const EncodableList& event) {
  // Reports of a client that was replaced meanwhile must not move the position or end the file now
  // in play.
  if (client <= 0 || client != state_.activeClientPtr.value()) return;
  if (name == QLatin1String("RecordFilePlayProgress")) {
    // While the user drags the position, reports must not pull it back.
    if (state_.isUserSeeking.value() || event.size() < 3) return;
    setPositionFromMilliseconds(event);
    return;
  }
  if (name == QLatin1String("RecordFilePlayEnd")) {
    fileEnded(client, state_.currentPlayingFile.value());
    return;
  }
  const auto split = fileCommandRegExp().match(name);
  if (!split.hasMatch()) return;
  const QString command = split.captured(1);
  FilePlayerLibrary& library = logic_.library();
  // The same two messages also come with the file name attached; these can additionally switch the
  // current file.
  if (command == QLatin1String("RecordFilePlayProgress")) {
    if (state_.isUserSeeking.value()) return;
    if (event.size() >= 3) setPositionFromMilliseconds(event);
    const std::optional<QString> file = library.findPlaylistFileForMessage(split.captured(2));
    if (!file) return;
    const QString& current = state_.currentPlayingFile.value();
    // Reports for the file already in play stop here, so the selection is not reset with each one.
    if (!current.isEmpty() && logic_.playlist().isSamePath(current, *file)) return;
    state_.currentPlayingFile.set(*file);
    state_.selectedFilePath.set(*file);
    if (const auto known = library.durationSecondsForFile(*file)) state_.currentDurationSeconds.set(*known);
  } else if (command == QLatin1String("RecordFilePlayEnd")) {
    // An unknown name in the message is taken to mean the file in play.
    fileEnded(client, library.findPlaylistFileForMessage(split.captured(2)).value_or(state_.currentPlayingFile.value()));
  }
}

void FilePlayerEvents::fileEnded(int64_t client, const QString& file) {
  // Read together with estimate_ before the clock is synchronised below, which overwrites the
  // estimate. For a kq file with a stored length of 60 and an estimate of 63.8, the shown time is
  // 60 and reached becomes 63.
  int reached = state_.currentProgressSeconds.value();
  // The shown time stops at the known duration; a recording that plays longer than its
  // stored length reached the clock's own count.
  if (fileExtOf(file) == QLatin1String("kq")) reached = std::max(reached, int(std::floor(estimate_)));
  // A file that ended before a whole second was counted shows its known duration instead of 0.
  state_.currentProgressSeconds.set(reached > 0 ? reached : state_.currentDurationSeconds.value());
  stopPlaybackProgressTimer();
  syncPlaybackProgressClock();
  if (!file.isEmpty()) {
    // With nothing counted there is no measured length, so the stored one is not corrected.
    if (fileExtOf(file) == QLatin1String("kq") && reached > 0) {
      core::launch(logic_.library().correctKqDurationFromPlayback(file, reached), "file player kq duration");
    }
    core::launch(logic_.covers().updateFromPlayer(client, file, std::nullopt), "file player cover");
  }
  logic_.playback().endedClientPtrs().insert(client);
  syncClientPlayingState(client, false);
  logic_.playback().forceRefreshVideoLayout();
}

void FilePlayerEvents::syncClientPlayingState(int64_t client, bool playing) {
  for (const int64_t texture : logic_.playback().textureIdsForClient(client)) {
    const auto* known = state_.videoControlStates.find(texture);
    std::shared_ptr<VideoControlState> control = known ? *known : std::make_shared<VideoControlState>();
    if (!known) state_.videoControlStates.put(texture, control);
    control->isPlaying.set(playing);
  }
  // The controls were changed through their pointers, which leaves the map's own entries as they
  // were; the empty update then runs on the map itself.
  state_.videoControlStates.update([](auto&) {});
}

// The progress clock.

void FilePlayerEvents::ensurePlaybackProgressTimer() {
  // Only an idle timer is started, so repeated calls do not add a second one; each call still
  // re-bases the clock.
  if (!progressTimer_.isActive()) {
    progressTimer_ = core::Clock::instance().repeating(kProgressTick, &logic_, [this] { tickPlaybackProgress(); });
  }
  syncPlaybackProgressClock();
}

void FilePlayerEvents::syncPlaybackProgressClock(std::optional<double> seconds) {
  // Estimate and time base are set together. Without an argument the estimate restarts from the
  // shown whole seconds, dropping any fraction gathered so far.
  estimate_ = seconds.value_or(double(state_.currentProgressSeconds.value()));
  tickAt_ = core::Clock::instance().monotonic();
}

void FilePlayerEvents::stopPlaybackProgressTimer(bool resetEstimate) {
  progressTimer_.cancel();
  progressTimer_ = {};
  // Without a time base, the first tick of a later run only records the time instead of counting
  // the whole pause.
  tickAt_.reset();
  if (resetEstimate) estimate_ = 0;
}

void FilePlayerEvents::tickPlaybackProgress() {
  if (state_.activeClientPtr.value() <= 0 || state_.currentPlayingFile.value().isEmpty()) return;
  const int64_t active = state_.activeTextureId.value();
  const auto* control = active >= 1 ? state_.videoControlStates.find(active) : nullptr;
  // While seeking, paused or without a control, each tick moves the time base along, so the idle
  // time is not added when playback goes on.
  if (state_.isUserSeeking.value() || control == nullptr || !(*control)->isPlaying.value()) {
    syncPlaybackProgressClock();
    return;
  }
  const auto now = core::Clock::instance().monotonic();
  if (!tickAt_) {
    tickAt_ = now;
    return;
  }
  // Measured time is used, not the nominal tick length, so a late tick loses nothing: 400 ms at
  // speed 2.0 adds 0.8 s.
  const auto elapsed = (now - *tickAt_).count();
  if (elapsed < 1) return;
  tickAt_ = now;
  estimate_ += double(elapsed) / 1000.0 * state_.currentPlaySpeed.value();
  const int duration = state_.currentDurationSeconds.value();
  // Only the shown value is limited to the duration; estimate_ runs on, which is how fileEnded
  // learns that a recording was longer than its stored length. A duration below 1 counts as
  // unknown and sets no limit.
  const double shown = duration >= 1 ? std::clamp(estimate_, 0.0, double(duration)) : estimate_;
  state_.currentProgressSeconds.set(int(std::floor(shown)));
}

QString FilePlayerEvents::formatProgressText(int seconds) {
  // Examples: -5 gives 00:00, 59 gives 00:59 and 3661 gives 01:01:01.
  const int s = std::clamp(seconds, 0, kMaxFormattedSeconds);
  const int hours = s / 3600;
  const int minutes = (s % 3600) / 60;
  const int rest = s % 60;
  auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  if (hours < 1) return two(minutes) + QLatin1Char(':') + two(rest);
  return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
}

QCoro::Task<void> FilePlayerEvents::seekToSeconds(int seconds) {
  const int64_t client = state_.activeClientPtr.value();
  const QString file = state_.currentPlayingFile.value();
  if (client <= 0 || file.isEmpty()) co_return;
  // Limited to 0 and, when known, the duration: 75 in a file of 60 seconds seeks to 60.
  int target = std::max(seconds, 0);
  const int duration = state_.currentDurationSeconds.value();
  if (duration >= 1) target = std::min(target, duration);
  // The new position is shown before the player answers, and the clock counts on from it.
  state_.currentProgressSeconds.set(target);
  syncPlaybackProgressClock(double(target));
  auto self = core::guard(&logic_);
  // Seeking plays the same file again from the target second, with the sound switch as it stands;
  // the reply is not evaluated.
  auto pending73 = logic_.player().playFileByPath(client, file.toStdString(), state_.audioOn.value(), target);
  (void)co_await std::move(pending73);
  CORE_GUARD_OR_RETURN(self);
  // Read after the wait, so a speed chosen meanwhile counts. The file was started anew, so any
  // speed other than 1.0 is sent again.
  const double speed = state_.currentPlaySpeed.value();
  if (speed != 1.0) {
    auto pending74 = logic_.player().setReplaySpeed(client, kRecordMode, speed);
    (void)co_await std::move(pending74);
    CORE_GUARD_OR_RETURN(self);
  }
  logic_.playback().forceRefreshVideoLayout();
}

// Speed.

const std::vector<double>& FilePlayerEvents::getSpeedList() {
  static const std::vector<double> speeds{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0};
  return speeds;
}

QCoro::Task<void> FilePlayerEvents::handleSpeedChange(int64_t texture, double speed) {
  auto pending75 = setReplaySpeed(speed, texture);
  co_await std::move(pending75);
}

QCoro::Task<void> FilePlayerEvents::setReplaySpeed(double speed, std::optional<int64_t> texture) {
  const int64_t client = state_.activeClientPtr.value();
  if (client <= 0) co_return;
  auto self = core::guard(&logic_);
  auto pending76 = logic_.player().setReplaySpeed(client, kRecordMode, speed);
  const auto reply = co_await std::move(pending76);
  CORE_GUARD_OR_RETURN(self);
  // After a refusal the state keeps the old speed, so the clock goes on at the rate it had.
  if (!isTrue(reply)) co_return;
  // The time base moves to now, so the time since the last tick is not multiplied by the new
  // speed.
  syncPlaybackProgressClock();
  state_.currentPlaySpeed.set(speed);
  // Chooses whose cells show the speed: the owner of the given texture, or of the active one when
  // none is given; without a recorded owner, the client that got the command.
  const int64_t asking = texture.value_or(state_.activeTextureId.value());
  const int64_t* owner = asking > 0 ? state_.textureClientPtrs.find(asking) : nullptr;
  const int64_t shown = owner ? *owner : client;
  for (const int64_t id : logic_.playback().textureIdsForClient(shown)) {
    const auto* known = state_.videoControlStates.find(id);
    std::shared_ptr<VideoControlState> control = known ? *known : std::make_shared<VideoControlState>();
    if (!known) state_.videoControlStates.put(id, control);
    control->playSpeed.set(speed);
  }
  logic_.playback().forceRefreshVideoLayout();
}

void FilePlayerEvents::onRightMouseDown(double x) {
  holdTimer_.cancel();
  if (state_.activeClientPtr.value() <= 0) return;
  // Besides the start point, this value marks the button as held; releasing clears it.
  holdStartX_ = x;
  holdBaseSpeed_ = state_.currentPlaySpeed.value();
  holdLastSpeed_ = holdBaseSpeed_;
  holdTimer_ = core::Clock::instance().singleShot(kHoldDelay, &logic_, [this] {
    // If a hold is already speeding, saving the speed now would store the hold speed as the one to
    // restore.
    if (state_.rightHoldSpeeding.value()) return;
    speedBeforeHold_ = state_.currentPlaySpeed.value();
    state_.rightHoldSpeeding.set(true);
    // Object and guard are passed as parameters, not captured: parameters live in the coroutine's
    // frame, while the captures of a temporary lambda would be gone after the first suspension.
    core::launch(
        [](FilePlayerEvents* events, QPointer<FilePlayerAppLogic> self) -> QCoro::Task<void> {
          auto pending77 = events->setReplaySpeed(events->state_.rightHoldSpeed.value());
          co_await std::move(pending77);
          CORE_GUARD_OR_RETURN(self);
          if (!events->holdStartX_) co_return;  // released meanwhile
          // Moves now count from the speed in force after the command; if the player refused it,
          // that is still the earlier one.
          events->holdBaseSpeed_ = events->state_.currentPlaySpeed.value();
          events->holdLastSpeed_ = events->holdBaseSpeed_;
        }(this, core::guard(&logic_)),
        "file player hold speed");
  });
}

void FilePlayerEvents::onRightMouseMove(double x) {
  if (!state_.rightHoldSpeeding.value() || !holdStartX_ || !holdBaseSpeed_) return;
  // Rounding makes the first step come at 18 px. From x 100 to 190 the offset is 2.5, so 3 steps:
  // a base of 1.0 (index 3) leads to index 6, speed 2.0.
  const double offset = (x - *holdStartX_) / kHoldStepPixels;
  const int steps = int(std::round(offset));  // halves away from zero
  const auto& speeds = getSpeedList();
  const int last = int(speeds.size()) - 1;
  // The base is the matching list entry, else the next faster one, else the last: 3.0 starts at
  // 4.0, and so does 5.0. The condition on base in both loops ends the search at the first hit.
  int base = -1;
  for (int i = 0; i <= last && base < 0; ++i) {
    if (std::fabs(speeds[size_t(i)] - *holdBaseSpeed_) <= kSpeedTolerance) base = i;
  }
  for (int i = 0; i <= last && base < 0; ++i) {
    if (speeds[size_t(i)] >= *holdBaseSpeed_) base = i;
  }
  if (base < 0) base = last;
  const double speed = speeds[size_t(std::clamp(base + steps, 0, last))];
  // Movement within the same step sends nothing. The speed is remembered before the player
  // answers, so a refused one is not repeated until the step changes.
  if (holdLastSpeed_ && std::fabs(speed - *holdLastSpeed_) <= kSpeedTolerance) return;
  holdLastSpeed_ = speed;
  core::launch(setReplaySpeed(speed), "file player hold speed");
}

void FilePlayerEvents::onRightMouseUpOrCancel() {
  holdTimer_.cancel();
  // Clearing the start point also stops a hold task still waiting for the player: it checks this
  // value before setting a new base.
  holdStartX_.reset();
  holdBaseSpeed_.reset();
  holdLastSpeed_.reset();
  // A press shorter than the hold delay ends here: the timer was cancelled and no speed was
  // changed.
  if (!state_.rightHoldSpeeding.value()) return;
  state_.rightHoldSpeeding.set(false);
  const double restored = speedBeforeHold_.value_or(1.0);
  speedBeforeHold_.reset();
  core::launch(setReplaySpeed(restored), "file player hold speed end");
}

// Does the same as a release, but the caller can await the restored speed. It has to start while
// the old client is still active, because setReplaySpeed commands the client that is active when
// it begins.
QCoro::Task<void> FilePlayerEvents::finishRightHoldSpeedBeforeSourceSwitch() {
  holdTimer_.cancel();
  holdStartX_.reset();
  holdBaseSpeed_.reset();
  holdLastSpeed_.reset();
  const double restored = speedBeforeHold_.value_or(1.0);
  speedBeforeHold_.reset();
  if (!state_.rightHoldSpeeding.value()) co_return;
  state_.rightHoldSpeeding.set(false);
  auto pending78 = setReplaySpeed(restored);
  co_await std::move(pending78);
}

// Sound.

QCoro::Task<void> FilePlayerEvents::handleAudioListen(int64_t texture, bool on) {
  const int64_t client = clientOfTexture(texture);
  if (client <= 0) co_return;
  auto self = core::guard(&logic_);
  auto pending79 = logic_.player().switchAudio(client, kRecordMode, on, -1);
  const auto reply = co_await std::move(pending79);
  CORE_GUARD_OR_RETURN(self);
  // A refused switch leaves the sound state as it was.
  if (!isTrue(reply)) co_return;
  syncAudioListenState(on);
  logic_.playback().forceRefreshVideoLayout();
}

void FilePlayerEvents::syncAudioListenState(bool on) {
  state_.audioOn.set(on);
  // The switch applies to the controls of all textures, not only to those of the client that was
  // asked.
  for (const auto& [texture, control] : state_.videoControlStates.value()) control->isListening.set(on);
  state_.videoControlStates.update([](auto&) {});
}

QCoro::Task<std::optional<bool>> FilePlayerEvents::handleAudioVolumeChange(int64_t texture, int volume) {
  const int64_t client = clientOfTexture(texture);
  // The result has three cases: true when accepted, false without a client or after a refusal, and
  // none when the call failed or the logic is gone.
  if (client < 1) co_return false;
  // Limited before sending, so the player, the state and the stored preference get the same
  // number.
  volume = std::clamp(volume, 0, kMaxAudioVolume);
  auto self = core::guard(&logic_);
  auto pending80 = logic_.player().setAudioVolume(client, kRecordMode, volume, -1);
  const auto reply = co_await std::move(pending80);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!reply.ok()) co_return std::nullopt;
  const bool accepted = isTrue(reply);
  // Preferences are saved only for a volume the player took.
  if (accepted) {
    syncAudioVolumeState(client, volume);
    auto pending81 = logic_.playlist().persistPlayerPreferences();
    co_await std::move(pending81);
  }
  co_return accepted;
}

void FilePlayerEvents::syncAudioVolumeState(int64_t client, int volume) {
  // Limited here as well, since this method can be called directly with an unchecked value.
  const int clamped = std::clamp(volume, 0, kMaxAudioVolume);
  state_.audioVolume.set(clamped);
  // The shared volume changes for good, but only this client's controls are updated; others take
  // it over when their pictures start.
  for (const int64_t texture : logic_.playback().textureIdsForClient(client)) {
    const auto* known = state_.videoControlStates.find(texture);
    std::shared_ptr<VideoControlState> control = known ? *known : std::make_shared<VideoControlState>();
    if (!known) state_.videoControlStates.put(texture, control);
    control->audioVolume.set(clamped);
  }
  state_.videoControlStates.update([](auto&) {});
}

QCoro::Task<void> FilePlayerEvents::applySavedAudioVolumeToClient(int64_t client) {
  if (client <= 0) co_return;
  // Sends the volume already held in the state to a client, so the preferences need no new save.
  // If the player refuses, state and controls stay as they are.
  const int volume = std::clamp(state_.audioVolume.value(), 0, kMaxAudioVolume);
  auto self = core::guard(&logic_);
  auto pending82 = logic_.player().setAudioVolume(client, kRecordMode, volume, -1);
  const auto reply = co_await std::move(pending82);
  CORE_GUARD_OR_RETURN(self);
  if (isTrue(reply)) syncAudioVolumeState(client, volume);
}

// The texture is ignored, because one volume serves all cells.
int FilePlayerEvents::getAudioVolume(int64_t) const { return state_.audioVolume.value(); }

void FilePlayerEvents::dispose() {
  // A pending hold must not fire after shutdown. No command goes to the player here, so a speed
  // raised by holding is not restored.
  holdTimer_.cancel();
  stopPlaybackProgressTimer(true);
}

}  // namespace file_player
