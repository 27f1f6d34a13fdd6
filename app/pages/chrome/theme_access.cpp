/*
 * Passes on the theme that the widgets' own lookup returns.
 */
#include "pages/chrome/theme_access.h"

#include "widgets/device_list/views/view_assets.h"

namespace pages {

shell::AppThemeData currentTheme() { return widgets::currentTheme(); }

}  // namespace pages
