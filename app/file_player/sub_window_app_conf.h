// The sub render window's route: "/main_multi_screen_video" with its page and binding,
// the only row of the sub-window process's route table.
#pragma once

#include "core/route.h"

namespace file_player {

class SubWindowAppConfig {
 public:
  static constexpr const char* kRoute = "/main_multi_screen_video";
  static core::RouteEntry getPage();
};

// Puts the sub render window's page into the shell's sub-window route table.
void registerSubWindowPages();

}  // namespace file_player
