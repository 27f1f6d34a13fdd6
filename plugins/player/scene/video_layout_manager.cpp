// The manager itself: the process's instance, the start over the compositor, the
// build of its parts, and the user information with its per-user folder.
#include "scene/video_layout_manager.h"

#include <obs.h>

#include "scene/compositor_paths.h"
#include "scene/scene_log.h"
#include "scene/scene_renderer.h"

namespace player {

// The static is initialized once even when several threads make the first call. The instance is
// never deleted, so its destructor does not run at process exit.
VideoLayoutManager* VideoLayoutManager::GetInstance() {
  static VideoLayoutManager* const instance = new VideoLayoutManager(CompositorStart::Process());
  return instance;
}

VideoLayoutManager::VideoLayoutManager(CompositorStart& start) : start_(start), canvas_(start.canvas()) {}

// Members end in reverse order of declaration: output_ drops its showing count while the page
// scenes, declared before it, still exist.
VideoLayoutManager::~VideoLayoutManager() = default;

void VideoLayoutManager::SetViewAdapter(uint32_t adapter_index, uint64_t luid, const std::string& name) {
  start_.SetViewAdapter(adapter_index, luid, name);
}

bool VideoLayoutManager::InitializeOBS(const std::string& app_path, double dpi, const std::string& company_id,
                                       const std::string& product_name, const std::vector<int32_t>& pool_counts) {
  // Once built, the arguments of a later call are ignored. This check takes no lock; Build repeats
  // it under its mutex for callers that arrive together.
  if (built_) {
    SCENE_LOG(warn, "obs render engine already active");
    return true;
  }
  if (!start_.Start(StartOptions{app_path, company_id, product_name})) return false;
  return Build(dpi, pool_counts);
}

bool VideoLayoutManager::Build(double dpi, const std::vector<int32_t>& pool_counts) {
  std::lock_guard<std::mutex> guard(buildMutex_);
  if (built_) return true;
  if (!start_.active()) return false;
  // Read again because SetCanvas changes only the compositor start, not the copy taken in the
  // constructor.
  canvas_ = start_.canvas();
  dpi_ = dpi;
  BuildCellRects();
  pool_.Build(start_.dataPath(), static_cast<float>(canvas_.width), static_cast<float>(canvas_.height), 0, pool_counts);
  BuildScenes();
  ChooseOutputScene();
  // Set last, so that a reader who sees true finds the pool, the scenes and the output source in
  // place.
  built_ = true;
  return true;
}

void VideoLayoutManager::ShowingReference::Set(obs_source_t* source) {
  // Setting the same source again must not touch its count, which could otherwise drop to zero for
  // a moment. Only the showing count is held, not a reference, so the source must live until the
  // next Set or the destructor.
  if (source_ == source) return;
  if (source_ != nullptr) obs_source_dec_showing(source_);
  if (source != nullptr) obs_source_inc_showing(source);
  source_ = source;
}

obs_source_t* VideoLayoutManager::outputSource() const { return outputSource_.load(); }

// Tries the current mode first, then the modes from 0 upwards, and makes the first one with a
// scene current. If mode 0 is current but has none and mode 1 has one, currentMode_ becomes 1.
// With no scene at all the mode stays and the output source is null.
void VideoLayoutManager::ChooseOutputScene() {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  obs_scene_t* scene = CurrentPageSceneLocked(layoutTypeByMode_[currentMode_], currentMode_);
  for (int32_t mode = 0; scene == nullptr && mode < kModes; ++mode) {
    scene = CurrentPageSceneLocked(layoutTypeByMode_[mode], mode);
    if (scene != nullptr) currentMode_ = mode;
  }
  if (scene == nullptr) SCENE_LOG(warn, "No scene found for any layout type and mode!");
  output_.Set(scene != nullptr ? obs_scene_get_source(scene) : nullptr);
  outputSource_ = output_.get();
}

void VideoLayoutManager::UpdateUserInfo(const std::map<std::string, std::string>& info) {
  std::string id;
  std::string company;
  std::string product;
  {
    // Held for the assignment only: GetUserInfo below locks the same mutex, which is not
    // recursive.
    std::lock_guard<std::mutex> guard(userMutex_);
    userInfo_ = info;
  }
  id = GetUserInfo("id", "");
  company = GetUserInfo("company_name", "");
  product = GetUserInfo("product_name", "");
  // A non-empty id must be a single safe path component before it goes into a folder path; an
  // empty id is passed on as it is.
  const std::optional<std::string> folder =
      id.empty() || media::IsSafePathComponent(id) ? UserConfigPath(id, company, product) : std::nullopt;
  if (!folder) {
    SCENE_LOG(error, "Failed to get '%s' config directory.", id.c_str());
    return;
  }
  if (!MakeFolder(*folder)) {
    SCENE_LOG(error, "Make dir Err:%s", folder->c_str());
    return;
  }
  std::array<std::string, 2> caches;
  for (const bool cloud : {false, true}) {
    std::string path = *folder + (cloud ? "/RecordCloudPlayVideos" : "/RecordPlayVideos");
    const std::string given = GetUserInfo(cloud ? "record_cloud_play_videos_dir" : "record_play_videos_dir", "");
    if (!given.empty()) {
      // A relative path is refused before any folder is made for it, and the default under the
      // user folder stays in use.
      if (std::filesystem::path(given).is_absolute() && MakeFolder(given)) {
        path = given;
      } else {
        SCENE_LOG(error, "Unusable cache folder %s, caching under %s", given.c_str(), path.c_str());
      }
    }
    if (!MakeFolder(path)) SCENE_LOG(error, "Failed to create directory %s", path.c_str());
    caches[cloud ? 1 : 0] = std::move(path);
  }
  {
    // The folders are made before this lock is taken, so readers don't wait for the disk, and both
    // members change together.
    std::lock_guard<std::mutex> guard(userMutex_);
    userDir_ = *folder;
    recordCacheDirs_ = std::move(caches);
  }
  start_.SetFolderDefaults(*folder);
}

std::string VideoLayoutManager::GetUserInfo(const std::string& key, const std::string& fallback) const {
  std::lock_guard<std::mutex> guard(userMutex_);
  const auto it = userInfo_.find(key);
  // The fallback stands for a missing key only; a key stored with an empty value returns the empty
  // text.
  return it != userInfo_.end() ? it->second : fallback;
}

std::string VideoLayoutManager::userDir() const {
  std::lock_guard<std::mutex> guard(userMutex_);
  return userDir_;
}

std::string VideoLayoutManager::recordCacheDir(bool cloud) const {
  std::lock_guard<std::mutex> guard(userMutex_);
  return recordCacheDirs_[cloud ? 1 : 0];
}

}  // namespace player
