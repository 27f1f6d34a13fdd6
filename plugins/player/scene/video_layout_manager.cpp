// The manager itself: the instance, the start of the compositor, the user
// information with its per-user folder, and the hand-over to the texture part.
#include "scene/video_layout_manager.h"

#include <obs.h>
#include <util/config-file.h>
#include <util/platform.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "media/path_component.h"
#include "scene/compositor_platform.h"
#include "scene/scene_log.h"
#include "scene/scene_renderer.h"
#include "scene/source_types.h"
#include "scene/texture_part.h"

namespace player {

namespace {

constexpr const char* kDefaultCompany = "com.tolmek";
constexpr const char* kDefaultProduct = "Corvane Durud";
constexpr const char* kDeviceSection = "RUVDevice";
constexpr const char* kFolderKeys[] = {"LiveSnapshot", "ReplaySnapshot", "LiveRecordSaveDir"};

// Set once the start has succeeded; the compositor starts once per process.
std::atomic<bool> g_engineActive{false};
std::mutex g_startMutex;

// Names from the app logic become folder names only when they cannot leave their
// folder; anything else counts as absent.
std::string NameOr(const std::string& name, const char* fallback) {
  return media::IsSafePathComponent(name) ? name : fallback;
}

// The per-user configuration path of a relative path, or nothing.
std::optional<std::string> UserConfigPath(const std::string& relative) {
  char path[1024];
  if (os_get_config_path(path, sizeof(path), relative.c_str()) < 0) return std::nullopt;
  return std::string(path);
}

// sub empty: the product folder alone; else company/product/sub.
std::optional<std::string> GetUserConfigPath(const std::string& sub, const std::string& company,
                                             const std::string& product) {
  const std::string product_name = NameOr(product, kDefaultProduct);
  if (sub.empty()) return UserConfigPath(product_name);
  return UserConfigPath(NameOr(company, kDefaultCompany) + "/" + product_name + "/" + sub);
}

bool MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return !error && std::filesystem::is_directory(path, error);
}

}  // namespace

VideoLayoutManager* VideoLayoutManager::GetInstance() {
  static VideoLayoutManager* const instance = new VideoLayoutManager();
  return instance;
}

VideoLayoutManager::VideoLayoutManager() : renderers_(std::make_shared<RendererTable>()) {
  for (auto& modes : pageTextureIds_) {
    for (auto& types : modes) types.fill(-1);
  }
}

bool VideoLayoutManager::engineActive() const { return g_engineActive; }

void VideoLayoutManager::SetViewAdapter(uint32_t adapter_index, uint64_t luid, const std::string& name) {
  viewAdapterIndex_ = adapter_index;
  viewAdapterLuid_ = luid;
  viewAdapterName_ = name;
  sharedTextureGate_ = false;
  viewAdapterKnown_ = luid != 0;
  SCENE_LOG(info, "[LiveSceneD3D11][Adapter] Fluxor adapter resolved, obsIndex=%u luid=0x%016llx name=%s",
            adapter_index, static_cast<unsigned long long>(luid), name.c_str());
}

bool VideoLayoutManager::InitializeOBS(const std::string& app_path, double dpi, const std::string& company_id,
                                       const std::string& product_name, const std::vector<int32_t>& pool_counts) {
  std::lock_guard<std::mutex> start(g_startMutex);
  if (g_engineActive) {
    SCENE_LOG(warn, "obs render engine already active");
    return true;
  }
  appPath_ = app_path;
  configDir_ = appPath_ + "/data/osconfig/";
  const std::string relative =
      NameOr(company_id, kDefaultCompany) + "/" + NameOr(product_name, kDefaultProduct) + "/osconfig";
  if (const std::optional<std::string> path = UserConfigPath(relative)) {
    configDir_ = *path;
    if (configDir_.empty() || (configDir_.back() != '/' && configDir_.back() != '\\')) configDir_ += "/";
  }
  if (!MakeFolder(configDir_)) {
    SCENE_LOG(error, "Failed to create directory %s", configDir_.c_str());
    return false;
  }
  if (!StartCompositor()) return false;
  OpenSettingsFile(product_name);
  sharedTextureGate_ = false;
  dataPath_ = appPath_ + "/data/libobs/";
  obs_add_data_path(dataPath_.c_str());
  ResetVideo();
  obs_add_tick_callback(GuardCompositorExitTick, nullptr);
  LoadAppModules();
  dpi_ = dpi;
  obs_enter_graphics();
  gs_render_start(true);
  gs_vertex2f(0.0f, 0.0f);
  gs_vertex2f(0.0f, 1.0f);
  gs_vertex2f(1.0f, 0.0f);
  gs_vertex2f(1.0f, 1.0f);
  unitBox_ = gs_render_save();
  obs_leave_graphics();
  BuildCellRects(static_cast<int32_t>(canvas_.width), static_cast<int32_t>(canvas_.height));
  BuildScenes(0, pool_counts);
  ChooseOutputScene();
  g_engineActive = true;
  return true;
}

bool VideoLayoutManager::StartCompositor() {
  if (obs_initialized()) return true;
  if (!PrepareCompositorPlatform()) return false;
  RouteCompositorLog();
  if (!obs_startup("en", configDir_.c_str(), nullptr)) return false;
  RegisterSceneSourceTypes();
  return true;
}

void VideoLayoutManager::OpenSettingsFile(const std::string& product_name) {
  if (settingsFile_ != nullptr) {
    config_close(settingsFile_);
    settingsFile_ = nullptr;
  }
  const std::string path = configDir_ + "basic.ini";
  const int result = config_open(&settingsFile_, path.c_str(), CONFIG_OPEN_ALWAYS);
  if (result != CONFIG_SUCCESS) {
    SCENE_LOG(warn, "Failed to open %s: %d", path.c_str(), result);
    settingsFile_ = nullptr;
    return;
  }
  const std::optional<std::string> folder = UserConfigPath(NameOr(product_name, kDefaultProduct));
  if (!folder) return;
  if (!MakeFolder(*folder)) {
    SCENE_LOG(error, "Failed to create directory %s", folder->c_str());
    return;
  }
  for (const char* key : kFolderKeys) config_set_default_string(settingsFile_, kDeviceSection, key, folder->c_str());
}

void VideoLayoutManager::ResetVideo() {
  graphicsModule_ = kGraphicsModule;
  obs_video_info video{};
  video.graphics_module = graphicsModule_.c_str();
  video.fps_num = canvas_.framesPerSecond;
  video.fps_den = 1;
  video.base_width = video.output_width = canvas_.width;
  video.base_height = video.output_height = canvas_.height;
  video.output_format = VIDEO_FORMAT_RGBA;
  video.gpu_conversion = true;
  video.colorspace = VIDEO_CS_601;
  video.range = VIDEO_RANGE_PARTIAL;
  video.scale_type = OBS_SCALE_BILINEAR;
  video.adapter = viewAdapterKnown_ ? viewAdapterIndex_ : 0;
  const int result = obs_reset_video(&video);
  if (result == OBS_VIDEO_SUCCESS) {
    sharedTextureGate_ = VerifyViewAdapter();
  } else if (result == OBS_VIDEO_CURRENTLY_ACTIVE) {
    SCENE_LOG(warn, "Tried to reset when already active");
  }
}

// GPU textures are never shared with the UI on this platform: the compositor draws
// with OpenGL and every scene texture is a pixel buffer.
bool VideoLayoutManager::VerifyViewAdapter() const {
  if (!viewAdapterKnown_) return false;
  SCENE_LOG(warn, "[LiveSceneD3D11][Adapter] OBS is not using D3D11, module=%s, fallback to PixelBuffer",
            graphicsModule_.c_str());
  return false;
}

// Modules of the application's own folder only; the compositor's stock plugin
// folders are never searched.
void VideoLayoutManager::LoadAppModules() {
  namespace fs = std::filesystem;
  SCENE_LOG(info, "--------------load-modules--------------");
  std::vector<std::string> failed;
  std::error_code error;
  const fs::path folder = fs::path(appPath_) / "obs-plugins";
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".so") continue;
    const std::string name = it->path().stem().string();
    const std::string data = (fs::path(appPath_) / "data" / "obs-plugins" / name).string();
    obs_module_t* module = nullptr;
    if (obs_open_module(&module, it->path().c_str(), data.c_str()) != MODULE_SUCCESS || !obs_init_module(module)) {
      failed.push_back(name);
    }
  }
  if (failed.empty()) {
    SCENE_LOG(info, "OBS module load failures: none");
  }
  for (const std::string& name : failed) {
    if (!name.empty()) SCENE_LOG(warn, "OBS module load failed: %s", name.c_str());
  }
}

void VideoLayoutManager::ChooseOutputScene() {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  obs_scene_t* scene = CurrentPageSceneLocked(layoutTypeByMode_[currentMode_], currentMode_);
  for (int32_t mode = 0; scene == nullptr && mode < kModes; ++mode) {
    scene = CurrentPageSceneLocked(layoutTypeByMode_[mode], mode);
    if (scene != nullptr) currentMode_ = mode;
  }
  if (scene == nullptr) SCENE_LOG(warn, "No scene found for any layout type and mode!");
  ShowOutputLocked(scene != nullptr ? obs_scene_get_source(scene) : nullptr);
}

void VideoLayoutManager::UpdateUserInfo(const std::map<std::string, std::string>& info) {
  userInfo_ = info;
  const std::string id = GetUserInfo("id", "");
  const std::string company = GetUserInfo("company_name", "");
  const std::string product = GetUserInfo("product_name", "");
  const std::optional<std::string> folder =
      id.empty() || media::IsSafePathComponent(id) ? GetUserConfigPath(id, company, product) : std::nullopt;
  if (!folder) {
    SCENE_LOG(error, "Failed to get '%s' config directory.", id.c_str());
    return;
  }
  if (!MakeFolder(*folder)) {
    SCENE_LOG(error, "Make dir Err:%s", folder->c_str());
    return;
  }
  {
    std::lock_guard<std::mutex> guard(userDirMutex_);
    userDir_ = *folder;
  }
  if (settingsFile_ != nullptr) {
    for (const char* key : kFolderKeys) config_set_default_string(settingsFile_, kDeviceSection, key, folder->c_str());
  }
  for (const char* sub : {"/RecordPlayVideos", "/RecordCloudPlayVideos"}) {
    const std::string path = *folder + sub;
    if (!MakeFolder(path)) SCENE_LOG(error, "Failed to create directory %s", path.c_str());
  }
}

std::string VideoLayoutManager::GetUserInfo(const std::string& key, const std::string& fallback) const {
  const auto it = userInfo_.find(key);
  return it != userInfo_.end() ? it->second : fallback;
}

std::string VideoLayoutManager::userDir() const {
  std::lock_guard<std::mutex> guard(userDirMutex_);
  return userDir_;
}

void VideoLayoutManager::SetTexturePart(std::shared_ptr<TexturePart> part) {
  std::lock_guard<std::mutex> guard(textureImplMutex_);
  if (textureImpl_ == nullptr) textureImpl_ = std::move(part);
}

int64_t VideoLayoutManager::RegisterRetainedTexture(std::function<void*(void*, int32_t*, int32_t*)> provider,
                                                    void* owner, std::function<void(void*)> release,
                                                    std::function<std::shared_ptr<void>(void*)> retain) {
  std::shared_ptr<TexturePart> part;
  {
    std::lock_guard<std::mutex> guard(textureImplMutex_);
    part = textureImpl_;
  }
  if (part == nullptr || !provider || !release || !retain) return -1;
  return part->RegisterRetainedTexture(std::move(provider), owner, std::move(release), std::move(retain));
}

bool VideoLayoutManager::MarkTextureFrameAvailable(int64_t texture_id) {
  if (shuttingDown_) return false;
  std::shared_ptr<TexturePart> part;
  {
    std::lock_guard<std::mutex> guard(textureImplMutex_);
    part = textureImpl_;
  }
  return part != nullptr && part->MarkTextureFrameAvailable(texture_id);
}

bool VideoLayoutManager::UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) {
  std::shared_ptr<TexturePart> part;
  {
    std::lock_guard<std::mutex> guard(textureImplMutex_);
    part = textureImpl_;
  }
  if (part == nullptr) {
    if (done) done(false);
    return false;
  }
  return part->UnregisterTexture(texture_id, std::move(done));
}

}  // namespace player
