// The end of a session description text as the WebRTC layer expects it.
#pragma once

#include <string>

namespace app_player_desktop {

// The text with exactly one CR LF at its end: a lone LF gets its CR, a lone CR its
// LF, and a text without a line end (also an empty one) gains CR LF. Line ends
// inside the text are left as they are.
std::string WithCrLfEnd(std::string sdp);

}  // namespace app_player_desktop
