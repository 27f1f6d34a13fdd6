// The sub render window's binding: registers its controller.
#pragma once

namespace file_player {

class SubWindowAppBinding {
 public:
  static void dependencies();
};

}  // namespace file_player
