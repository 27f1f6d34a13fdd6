/*
 * Forwards the compositor interface to the process-wide layout manager and lends that manager a
 * texture part backed by this compositor's own external textures. Scene calls pass straight
 * through with their results unchanged. Only the registrar calls and the shutdown touch both
 * sides, and there the order of the two steps matters. Callers hold the result through the
 * interface, since both classes stay local to this file.
 */
#include "plugin/scene_compositor.h"

#include "plugin/external_textures.h"
#include "scene/texture_part.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

// The external textures seen as the compositor's texture part.
class ExternalTexturePart : public TexturePart {
 public:
  // Shares ownership, so whoever still holds the part after the compositor is gone can call it
  // without reaching freed textures.
  explicit ExternalTexturePart(std::shared_ptr<ExternalTextures> textures) : textures_(std::move(textures)) {}
  int64_t RegisterRetainedTexture(BufferProvider provider, void* owner, ReleaseCallback release,
                                  RetainCallback retain) override {
    // The part interface has no parameter for the third argument, so every registration through it
    // passes 0. The callables are moved on, while the owner pointer is handed over as it is.
    return textures_->RegisterTexture(std::move(provider), owner, 0, std::move(release), std::move(retain));
  }
  bool MarkTextureFrameAvailable(int64_t texture_id) override {
    return textures_->MarkTextureFrameAvailable(texture_id);
  }
  bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) override {
    return textures_->UnregisterTexture(texture_id, std::move(done));
  }

 private:
  std::shared_ptr<ExternalTextures> textures_;
};

// Several instances would share one layout manager but each have its own textures and part. Scene
// state therefore outlives a compositor, while texture registrations go through the instance whose
// part was set.
class SceneCompositor : public Compositor {
 public:
  // Members are initialized in their declaration order, and the part copies the textures pointer,
  // so textures_ has to stay declared before part_. The manager's instance is dereferenced at once
  // and must not be null.
  SceneCompositor()
      : layouts_(*VideoLayoutManager::GetInstance()),
        textures_(std::make_shared<ExternalTextures>()),
        part_(std::make_shared<ExternalTexturePart>(textures_)) {}

  bool InitializeOBS(const std::string& app_path, double dpi, const std::string& company_id,
                     const std::string& product_name, const std::vector<int32_t>& pool_counts) override {
    return layouts_.InitializeOBS(app_path, dpi, company_id, product_name, pool_counts);
  }
  // A start needs nothing beyond the registrar, so this and a later change of registrar take the
  // same path.
  void OnStarted(engine::TextureRegistrar* registrar) override { SetTextureRegistrar(registrar); }
  void SetTextureRegistrar(engine::TextureRegistrar* registrar) override {
    // The registrar goes in before the manager receives the part, so the first texture the manager
    // registers through it already finds the registrar. Calling this again replaces the registrar
    // and hands over the same part.
    textures_->SetTextureRegistrar(registrar);
    layouts_.SetTexturePart(part_);
  }
  // The scenes (one set for the process) take the next plugin's part; the device
  // threads that still hold this one find no registrar.
  void ReleaseTextureRegistrar() override {
    // Reverse order of setting: the manager is told to let go of the part first, and only then
    // does the registrar go. Swapped, the manager could still be using a part whose registrar is
    // already gone. The part is passed along to tell the manager which one is ending.
    layouts_.ReleaseTexturePart(part_);
    textures_->ReleaseTextureRegistrar();
  }
  void UpdateUserInfo(const StringMap& info) override { layouts_.UpdateUserInfo(info); }
  std::string GetUserInfo(const std::string& key, const std::string& fallback) override {
    return layouts_.GetUserInfo(key, fallback);
  }
  void UpdateCurrMode(int32_t mode) override { layouts_.UpdateCurrMode(mode); }
  void SetLayoutType(int32_t mode, int32_t layout_type) override { layouts_.SetLayoutType(mode, layout_type); }
  void SetTargetLayoutCurrentPageId(int32_t layout_type, int32_t page, std::optional<int32_t> mode) override {
    // An empty mode is passed on as empty; the manager resolves it, as it does for releasing a
    // source and rendering a scene.
    layouts_.SetTargetLayoutCurrentPageId(layout_type, page, mode);
  }
  void SwitchPosition(int32_t mode, int32_t from, int32_t to) override { layouts_.SwitchPosition(mode, from, to); }
  void ReleaseVideoSourceAtPosition(int32_t position, std::optional<int32_t> mode, int32_t state,
                                    const std::string& picture_path) override {
    layouts_.ReleaseVideoSourceAtPosition(position, mode, state, picture_path);
  }
  bool ExpandLiveSources(int32_t target_count) override { return layouts_.ExpandLiveSources(target_count); }
  int64_t RenderScene(std::optional<int32_t> mode, int32_t layout_type, int64_t source_texture_id) override {
    return layouts_.RenderScene(mode, layout_type, source_texture_id);
  }
  int64_t RenderRegisterScene2(int32_t mode, int32_t layout_type, int32_t page, int32_t kind) override {
    return layouts_.RenderRegisterScene2(mode, layout_type, page, kind);
  }
  int64_t RenderRegisterRangeScene(int32_t mode, int32_t layout_type, int32_t base_position, int32_t capacity,
                                   int32_t page, int32_t kind) override {
    return layouts_.RenderRegisterRangeScene(mode, layout_type, base_position, capacity, page, kind);
  }
  void UnRenderRegisterScene(int64_t texture_id, int64_t source_texture_id, std::function<void(bool)> done) override {
    // The completion callback is handed to the manager, which decides when it runs; nothing here
    // waits for it.
    layouts_.UnRenderRegisterScene(texture_id, source_texture_id, std::move(done));
  }
  bool SetRenderSceneSendFrameEnabled(int64_t texture_id, bool enabled) override {
    return layouts_.SetRenderSceneSendFrameEnabled(texture_id, enabled);
  }
  std::optional<int32_t> GetMediaDurationSeconds(const std::string& path) override {
    // A static function of the manager: it reads the file's duration without using the scenes held
    // in layouts_.
    return VideoLayoutManager::GetMediaDurationSeconds(path);
  }
  bool CreateIpcServer(const std::string& pipe_name, PictureTextCallback on_text) override {
    return layouts_.CreateIpcServer(pipe_name, std::move(on_text));
  }
  bool CreateIpcClient(const std::string& arguments, PictureTextCallback on_text) override {
    return layouts_.CreateIpcClient(arguments, std::move(on_text));
  }
  bool StartPageShareH264(int64_t texture_id, const std::string& session_id, int32_t width, int32_t height,
                          int32_t frames_per_second, int32_t bitrate, PageSharePacketCallback on_packet) override {
    return layouts_.StartPageShareH264(texture_id, session_id, width, height, frames_per_second, bitrate,
                                       std::move(on_packet));
  }
  bool StartPageShareFrameSource(int64_t texture_id, const std::string& session_id, int32_t width, int32_t height,
                                 int32_t frames_per_second, PageShareFrameCallback on_frame) override {
    return layouts_.StartPageShareFrameSource(texture_id, session_id, width, height, frames_per_second,
                                              std::move(on_frame));
  }
  bool StopPageShareCapture(int64_t texture_id, const std::string& session_id) override {
    return layouts_.StopPageShareCapture(texture_id, session_id);
  }
  void StopAllPageShareCaptures() override { layouts_.StopAllPageShareCaptures(); }
  void SetShuttingDown() override {
    // The manager, which uses the textures, is told before the textures themselves.
    layouts_.SetShuttingDown();
    textures_->SetShuttingDown();
  }
  bool SetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position, double scale,
                                     double offset_x, double offset_y) override {
    return layouts_.SetSceneItemViewportTransform(mode, layout_type, position, scale, offset_x, offset_y);
  }
  bool ResetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position) override {
    return layouts_.ResetSceneItemViewportTransform(mode, layout_type, position);
  }

 private:
  // Not owned: the singleton is only referenced, and destroying the compositor leaves it and its
  // scenes in place.
  VideoLayoutManager& layouts_;
  std::shared_ptr<ExternalTextures> textures_;
  // Kept as a member so that setting and releasing name the same object to the manager.
  std::shared_ptr<TexturePart> part_;
};

}  // namespace

// Each call makes a new compositor with fresh textures and no registrar; one has to be set before
// its textures can reach the engine.
std::shared_ptr<Compositor> MakeSceneCompositor() { return std::make_shared<SceneCompositor>(); }

}  // namespace player
