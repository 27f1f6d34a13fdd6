// The two viewport functions exported by the native player library, called directly.
// The library is the one the process already loaded: it is found among the loaded
// objects by its file name and opened by its full path without loading (RTLD_NOLOAD),
// never looked up through the library search path. A failed open or lookup is tried
// again on the next call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace player_binding {

inline constexpr const char* kPlayerLibraryFileName = "libdesk_player_plugin.so";

class ViewportEntryPoints {
 public:
  explicit ViewportEntryPoints(std::string libraryFileName);
  ~ViewportEntryPoints();
  ViewportEntryPoints(const ViewportEntryPoints&) = delete;
  ViewportEntryPoints& operator=(const ViewportEntryPoints&) = delete;

  // The native results (1 applied, 0 refused), or none when the function is unavailable.
  std::optional<int32_t> setTransform(int32_t mode, int32_t layoutType, int32_t position, double scale,
                                      double offsetX, double offsetY);
  std::optional<int32_t> resetTransform(int32_t mode, int32_t layoutType, int32_t position);

  // The full path of a loaded object whose file name is `fileName`, or "".
  static std::string loadedPath(const std::string& fileName);

 private:
  using SetFn = int32_t (*)(int32_t, int32_t, int32_t, double, double, double);
  using ResetFn = int32_t (*)(int32_t, int32_t, int32_t);
  void* symbol(const char* name);

  std::string fileName_;
  void* library_ = nullptr;
  SetFn set_ = nullptr;
  ResetFn reset_ = nullptr;
};

}  // namespace player_binding
