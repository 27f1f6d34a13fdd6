// The start of the compositor (libobs) itself, once per process and apart from
// the composition manager: the configuration folder, the video settings of the
// canvas, the application's modules, the settings file and the graphics objects
// every manager shares. A manager is built over a started compositor, so a test
// can build a fresh one. The compositor is not ended before the process exits:
// libobs's own shutdown frees memory twice while released scenes still wait for
// their deferred destruction (about one a tick).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

typedef struct gs_vertex_buffer gs_vertbuffer_t;
typedef struct config_data config_t;

namespace player {

// Size and rate of the compositor's canvas. The product runs 1920 × 1080 at 30;
// tests and benchmarks set other values before the start.
struct CanvasSettings {
  uint32_t width = 1920;
  uint32_t height = 1080;
  uint32_t framesPerSecond = 30;
};

struct StartOptions {
  std::string appPath;
  std::string companyId;
  std::string productName;
};

class CompositorStart {
 public:
  // The process's compositor.
  static CompositorStart& Process();

  // Before the start only.
  void SetCanvas(const CanvasSettings& canvas);
  void SetViewAdapter(uint32_t adapter_index, uint64_t luid, const std::string& name);

  // Starts the compositor once; later calls answer true without a change.
  [[nodiscard]] bool Start(const StartOptions& options);
  bool active() const;

  // Valid once started.
  CanvasSettings canvas() const;
  std::string configDir() const;
  std::string dataPath() const;
  bool sharedTextureGate() const;
  // The triangle strip (0,0) (0,1) (1,0) (1,1) of the grid sources.
  gs_vertbuffer_t* unitBox() const;
  // The folders the settings file defaults to (snapshots, recordings).
  void SetFolderDefaults(const std::string& folder);

 private:
  struct SettingsClose {
    void operator()(config_t* file) const;
  };
  struct VertexBufferDestroy {
    void operator()(gs_vertbuffer_t* buffer) const;
  };

  CompositorStart() = default;
  [[nodiscard]] bool StartLibrary();
  void OpenSettingsFile(const std::string& product_name);
  void ResetVideo();
  void LoadAppModules();
  void MakeUnitBox();

  mutable std::mutex mutex_;
  bool active_ = false;
  CanvasSettings canvas_;
  std::string appPath_;
  std::string configDir_;
  std::string dataPath_;
  std::string graphicsModule_;
  uint32_t viewAdapterIndex_ = 0;
  bool viewAdapterKnown_ = false;
  bool sharedTextureGate_ = false;
  std::unique_ptr<config_t, SettingsClose> settingsFile_;
  std::unique_ptr<gs_vertbuffer_t, VertexBufferDestroy> unitBox_;
};

}  // namespace player
