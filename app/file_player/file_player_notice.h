// The file player's short notices: a snack message titled "提示" with a translated text.
#pragma once

#include "core/overlay_messages.h"
#include "shell/translations/tr.h"

namespace file_player {

inline void snack(const char* text) { (void)core::Snack::show(shell::trKey(text), shell::trKey("提示")); }

}  // namespace file_player
