// External textures: pixel buffers pulled through a provider, one outstanding
// frame notice per texture, unregistering with a completion; GPU surfaces refused.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/engine.h"
#include "engine/texture_registrar.h"
#include "plugin/external_textures.h"

namespace {

using player::ExternalTextures;

// Stands in for the engine so that a test controls both ends of an external texture.
// ExternalTextures registers its textures here, the test plays the raster side by pulling frames,
// and it decides when a notice is accepted and when an unregistration completes. Picture is the
// producer's side: its provider hands out pixels and its release callback counts how often they
// were given back. One test runs the same path against the real engine instead.
class FakeRegistrar : public engine::TextureRegistrar {
 public:
  int64_t RegisterTexture(engine::TextureVariant* texture) override {
    // A refusal uses up no id, so the accepted textures are numbered from 1 without gaps.
    if (std::holds_alternative<engine::GpuSurfaceTexture>(*texture)) return -1;
    // Only the pointer is kept, so the registered variant must stay alive for as long as a test
    // may pull from it.
    textures[next] = texture;
    return next++;
  }
  bool MarkTextureFrameAvailable(int64_t /*id*/) override {
    ++marks;
    return markResult;
  }
  bool UnregisterTexture(int64_t id, std::function<void()> done) override {
    textures.erase(id);
    // The completion is stored and not run, which leaves a gap between the request and the
    // engine's release that a test can look into.
    completions.push_back(std::move(done));
    return true;
  }
  const engine::PixelBuffer* Pull(int64_t id) {
    // The texture must still be registered and hold a pixel buffer; otherwise at() or get()
    // throws.
    return std::get<engine::PixelBufferTexture>(*textures.at(id)).CopyPixelBuffer(0, 0);
  }
  std::map<int64_t, engine::TextureVariant*> textures;
  std::vector<std::function<void()>> completions;
  int64_t next = 1;
  int marks = 0;
  bool markResult = true;
};

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(2 * 2 * 4, 9);
  int32_t width = 2;
  int32_t height = 2;
  int releases = 0;
};

ExternalTextures::BufferProvider Provider() {
  // The lambda captures nothing and reaches the picture only through the owner pointer given at
  // registration.
  return [](void* owner, int32_t* w, int32_t* h) -> void* {
    auto* p = static_cast<Picture*>(owner);
    *w = p->width;
    *h = p->height;
    return p->pixels.data();
  };
}

ExternalTextures::ReleaseCallback Release() {
  return [](void* owner) { ++static_cast<Picture*>(owner)->releases; };
}

TEST(ExternalTextures, MarksOnceUntilTheFrameIsPulled) {
  FakeRegistrar registrar;
  ExternalTextures textures;
  Picture picture;
  EXPECT_EQ(textures.RegisterPixelBufferTexture(Provider(), &picture, 0, Release()), -1) << "no registrar yet";
  textures.SetTextureRegistrar(&registrar);
  FakeRegistrar other;
  textures.SetTextureRegistrar(&other);  // the first one stays
  const int64_t id = textures.RegisterPixelBufferTexture(Provider(), &picture, 0, Release());
  ASSERT_EQ(id, 1);
  EXPECT_TRUE(other.textures.empty());

  EXPECT_TRUE(textures.MarkTextureFrameAvailable(id));
  // The second call reports success without reaching the registrar, because the first notice is
  // still outstanding until a pull.
  EXPECT_TRUE(textures.MarkTextureFrameAvailable(id));
  EXPECT_EQ(registrar.marks, 1);
  const engine::PixelBuffer* frame = registrar.Pull(id);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 2u);
  EXPECT_EQ(frame->buffer[0], 9);
  EXPECT_EQ(picture.releases, 1) << "copied, then released";
  // Sixteen bytes fit the vector's present storage, so they overwrite the old pixels in place. A
  // frame that still pointed there would now read 1 instead of 9.
  picture.pixels.assign(16, 1);  // the producer may draw again at once
  EXPECT_EQ(frame->buffer[0], 9);

  EXPECT_TRUE(textures.MarkTextureFrameAvailable(id));
  EXPECT_EQ(registrar.marks, 2);
  // The pull clears the outstanding notice, so the next mark has to go to the registrar.
  registrar.Pull(id);
  registrar.markResult = false;
  EXPECT_FALSE(textures.MarkTextureFrameAvailable(id));
  EXPECT_FALSE(textures.MarkTextureFrameAvailable(id));
  // Two notices were accepted before and both refused ones also reached the registrar, which makes
  // four. Had the first refusal counted as outstanding, the second call would have stopped short
  // of it.
  EXPECT_EQ(registrar.marks, 4) << "a refused notice is not outstanding";
  EXPECT_FALSE(textures.MarkTextureFrameAvailable(99));

  // A picture without width yields no frame, yet the provider has already handed out its pixels,
  // so the release still runs: this is the third pull and the third release.
  picture.width = 0;
  EXPECT_EQ(registrar.Pull(id), nullptr);
  EXPECT_EQ(picture.releases, 3);
  textures.SetShuttingDown();
  // The registrar accepts notices again, so the failure below can only come from the shutdown.
  registrar.markResult = true;
  EXPECT_FALSE(textures.MarkTextureFrameAvailable(id));
}

TEST(ExternalTextures, RetainedPicturesAndRequiredCallables) {
  FakeRegistrar registrar;
  ExternalTextures textures;
  textures.SetTextureRegistrar(&registrar);
  Picture picture;
  // The retained form needs both callables: first the retain function is missing, then the
  // provider. Neither attempt may leave a texture with the registrar.
  EXPECT_EQ(textures.RegisterTexture(Provider(), &picture, 0, Release(), nullptr), -1);
  EXPECT_EQ(textures.RegisterTexture(nullptr, &picture, 0, Release(), [](void*) { return std::shared_ptr<void>(); }), -1);
  EXPECT_TRUE(registrar.textures.empty());
  EXPECT_EQ(textures.RegisterSharedTexture(Provider(), &picture, Release()), -1) << "GPU surfaces are not available";

  auto kept = std::make_shared<std::vector<uint8_t>>(16, 5);
  int retains = 0;
  const int64_t id = textures.RegisterTexture(
      [kept](void*, int32_t* w, int32_t* h) -> void* {
        *w = 2;
        *h = 2;
        return kept->data();
      },
      &picture, 0, Release(),
      [&retains, kept](void*) {
        // The returned pointer shares ownership of the pixels, which is what lets the frame refer
        // to them directly after the release callback has run.
        ++retains;
        return std::shared_ptr<void>(kept);
      });
  ASSERT_GT(id, 0);
  const engine::PixelBuffer* frame = registrar.Pull(id);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->buffer, kept->data()) << "no copy in the retained form";
  EXPECT_EQ(retains, 1);
  EXPECT_EQ(picture.releases, 1);
}

TEST(ExternalTextures, UnregisterCompletesAfterTheEngineLetGo) {
  FakeRegistrar registrar;
  ExternalTextures textures;
  textures.SetTextureRegistrar(&registrar);
  Picture picture;
  const int64_t id = textures.RegisterPixelBufferTexture(Provider(), &picture, 0, Release());
  std::vector<bool> done;
  // An unknown id fails at once, and its completion still runs, with false, so a caller waiting on
  // it is not left hanging.
  EXPECT_FALSE(textures.UnregisterTexture(42, [&](bool ok) { done.push_back(ok); }));
  EXPECT_EQ(done, std::vector<bool>{false});
  EXPECT_TRUE(textures.UnregisterTexture(id, [&](bool ok) { done.push_back(ok); }));
  // Still one entry: the call was accepted, but its completion waits for the registrar's own.
  EXPECT_EQ(done.size(), 1u);
  ASSERT_EQ(registrar.completions.size(), 1u);
  registrar.completions[0]();
  EXPECT_EQ(done, (std::vector<bool>{false, true}));
  EXPECT_FALSE(textures.MarkTextureFrameAvailable(id));
}

TEST(ExternalTextures, WorkWithTheEnginesRegistrar) {
  // Declared before the textures and therefore destroyed after them, so the registrar they point
  // to outlives them.
  engine::Engine engine;
  ExternalTextures textures;
  textures.SetTextureRegistrar(engine.texture_registrar());
  Picture picture;
  const int64_t id = textures.RegisterPixelBufferTexture(Provider(), &picture, 0, Release());
  ASSERT_GT(id, 0);
  EXPECT_TRUE(textures.MarkTextureFrameAvailable(id));
  // The engine's texture source pulls through the same provider that the fake's Pull uses
  // elsewhere.
  const engine::PixelBuffer* frame = engine.texture_source()->CopyFrame(id, 2, 2);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->height, 2u);
  EXPECT_EQ(textures.RegisterSharedTexture(Provider(), &picture, Release()), -1);
}

// A plugin's engine ends while the process's scenes and device threads live on (a
// second engine in one process, or the end of the run): the released registrar is
// never called again, its textures are forgotten, and the next registrar is taken
// with a shutdown set before lifted.
TEST(ExternalTextures, AReleasedRegistrarIsNeverCalledAndTheNextOneIsTaken) {
  FakeRegistrar first;
  FakeRegistrar second;
  ExternalTextures textures;
  textures.SetTextureRegistrar(&first);
  Picture picture;
  const int64_t old = textures.RegisterPixelBufferTexture(Provider(), &picture, 0, Release());
  ASSERT_GT(old, 0);
  textures.SetShuttingDown();
  textures.ReleaseTextureRegistrar();

  EXPECT_EQ(textures.RegisterPixelBufferTexture(Provider(), &picture, 0, Release()), -1);
  EXPECT_FALSE(textures.MarkTextureFrameAvailable(old));
  std::vector<bool> done;
  EXPECT_FALSE(textures.UnregisterTexture(old, [&](bool ok) { done.push_back(ok); }));
  EXPECT_EQ(done, std::vector<bool>{false});
  // The texture was forgotten with its registrar, so there is nothing left to unregister; the
  // entry that remains in the first fake shows that no call went out.
  textures.UnregisterAll();
  EXPECT_EQ(first.textures.size(), 1u) << "nothing reached the released registrar";
  EXPECT_TRUE(first.completions.empty());
  EXPECT_EQ(first.marks, 0);

  textures.SetTextureRegistrar(&second);
  // Both fakes number from 1, so the new id can equal the old one. The checks on the old id
  // therefore have to come before this registration.
  const int64_t fresh = textures.RegisterPixelBufferTexture(Provider(), &picture, 0, Release());
  ASSERT_GT(fresh, 0);
  EXPECT_EQ(second.textures.size(), 1u);
  EXPECT_TRUE(textures.MarkTextureFrameAvailable(fresh)) << "the shutdown ended with the new registrar";
  EXPECT_EQ(second.marks, 1);
  EXPECT_EQ(first.textures.size(), 1u);
}

}  // namespace
