// The file player's short notices: a snack message titled "提示" with a text already
// translated where its key is written, so the key checker sees every key.
#pragma once

#include "core/overlay_messages.h"
#include "translations/tr.h"

namespace file_player {

inline void snack(const QString& text) { (void)core::Snack::show(text, shell::trKey("提示")); }

}  // namespace file_player
