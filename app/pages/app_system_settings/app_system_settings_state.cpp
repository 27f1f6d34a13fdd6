/*
 * Seeds the close-action label and the four folder sizes with translated placeholders; the other
 * values keep the defaults from the class.
 */
#include "pages/app_system_settings/app_system_settings_state.h"

#include "translations/tr.h"

namespace pages {

AppSystemSettingsState::AppSystemSettingsState()
    : trayCloseActionLabel(shell::trKey("每次询问")),
      localVideoDirSize(shell::trKey("计算中...")),
      cloudVideoDirSize(shell::trKey("计算中...")),
      snapshotDirSize(shell::trKey("计算中...")),
      kqlogDirSize(shell::trKey("计算中...")) {}

}  // namespace pages
