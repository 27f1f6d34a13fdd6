// The file player's window and start: the stored preferences, the native player's start
// in the record mode (nine record sources, "<product> File Player"), the window size
// (saved 400 ms after the last resize, never while full screen or maximised), the keys
// (Escape leaves full screen; Delete runs the first delete action unless a dialog is
// open or a text field has the focus, where the key edits the text), full screen, the
// title and panel switches, and the closing road: every step has its own limit and a
// 5 s watchdog ends the process with 0 whatever hangs. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

#include "core/clock.h"
#include "core/subscription.h"

class QKeyEvent;

namespace engine {
class EventStream;
}

namespace file_player {

class FilePlayerAppLogic;
class FilePlayerAppState;

class FilePlayerWindow final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kWindowSizeKey = "desktop_file_player_window_size";
  static constexpr std::chrono::milliseconds kWindowSizeSaveDelay{400};
  static constexpr std::chrono::milliseconds kCloseWatchdog{5000};
  static constexpr std::chrono::milliseconds kCloseStepLimit{1000};
  static constexpr std::chrono::milliseconds kClosePlayLimit{2000};
  static constexpr std::chrono::milliseconds kQuitLimit{2000};

  explicit FilePlayerWindow(FilePlayerAppLogic& logic);
  ~FilePlayerWindow() override;

  // Window events, keys, the close button and the open bridge's requests.
  void listen();
  void restorePlayerPreferences();
  // "companyName" and "productName" ("<product> File Player").
  std::pair<QString, QString> filePlayerPathMetadata() const;
  QCoro::Task<void> initializeLocalReplayPlayer();

  void onWindowResize();
  void onWindowResized();
  void saveCurrentWindowSize();

  // True when the key was handled (Escape, Delete away from text fields).
  bool handleKeyPress(const QKeyEvent& event);
  bool handlingDeleteShortcut() const { return handlingDeleteShortcut_; }

  QCoro::Task<void> enterFullscreen();
  QCoro::Task<void> exitFullscreen();
  void toggleTitle();
  void togglePanel();
  void hideFloatingPanel();
  void setPanelPinned(bool pinned);

  // The close button: the closing road, once.
  void onWindowClose();
  QCoro::Task<void> closeFilePlayerWindow();
  QCoro::Task<void> stopAllFilePlaybackBeforeExit();
  void disposeListeners();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* topWindow() const;
  void endProcess(int code);

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  std::unique_ptr<engine::EventStream> playerEvents_;
  core::Subscription openRequests_;
  core::TimerHandle sizeTimer_;
  core::TimerHandle watchdog_;
  bool listening_ = false;
  bool listenersDisposed_ = false;
  bool handlingDeleteShortcut_ = false;
  bool ended_ = false;
};

}  // namespace file_player
