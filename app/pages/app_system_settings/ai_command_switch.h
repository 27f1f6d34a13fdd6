// The system settings' external AI command switch: consent to its risk before it goes
// on, the per-user value stored and the pipe server started or stopped, the folder of
// the exported skill documents shown and copied. Off and silent in an edition without
// AI commands, except when the user tries to turn it on. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>

#include "pages/app_system_settings/app_system_settings_state.h"
#include "pages/app_system_settings/system_settings_environment.h"

namespace pages {

class AiCommandSwitch : public QObject {
 public:
  AiCommandSwitch(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment);

  void initAiCommandState();
  QCoro::Task<void> setAiCommandEnabled(bool enabled);
  void onClickCopyAiCommandDocsDir();

 private:
  void initDocsDirectory();
  void disableUnsupported(bool showMessage);
  QCoro::Task<void> showDocsGuide();

  std::shared_ptr<AppSystemSettingsState> state_;
  SystemSettingsEnvironment& environment_;
  bool askingConsent_ = false;  // the risk notice is open
};

}  // namespace pages
