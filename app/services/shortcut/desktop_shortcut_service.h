// The client's desktop shortcut, through the runner's channel "app_desktop_shortcut"
// (the file work is the runner's): which display name and icon language to ask for,
// the one-time question of a packaged installation and its repair at every start,
// and creating the shortcut on demand (the system settings page) with a toast that
// tells how it went. UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "platform/channel_call.h"

namespace core {
class KvStore;
}

namespace services {

class IDesktopShortcutService {
 public:
  virtual ~IDesktopShortcutService() = default;
  // Once per installation (packaged only): offers to create the shortcut.
  virtual QCoro::Task<void> maybePromptOnFirstLaunch() = 0;
};

struct DesktopShortcutEnvironment {
  using Call = std::function<QCoro::Task<platform::ChannelReply>(std::string method,
                                                                 std::unique_ptr<engine::EncodableValue> arguments)>;
  Call call;
  std::function<core::KvStore*()> settingsBox;
  std::function<std::string()> packageAppName;
  std::function<std::string()> platformLocale;  // such as "zh_TW", "en_US"
  // A window to ask in and no other dialog open.
  std::function<bool()> canAsk;
  // The question "创建桌面快捷方式": true to create, false for later, none without an answer.
  std::function<QCoro::Task<std::optional<bool>>(QString title, QString text)> askToCreate;
  std::function<void(const QString& message)> showSuccess;
  std::function<void(const QString& message)> showError;

  // The runner's channel on the platform messenger, the settings box, the package
  // information, the system locale, the loading indicator's toasts. No question: the
  // pages install theirs.
  static DesktopShortcutEnvironment processDefaults();
};

class DesktopShortcutService final : public IDesktopShortcutService {
 public:
  static constexpr const char* kChannel = "app_desktop_shortcut";
  static constexpr const char* kPromptHandledKey = "desktopShortcutFirstPromptHandled";
  static constexpr const char* kFallbackBrand = "Ruvo Pro";
  static constexpr std::chrono::milliseconds kPromptDelay{600};

  explicit DesktopShortcutService(DesktopShortcutEnvironment environment);

  void setQuestion(std::function<QCoro::Task<std::optional<bool>>(QString, QString)> ask) {
    environment_.askToCreate = std::move(ask);
  }

  QCoro::Task<void> loadConfiguredBrand();
  std::string shortcutDisplayName() const;
  std::string shortcutIconLocale() const;
  QCoro::Task<bool> isPackagedApp();
  QCoro::Task<bool> exists();
  QCoro::Task<bool> repairIfNeeded();
  QCoro::Task<bool> create();
  QCoro::Task<void> maybePromptOnFirstLaunch() override;

 private:
  std::string brandName() const;
  bool chineseLanguage() const;
  std::unique_ptr<engine::EncodableValue> nameArguments() const;
  // A bool answer of the runner; absent counts as false.
  QCoro::Task<core::Result<bool>> askRunner(const char* method, std::unique_ptr<engine::EncodableValue> arguments);

  DesktopShortcutEnvironment environment_;
  std::optional<bool> isPackaged_;
  std::optional<std::string> nativeProductName_;
};

}  // namespace services
