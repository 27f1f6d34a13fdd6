#include "player_binding/viewport_entry_points.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace player_binding {
namespace {

struct Search {
  const std::string* fileName;
  std::string found;
};

int visitLoadedObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  const char* path = info->dlpi_name;
  if (path == nullptr || path[0] != '/') return 0;
  const char* slash = std::strrchr(path, '/');
  if (*search->fileName == (slash + 1)) {
    search->found = path;
    return 1;
  }
  return 0;
}

}  // namespace

ViewportEntryPoints::ViewportEntryPoints(std::string libraryFileName) : fileName_(std::move(libraryFileName)) {}

ViewportEntryPoints::~ViewportEntryPoints() {
  if (library_ != nullptr) dlclose(library_);
}

std::string ViewportEntryPoints::loadedPath(const std::string& fileName) {
  Search search{&fileName, {}};
  dl_iterate_phdr(visitLoadedObject, &search);
  return search.found;
}

void* ViewportEntryPoints::symbol(const char* name) {
  if (library_ == nullptr) {
    const std::string path = loadedPath(fileName_);
    if (path.empty()) return nullptr;
    // Takes a reference to the loaded object only; loads nothing.
    library_ = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (library_ == nullptr) return nullptr;
  }
  return dlsym(library_, name);
}

std::optional<int32_t> ViewportEntryPoints::setTransform(int32_t mode, int32_t layoutType, int32_t position,
                                                         double scale, double offsetX, double offsetY) {
  if (set_ == nullptr) set_ = reinterpret_cast<SetFn>(symbol("AppPlayerDesktopSetSceneItemViewportTransform"));
  if (set_ == nullptr) return std::nullopt;
  return set_(mode, layoutType, position, scale, offsetX, offsetY);
}

std::optional<int32_t> ViewportEntryPoints::resetTransform(int32_t mode, int32_t layoutType, int32_t position) {
  if (reset_ == nullptr) {
    reset_ = reinterpret_cast<ResetFn>(symbol("AppPlayerDesktopResetSceneItemViewportTransform"));
  }
  if (reset_ == nullptr) return std::nullopt;
  return reset_(mode, layoutType, position);
}

}  // namespace player_binding
