/*
 * Builds a picture's file name by cutting a path into folder, stem and extension and putting the
 * channel between the last two.
 */
#include "device_player/snapshot_path.h"

namespace device_player {

std::string MakeChannelSnapshotPath(const std::string& path, int32_t channel) {
  if (channel < 0) return {};
  const size_t slash = path.find_last_of("/\\");
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string folder = path.substr(0, name_start);
  if (!folder.empty() && (folder.back() == '\\')) folder.back() = '/';
  const std::string name = path.substr(name_start);
  // The dot is sought in the name alone: for channel 2, "a.b/pic" becomes "a.b/pic_2" and
  // "a.b/pic.jpg" becomes "a.b/pic_2.jpg".
  const size_t dot = name.find_last_of('.');
  // A leading dot names a hidden file, not an extension.
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  return folder + stem + "_" + std::to_string(channel) + extension;
}

}  // namespace device_player
