#include "page_share/session_description_text.h"

#include <string_view>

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

std::string WithoutDescriptionLine(const std::string& error) {
  constexpr std::string_view kLine = ": line=";
  constexpr std::string_view kDescription = ", description=";
  const size_t line = error.find(kLine);
  if (line == std::string::npos) return error;
  // The description is the text's last part and one of the layer's own words; a quoted
  // line that holds the same marker comes before it.
  const size_t description = error.rfind(kDescription);
  std::string kept = error.substr(0, line);
  if (description != std::string::npos && description > line) kept += error.substr(description);
  return kept;
}

}  // namespace app_player_desktop
