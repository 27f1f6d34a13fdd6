// A file player controller over a fake player channel, the fake clock, a settings box
// of its own in a temporary folder and recorded dialogs, reveals and exits.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/overlay_messages.h"
#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_covers.h"
#include "file_player/file_player_deletion.h"
#include "file_player/file_player_history.h"
#include "file_player/file_player_images.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "file_player/file_player_window.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"

namespace file_player::testing {

using engine::EncodableList;
using engine::EncodableValue;

// Members are destroyed in reverse order, which the declarations rely on: logic_ comes after the
// player, channel, engine, box and clock it works with, and box_ after folder_, so the box is
// released before its folder is deleted. Values to be restored go into box_ before start() or
// ready().
class FilePlayerFixture : public ::testing::Test {
 protected:
  FilePlayerFixture() { platform::setPlatformMessenger(engine_.app_messenger()); }
  ~FilePlayerFixture() override {
    // The controller is closed while the player, clock and messenger still exist, and the global
    // messenger is cleared because engine_, from which it comes, is about to be destroyed.
    core::Snack::hide();
    if (logic_) logic_->onClose();
    logic_.reset();
    platform::setPlatformMessenger(nullptr);
  }

  void SetUp() override {
    // A fatal failure in SetUp() also keeps the test body from running, so a missing folder or box
    // fails by itself and no test meets a null box_.
    ASSERT_TRUE(folder_.isValid());
    box_ = core::KvStore::open(path("settings.sqlite").toStdString());
    ASSERT_NE(box_, nullptr);
    // Default success for these methods; a test adds answers for the ones it examines, such as
    // "snapshot" or "getFileAttribute".
    for (const char* method : {"initialOBS", "updateCurrMode", "setLayoutType", "setPageId", "playFileByPath",
                               "quitRecordPlay", "setReplaySpeed", "setPause", "switchAudio", "setAudioVolume",
                               "switchPosition"}) {
      channel_.answer(method, EncodableValue(true));
    }
  }

  QString path(const QString& name) const { return QDir(folder_.path()).filePath(name); }
  // Writes a non-empty file (with its folders) and returns its path.
  QString file(const QString& name) const {
    const QString where = path(name);
    QDir().mkpath(QFileInfo(where).absolutePath());
    QFile out(where);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("x");
    return where;
  }

  // The callbacks capture this and read the answer members when called, so a test can change
  // filesToPick_ or readOnlyAnswer_ after start() and the next question gets the new value. They
  // must not be used after the fixture is gone.
  FilePlayerNeeds needs() {
    FilePlayerNeeds needs;
    needs.player = &player_;
    needs.settingsBox = box_.get();
    needs.openRequests = &requests_;
    needs.pickFiles = [this](const QString& accept, const QStringList& extensions) {
      pickedWith_ = {accept, extensions};
      return filesToPick_;
    };
    needs.pickFolder = [this](const QString&) { return folderToPick_; };
    needs.revealFile = [this](QString where) -> QCoro::Task<bool> {
      revealed_ << where;
      co_return revealAnswer_;
    };
    needs.endProcess = [this](int code) { exits_.push_back(code); };
    needs.executableFolder = QStringLiteral("/opt/app");
    needs.productName = QStringLiteral("Ruvo Pro");
    needs.coverFolder = path(QStringLiteral("covers"));
    needs.askDelete = [this](DeleteQuestion question, QString where) -> QCoro::Task<DeleteAnswer> {
      asked_.emplace_back(question, where);
      // Two answers are held because the confirmation and the read-only question can be answered
      // differently in one deletion.
      co_return question == DeleteQuestion::confirmDelete ? confirmAnswer_ : readOnlyAnswer_;
    };
    return needs;
  }

  FilePlayerAppLogic& start(const QString& initialFile = {}, const QStringList& initialPlaylist = {}) {
    logic_ = std::make_shared<FilePlayerAppLogic>(initialFile, initialPlaylist, needs());
    logic_->onInit();
    return *logic_;
  }
  // Starts and brings the native player up.
  FilePlayerAppLogic& ready(const QString& initialFile = {}, const QStringList& initialPlaylist = {}) {
    FilePlayerAppLogic& logic = start(initialFile, initialPlaylist);
    // EXPECT and not ASSERT, since a function that returns a value cannot leave through a fatal
    // assertion; a failure is recorded and the test goes on.
    EXPECT_TRUE(testsupport::awaitTaskVoid(logic.window().initializeLocalReplayPlayer()));
    EXPECT_TRUE(logic.state().playerReady.value());
    return logic;
  }

  // A shown window for snack messages to appear in.
  void showSnackFrame() {
    frame_.resize(640, 480);
    frame_.show();
    QApplication::setActiveWindow(&frame_);
  }
  // The snack message's text; empty when none shows.
  static QString snackText() {
    if (!core::Snack::isShowing()) return {};
    // Searches by object name and takes a label only if it and its window are visible, so a hidden
    // leftover from an earlier message is not read.
    for (QWidget* widget : QApplication::allWidgets()) {
      auto* label = qobject_cast<QLabel*>(widget);
      if (label && label->objectName() == QLatin1String("overlayText") && label->isVisibleTo(label->window()) &&
          label->window()->isVisible()) {
        return label->text();
      }
    }
    return {};
  }

  FilePlayerAppState& state() { return logic_->state(); }
  void event(EncodableList items) { logic_->events().onPlayerCommandListener(EncodableValue(std::move(items))); }
  // "RecordPlayOK": texture t of handle h at native position n, channel c.
  void playOk(int64_t h, int64_t t, int n, std::optional<int> c = std::nullopt) {
    // An absent channel becomes an empty value and not 0, so it differs from channel 0; its place
    // in the list stays, which keeps the last item at index 5.
    event({EncodableValue(h), EncodableValue("RecordPlayOK"), EncodableValue(t), EncodableValue(int32_t(n)),
           c ? EncodableValue(int32_t(*c)) : EncodableValue(), EncodableValue(int32_t(0))});
  }
  // The player's file events name the file by the path it was asked to play:
  // "RecordFilePlayProgress_" + path (milliseconds played), "RecordFilePlayEnd_" + path,
  // "RecordFileLoadDone_" + path (with the length it measured, 0 for none).
  void fileEvent(int64_t h, const std::string& command, const QString& file, int64_t a = 0, int32_t seconds = 0) {
    // Command and path are joined with "_", so fileEvent(7, "RecordFilePlayEnd", "/v/a.mp4") sends
    // "RecordFilePlayEnd_/v/a.mp4" as item 1, with the amount in item 2 and the seconds in item 5.
    event({EncodableValue(h), EncodableValue(command + "_" + file.toStdString()), EncodableValue(a),
           EncodableValue(int64_t(0)), EncodableValue(int32_t(0)), EncodableValue(seconds)});
  }
  void progressOf(int64_t h, const QString& file, int64_t milliseconds) {
    fileEvent(h, "RecordFilePlayProgress", file, milliseconds);
  }
  void endOf(int64_t h, const QString& file) { fileEvent(h, "RecordFilePlayEnd", file); }
  // The path the player was last asked to play.
  QString playedPath() const {
    const EncodableList arguments = lastArguments("playFileByPath");
    // The path is the second argument; no call, a short list or a value of another type gives an
    // empty string.
    const auto* path = arguments.size() > 1 ? arguments[1].GetIf<std::string>() : nullptr;
    return path ? QString::fromStdString(*path) : QString();
  }
  void released(int64_t h, int64_t t) {
    event({EncodableValue(h), EncodableValue("RecordModeTextureSizeChanged"), EncodableValue(t), EncodableValue(int64_t(-1)),
           EncodableValue(int32_t(0)), EncodableValue(int32_t(0))});
  }
  size_t callCount(const std::string& method) const { return channel_.callsOf(method).size(); }
  // The arguments of the last call of `method`.
  EncodableList lastArguments(const std::string& method) const {
    const auto calls = channel_.callsOf(method);
    if (calls.empty()) return {};
    // A single plain argument is wrapped into a list of one, so tests can index the result alike.
    // With no call the list is empty, and an index into it would be out of range.
    const auto* list = calls.back().arguments.GetIf<EncodableList>();
    return list ? *list : EncodableList{EncodableValue(calls.back().arguments)};
  }
  // Runs the event loop until `done`, moving the fake clock by `step` each turn.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(0),
                int turns = 400) {
    // Events are processed before done is tested, and the clock moves only after it failed, so a
    // condition already true costs no fake time. With a step of 1 ms the default 400 turns cover
    // 400 ms; longer waits need a larger step or more turns.
    for (int i = 0; i < turns; ++i) {
      QCoreApplication::processEvents();
      if (done()) return true;
      if (step.count() > 0) clock_.advance(step);
      QTest::qWait(1);
    }
    return done();
  }

  testsupport::ScopedGlobalLocator locator_;
  core::FakeClock clock_;
  core::ScopedClock scoped_{clock_};
  QTemporaryDir folder_;
  std::unique_ptr<core::KvStore> box_;
  engine::Engine engine_;
  testsupport::FakePlayerChannel channel_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop player_{"libnone.so"};
  core::Subscribers<shell::FilePlayerOpenRequest> requests_;
  QStringList filesToPick_;
  QString folderToPick_;
  std::pair<QString, QStringList> pickedWith_;
  QStringList revealed_;
  bool revealAnswer_ = true;
  std::vector<int> exits_;
  std::vector<std::pair<DeleteQuestion, QString>> asked_;
  DeleteAnswer confirmAnswer_{true, false};
  DeleteAnswer readOnlyAnswer_{true, false};
  std::shared_ptr<FilePlayerAppLogic> logic_;
  QWidget frame_;
};

}  // namespace file_player::testing
