/*
 * Brings libobs up in a fixed order: configuration folder, library, settings file, data path,
 * video, application modules, then the shared vertex buffer. One mutex guards all the state, and
 * the public methods take it while the private helpers expect it to be held. Canvas and adapter
 * choices are only stored at first and take effect when the video settings are built during the
 * start. Later callers read copies of the results through the getters.
 */
#include "scene/compositor_start.h"

#include <obs.h>
#include <util/config-file.h>
#include <util/platform.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "scene/cloud_fetch_settings.h"
#include "scene/compositor_paths.h"
#include "scene/compositor_platform.h"
#include "scene/scene_log.h"
#include "scene/source_types.h"

namespace player {

namespace {

constexpr const char* kDeviceSection = "RUVDevice";
// libobs's own main view is never shown or read: the scene textures draw the
// pages on our canvas (CanvasSettings) at the size they are shown. libobs still
// clears its main view on every tick, so it is kept this small.
constexpr uint32_t kLibraryViewWidth = 64;
constexpr uint32_t kLibraryViewHeight = 36;
constexpr const char* kFolderKeys[] = {"LiveSnapshot", "ReplaySnapshot", "LiveRecordSaveDir"};

}  // namespace

void CompositorStart::SettingsClose::operator()(config_t* file) const { config_close(file); }

// Graphics objects can only be freed with the graphics context held by the calling thread.
void CompositorStart::VertexBufferDestroy::operator()(gs_vertbuffer_t* buffer) const {
  obs_enter_graphics();
  gs_vertexbuffer_destroy(buffer);
  obs_leave_graphics();
}

CompositorStart& CompositorStart::Process() {
  // Allocated and never deleted, so no destructor closes the settings file or touches the graphics
  // context during process exit.
  static CompositorStart* const process = new CompositorStart();
  return *process;
}

void CompositorStart::SetCanvas(const CanvasSettings& canvas) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Ignored once the compositor runs, so canvas() keeps telling the values the start used.
  if (!active_) canvas_ = canvas;
}

void CompositorStart::SetViewAdapter(uint32_t adapter_index, uint64_t luid, const std::string& name) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    viewAdapterIndex_ = adapter_index;
    // A zero luid marks the adapter as unknown; ResetVideo then ignores the index and takes
    // adapter 0.
    viewAdapterKnown_ = luid != 0;
    sharedTextureGate_ = false;
  }
  SCENE_LOG(info, "[LiveSceneD3D11][Adapter] Fluxor adapter resolved, obsIndex=%u luid=0x%016llx name=%s",
            adapter_index, static_cast<unsigned long long>(luid), name.c_str());
}

bool CompositorStart::Start(const StartOptions& options) {
  // Held for the whole start, so a second caller waits and then finds it active. The helpers
  // called from here must not use the public getters: the mutex is not recursive and they would
  // deadlock.
  std::lock_guard<std::mutex> guard(mutex_);
  if (active_) {
    SCENE_LOG(warn, "obs render engine already active");
    return true;
  }
  appPath_ = options.appPath;
  // Used only when no per-user path can be had; otherwise it is replaced below.
  configDir_ = appPath_ + "/data/osconfig/";
  const std::string relative = SafeFolderName(options.companyId, kDefaultCompany) + "/" +
                               SafeFolderName(options.productName, kDefaultProduct) + "/osconfig";
  if (const std::optional<std::string> path = UserConfigPath(relative)) {
    configDir_ = *path;
    // File names are appended to this path directly, as in configDir_ + "basic.ini", so it has to
    // end in a separator.
    if (configDir_.empty() || (configDir_.back() != '/' && configDir_.back() != '\\')) configDir_ += "/";
  }
  if (!MakeFolder(configDir_)) {
    SCENE_LOG(error, "Failed to create directory %s", configDir_.c_str());
    return false;
  }
  // The last step that can refuse the start. Until here active_ stays false and a later call may
  // try again.
  if (!StartLibrary()) return false;
  OpenSettingsFile(options.productName);
  sharedTextureGate_ = false;
  dataPath_ = appPath_ + "/data/libobs/";
  // Added before the video reset, because libobs looks up its effect files in the data paths while
  // it sets up graphics. It joins path and file name as they are, hence the trailing slash.
  obs_add_data_path(dataPath_.c_str());
  ResetVideo();
  obs_add_tick_callback(GuardCompositorExitTick, nullptr);
  LoadAppModules();
  // Needs the graphics context that the video reset creates.
  MakeUnitBox();
  active_ = true;
  return true;
}

bool CompositorStart::active() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return active_;
}

bool CompositorStart::StartLibrary() {
  // A library that already runs is taken as it is, without repeating the display setup, the log
  // routing or the type registration.
  if (obs_initialized()) return true;
  if (!PrepareCompositorPlatform()) return false;
  // Routed before obs_startup so that the library's first lines reach our log too.
  RouteCompositorLog();
  if (!obs_startup("en", configDir_.c_str(), nullptr)) return false;
  // Only possible after obs_startup, which sets up the lists that source types are registered in.
  RegisterSceneSourceTypes();
  return true;
}

void CompositorStart::OpenSettingsFile(const std::string& product_name) {
  settingsFile_.reset();
  const std::string path = configDir_ + "basic.ini";
  config_t* file = nullptr;
  // Creates the file when it does not exist yet. A failure here does not stop the start:
  // settingsFile_ stays null and SetFolderDefaults then does nothing.
  const int result = config_open(&file, path.c_str(), CONFIG_OPEN_ALWAYS);
  if (result != CONFIG_SUCCESS) {
    SCENE_LOG(warn, "Failed to open %s: %d", path.c_str(), result);
    return;
  }
  // Ownership is taken before the early returns below, so the file stays open and usable even when
  // the default folder cannot be made.
  settingsFile_.reset(file);
  ApplyCloudFetchSettings(file);
  const std::optional<std::string> folder = UserConfigPath(SafeFolderName(product_name, kDefaultProduct));
  if (!folder) return;
  if (!MakeFolder(*folder)) {
    SCENE_LOG(error, "Failed to create directory %s", folder->c_str());
    return;
  }
  // These are defaults only: a folder the user has saved under one of the keys still wins.
  for (const char* key : kFolderKeys) config_set_default_string(file, kDeviceSection, key, folder->c_str());
}

void CompositorStart::SetFolderDefaults(const std::string& folder) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (settingsFile_ == nullptr) return;
  for (const char* key : kFolderKeys) {
    config_set_default_string(settingsFile_.get(), kDeviceSection, key, folder.c_str());
  }
}

void CompositorStart::ResetVideo() {
  // Kept in a member so that the pointer placed in the video settings stays valid after this
  // method returns.
  graphicsModule_ = kGraphicsModule;
  obs_video_info video{};
  video.graphics_module = graphicsModule_.c_str();
  // The rate is a fraction: 30 over 1 gives a tick about every 33.3 ms.
  video.fps_num = canvas_.framesPerSecond;
  video.fps_den = 1;
  video.base_width = video.output_width = kLibraryViewWidth;
  video.base_height = video.output_height = kLibraryViewHeight;
  video.output_format = VIDEO_FORMAT_RGBA;
  video.gpu_conversion = true;
  video.colorspace = VIDEO_CS_601;
  video.range = VIDEO_RANGE_PARTIAL;
  video.scale_type = OBS_SCALE_BILINEAR;
  video.adapter = viewAdapterKnown_ ? viewAdapterIndex_ : 0;
  const int result = obs_reset_video(&video);
  if (result == OBS_VIDEO_SUCCESS) {
    // GPU textures are never shared with the UI on this platform: the compositor
    // draws with OpenGL and every scene texture is a pixel buffer.
    if (viewAdapterKnown_) {
      SCENE_LOG(warn, "[LiveSceneD3D11][Adapter] OBS is not using D3D11, module=%s, fallback to PixelBuffer",
                graphicsModule_.c_str());
    }
    sharedTextureGate_ = false;
  } else if (result == OBS_VIDEO_CURRENTLY_ACTIVE) {
    SCENE_LOG(warn, "Tried to reset when already active");
  }
}

// Modules of the application's own folder only; the compositor's stock plugin
// folders are never searched.
void CompositorStart::LoadAppModules() {
  namespace fs = std::filesystem;
  SCENE_LOG(info, "--------------load-modules--------------");
  std::vector<std::string> failed;
  std::error_code error;
  const fs::path folder = fs::path(appPath_) / "obs-plugins";
  // Iterates with an error code instead of exceptions, so a missing folder simply means no
  // modules.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".so") continue;
    // The file stem also names the data folder: obs-plugins/foo.so gets data/obs-plugins/foo.
    const std::string name = it->path().stem().string();
    const std::string data = (fs::path(appPath_) / "data" / "obs-plugins" / name).string();
    obs_module_t* module = nullptr;
    // Initialised only if it opened. A module that fails either step is noted and the others are
    // still loaded.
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

void CompositorStart::MakeUnitBox() {
  obs_enter_graphics();
  // With true the vertices are collected for gs_render_save instead of being drawn. The order
  // matters for a strip: the first three points form one triangle and the last three the other,
  // which together fill the unit square.
  gs_render_start(true);
  gs_vertex2f(0.0f, 0.0f);
  gs_vertex2f(0.0f, 1.0f);
  gs_vertex2f(1.0f, 0.0f);
  gs_vertex2f(1.0f, 1.0f);
  unitBox_.reset(gs_render_save());
  obs_leave_graphics();
}

CanvasSettings CompositorStart::canvas() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return canvas_;
}

std::string CompositorStart::configDir() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return configDir_;
}

std::string CompositorStart::dataPath() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return dataPath_;
}

bool CompositorStart::sharedTextureGate() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return sharedTextureGate_;
}

gs_vertbuffer_t* CompositorStart::unitBox() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // The buffer stays owned here. It is built once, by the start that succeeds, so the pointer does
  // not change afterwards.
  return unitBox_.get();
}

}  // namespace player
