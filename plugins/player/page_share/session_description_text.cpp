#include "page_share/session_description_text.h"

namespace app_player_desktop {

std::string WithCrLfEnd(std::string sdp) {
  const size_t n = sdp.size();
  if (n >= 2 && sdp[n - 2] == '\r' && sdp[n - 1] == '\n') return sdp;
  if (n >= 1 && sdp[n - 1] == '\n') {
    sdp.insert(n - 1, 1, '\r');
  } else if (n >= 1 && sdp[n - 1] == '\r') {
    sdp.push_back('\n');
  } else {
    sdp += "\r\n";
  }
  return sdp;
}

}  // namespace app_player_desktop
