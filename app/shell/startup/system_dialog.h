// Messages shown before the app's own UI exists (another main window is running, a
// Store update is being installed), translated from the system locale without the
// UI's translation machinery. Shown as an in-process message box; where the Qt
// platform has no display a user could see ("offscreen", "minimal"), the title and
// the message are printed to standard error instead. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

class SystemDialog {
 public:
  static constexpr const char* kTitle = "应用提示";
  static constexpr const char* kAlreadyRunningMessage = "应用已在运行中，请检查系统托盘或后台任务栏。";

  // The table keys to try for a platform locale name ("zh-HK" -> zh_HK, zh_TW, en, zh_CN).
  static std::vector<std::string> preAppLocaleCandidates(const QString& localeName);
  // The first non-empty translation among the candidates of `localeName` (default: the
  // system locale), else the text itself.
  static QString trBeforeApp(const std::string& text);
  static QString trBeforeApp(const std::string& text, const QString& localeName);

  // Completes when the box has been closed (at once when it is only printed).
  static QCoro::Task<void> showMessage(const QString& title, const QString& message);
  // Completes once the box is on screen. The box belongs to this process: a caller that
  // ends the process right after should await showMessage instead.
  static QCoro::Task<void> showMessageDetached(const QString& title, const QString& message);
  // showMessage of the already-running texts, translated with trBeforeApp.
  static QCoro::Task<void> showAlreadyRunningDialog();

  // True when message boxes are printed instead of shown.
  static bool isHeadless();
  // Tests: real boxes also on the platforms that draw nowhere, so that a test can
  // close one as a user would.
  static void setBoxesWhenHeadless(bool on);
};

}  // namespace shell
