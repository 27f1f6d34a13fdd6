// A camera's firmware download as auto_download_file.cgi starts it: the file is
// fetched from http://<server><file> (loopback hosts only: a simulator talks to
// nothing else), and only a file that came whole is installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace camsim {

struct FirmwareUrl {
  std::string host;
  int port = 80;
  std::string path;
};

// The parts of an http:// address on a loopback host (127.0.0.0/8, "localhost"), or
// none for any other address.
std::optional<FirmwareUrl> loopbackFirmwareUrl(const std::string& server, const std::string& file);

// The number of bytes of a download that came whole (status 200, as many bytes as its
// Content-Length, at most `limit`), or none.
std::optional<int64_t> downloadWhole(const FirmwareUrl& url, int64_t limit);

}  // namespace camsim
