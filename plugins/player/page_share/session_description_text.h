// The end of a session description text as the WebRTC layer expects it, and error texts
// fit for a log line.
#pragma once

#include <string>

namespace app_player_desktop {

// The text with exactly one CR LF at its end: a lone LF gets its CR, a lone CR its
// LF, and a text without a line end (also an empty one) gains CR LF. Line ends
// inside the text are left as they are.
std::string WithCrLfEnd(std::string sdp);

// An error text without the description line it may quote (": line=<text>", up to its
// ", description=" part): a line of a description can carry its ICE password, its
// fingerprint or a candidate, which stay out of the log. Other texts are kept whole.
std::string WithoutDescriptionLine(const std::string& error);

}  // namespace app_player_desktop
