// The theme in effect for the shell's views (the registered theme controller's, else the
// light theme of the app colour) and the colour of a theme value, under the pages' names.
#pragma once

#include "widgets/device_list/views/view_assets.h"

namespace pages {

using widgets::colourOf;
using widgets::currentTheme;

}  // namespace pages
