// Helpers of the render pipe's tests: a runtime folder of the test's own, waits,
// the texts a side hands to the app logic, and a texture part that pulls pictures
// as a view does.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/packet_reader.h"
#include "ipc/unique_fd.h"
#include "scene/texture_part.h"

namespace ipctest {

// XDG_RUNTIME_DIR is a fresh 0700 folder while it lives.
class ScopedRuntimeFolder {
 public:
  ScopedRuntimeFolder() {
    char pattern[] = "/tmp/corvane-ipc-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~ScopedRuntimeFolder() {
    if (previous_) {
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
  ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// Both ends of a connected Unix stream socket.
struct SocketPair {
  ipc::UniqueFd a;
  ipc::UniqueFd b;
  SocketPair() {
    int fds[2] = {-1, -1};
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    a.reset(fds[0]);
    b.reset(fds[1]);
  }
};

// The packets on a raw socket as a consumer reads them, one at a time, each waited for
// as long as it takes.
class RawPackets {
 public:
  explicit RawPackets(int fd) : fd_(fd) {}
  // False at the end of the stream or on an error.
  bool Next(ipc::Packet* packet) {
    while (ready_.empty()) {
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, -1) < 0) return false;
      int error = 0;
      const auto status =
          reader_.ReadAvailable(fd_, [&](ipc::Packet& whole) { ready_.push_back(std::move(whole)); }, &error);
      if (ready_.empty() && status != ipc::PacketReader::Status::more) return false;
    }
    *packet = std::move(ready_.front());
    ready_.pop_front();
    return true;
  }

 private:
  int fd_;
  ipc::PacketReader reader_{ipc::kConsumerCaps};
  std::deque<ipc::Packet> ready_;
};

// The texts a side hands to the app logic, in order.
class Texts {
 public:
  std::function<void(const std::string&)> callback() {
    return [this](const std::string& text) {
      std::lock_guard<std::mutex> guard(mutex_);
      texts_.push_back(text);
    };
  }
  std::vector<std::string> all() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return texts_;
  }
  size_t count(const std::string& part) const {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t n = 0;
    for (const std::string& text : texts_) n += text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  bool waitFor(const std::string& part, size_t times = 1) const {
    return WaitUntil([&] { return count(part) >= times; });
  }
  // The index of the first text holding `part` at or after `from`, or -1.
  int indexOf(const std::string& part, size_t from = 0) const {
    std::lock_guard<std::mutex> guard(mutex_);
    for (size_t i = from; i < texts_.size(); ++i) {
      if (texts_[i].find(part) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

// A texture part whose textures a test pulls as a view does: the provider, then
// the retain (kept until the next pull), then the release.
class PullingTextures : public player::TexturePart {
 public:
  struct Picture {
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
  };

  int64_t RegisterRetainedTexture(BufferProvider provider, void* owner, ReleaseCallback release,
                                  RetainCallback retain) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (fail_) return -1;
    const int64_t id = nextId_++;
    textures_[id] = std::make_shared<Texture>(std::move(provider), owner, std::move(release), std::move(retain));
    ++registrations_;
    return id;
  }
  bool MarkTextureFrameAvailable(int64_t texture_id) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (textures_.count(texture_id) == 0) return false;
    ++marks_[texture_id];
    return true;
  }
  // As a view does, lets the texture go once no pull of it runs any more (a pull on
  // another thread keeps it, its callables and its hold until the pull ends); `done`
  // runs then.
  bool UnregisterTexture(int64_t texture_id, std::function<void(bool)> done) override {
    std::shared_ptr<Texture> texture;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      const auto it = textures_.find(texture_id);
      if (it != textures_.end()) {
        texture = std::move(it->second);
        textures_.erase(it);
      }
    }
    if (!texture) {
      if (done) done(false);
      return false;
    }
    texture->done = std::move(done);
    return true;
  }

  // The texture's picture now (copied), none when it gives none. Safe beside an
  // UnregisterTexture on another thread.
  std::optional<Picture> pull(int64_t texture_id, int32_t width = 0, int32_t height = 0) {
    std::shared_ptr<Texture> texture;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      const auto it = textures_.find(texture_id);
      if (it == textures_.end()) return std::nullopt;
      texture = it->second;
    }
    std::lock_guard<std::mutex> pulling(texture->pulling);
    void* pixels = texture->provider(texture->owner, &width, &height);
    if (pixels == nullptr) return std::nullopt;
    // The new hold first: the picture given stays valid while it is copied.
    std::shared_ptr<void> hold = texture->retain(texture->owner);
    texture->release(texture->owner);
    Picture picture;
    picture.width = width;
    picture.height = height;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    picture.rgba.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
    texture->held = std::move(hold);
    return picture;
  }
  bool registered(int64_t texture_id) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return textures_.count(texture_id) != 0;
  }
  int marks(int64_t texture_id) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto it = marks_.find(texture_id);
    return it == marks_.end() ? 0 : it->second;
  }
  int registrations() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return registrations_;
  }
  void failRegistrations(bool fail) {
    std::lock_guard<std::mutex> guard(mutex_);
    fail_ = fail;
  }

 private:
  // Kept by the table while registered and by each pull while it runs.
  struct Texture {
    Texture(BufferProvider provider, void* owner, ReleaseCallback release, RetainCallback retain)
        : provider(std::move(provider)), owner(owner), release(std::move(release)), retain(std::move(retain)) {}
    ~Texture() {
      held.reset();
      if (done) done(true);
    }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    BufferProvider provider;
    void* owner = nullptr;
    ReleaseCallback release;
    RetainCallback retain;
    std::mutex pulling;          // one pull at a time, as from one view
    std::shared_ptr<void> held;  // the last pull's hold, until the next one
    std::function<void(bool)> done;  // set at unregistration
  };
  mutable std::mutex mutex_;
  std::map<int64_t, std::shared_ptr<Texture>> textures_;
  std::map<int64_t, int> marks_;
  int64_t nextId_ = 5000;
  int registrations_ = 0;
  bool fail_ = false;
};

}  // namespace ipctest
