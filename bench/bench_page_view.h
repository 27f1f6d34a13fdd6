// What both page benchmarks share: the UI-side view that pulls page textures,
// and the baseline run in a child process (plain FFmpeg work on the same clip).
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "engine/texture_registrar.h"

namespace player {
class Compositor;
}

namespace benchview {

// The UI side: a view that pulls each texture at its size whenever a frame is
// marked available, on a thread of its own, as the UI would on its thread.
class BenchView : public engine::TextureRegistrar {
 public:
  BenchView(size_t width, size_t height) : width_(width), height_(height), puller_([this] { Pull(); }) {}
  ~BenchView() override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    puller_.join();
  }

  int64_t RegisterTexture(engine::TextureVariant* texture) override {
    if (std::get_if<engine::PixelBufferTexture>(texture) == nullptr) return -1;
    std::lock_guard<std::mutex> guard(mutex_);
    textures_[++next_] = Entry{texture, false};
    return next_;
  }
  bool MarkTextureFrameAvailable(int64_t texture_id) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      const auto it = textures_.find(texture_id);
      if (it == textures_.end()) return false;
      it->second.marked = true;
    }
    changed_.notify_all();
    return true;
  }
  bool UnregisterTexture(int64_t texture_id, std::function<void()> callback) override {
    bool known = false;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      known = textures_.erase(texture_id) > 0;
    }
    if (callback) callback();
    return known;
  }
  // Called on the view's thread with every picture it pulled.
  using PulledHook = std::function<void(int64_t texture_id, const engine::PixelBuffer& picture)>;
  void SetPulledHook(PulledHook hook) {
    std::lock_guard<std::mutex> guard(mutex_);
    hook_ = std::move(hook);
  }
  uint64_t delivered() const { return delivered_.load(); }
  size_t lastWidth() const { return lastWidth_.load(); }

 private:
  struct Entry {
    engine::TextureVariant* texture;
    bool marked;
  };

  void Pull() {
    std::unique_lock<std::mutex> guard(mutex_);
    while (true) {
      changed_.wait(guard, [this] {
        return stop_ || std::any_of(textures_.begin(), textures_.end(), [](const auto& e) { return e.second.marked; });
      });
      if (stop_) return;
      for (auto& [id, entry] : textures_) {
        if (!entry.marked) continue;
        entry.marked = false;
        const engine::PixelBuffer* pixels =
            std::get<engine::PixelBufferTexture>(*entry.texture).CopyPixelBuffer(width_, height_);
        if (pixels != nullptr && pixels->buffer != nullptr) {
          delivered_.fetch_add(1);
          lastWidth_ = pixels->width;
          if (hook_) hook_(id, *pixels);
        }
      }
    }
  }

  const size_t width_;
  const size_t height_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int64_t, Entry> textures_;
  int64_t next_ = 0;
  bool stop_ = false;
  PulledHook hook_;
  std::atomic<uint64_t> delivered_{0};
  std::atomic<size_t> lastWidth_{0};
  std::thread puller_;
};

// CPU and decoding rate of the baseline child process for one run.
struct BaselineFigures {
  double cpuPercent = 0;
  double decodedPerSecond = 0;
};

// Runs `self --baseline clip streams cell_w cell_h warm measure`; false when the
// child could not run or printed no figures.
bool RunBaselineChild(const std::string& self, const std::string& clip_path, int streams, int cell_width,
                      int cell_height, double warm_up_seconds, double measure_seconds, BaselineFigures* figures);

// Points DISPLAY at the test display when one is given; false (with a line naming
// `program`) when no X display is there for the compositor.
bool UseBenchDisplay(const char* program);

// Starts the process's compositor on a canvas of width × height at `rate` pictures
// a second (pools of 64, 16 and 16; the program's folder as the app path); null,
// with a line naming `program`, when it did not start.
std::shared_ptr<player::Compositor> StartBenchCompositor(const char* program, uint32_t width, uint32_t height, uint32_t rate);

}  // namespace benchview
