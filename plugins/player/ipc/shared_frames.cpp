/*
 * Shares picture buffers between two processes through one mapped memory file, using a state word
 * and a frame id per buffer in place of a lock. The producer takes a buffer with Claim, fills it
 * through Pixels and ends with Publish or Abandon; the consumer opens the same file and calls Pin
 * with the index and frame id it was told. A writer gets in only at state 0 and a reader only
 * without the writing bit, so the two exclude each other. The release stores and acquire loads on
 * the state word also carry the pixels across.
 */
#include "ipc/shared_frames.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "ipc/render_pipe_messages.h"

namespace ipc {

namespace {

// The top bit marks a writer and the bits below count readers, so one compare-and-swap can test
// and change both.
constexpr uint32_t kWriting = 0x80000000u;
constexpr uint32_t kMaxReaders = 1024;
// Buffer 2 has its state word at byte 128 and its frame id at 136, which keeps the 8-byte
// alignment the 64-bit atomic needs.
constexpr size_t kControlStride = 64;
// There is no write seal, because both sides map the file writable: the consumer has to change the
// reader counts. F_SEAL_SEAL fixes the set of seals.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

std::atomic_ref<uint32_t> StateOf(uint8_t* base, uint32_t index) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(base + index * kControlStride));
}

std::atomic_ref<uint64_t> FrameOf(uint8_t* base, uint32_t index) {
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + index * kControlStride + 8));
}

size_t PictureBytes(uint32_t width, uint32_t height) { return static_cast<size_t>(width) * height * 4; }

}  // namespace

size_t SharedFrameSetBytes(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) return 0;
  // For 1920 × 1080 this is 4096 + 3 × 8294400 = 24887296 bytes.
  return kSharedControlBytes + kSharedFrameBuffers * PictureBytes(width, height);
}

std::unique_ptr<SharedFrameSet> SharedFrameSet::Create(uint32_t width, uint32_t height, uint32_t handle) {
  const size_t bytes = SharedFrameSetBytes(width, height);
  if (bytes == 0) return nullptr;
  UniqueFd fd(::memfd_create("corvane-render-pipe", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.valid() || ::ftruncate(fd.get(), static_cast<off_t>(bytes)) != 0) return nullptr;
  // The size must be set before this, as the grow seal forbids a later ftruncate. A new memory
  // file reads as zeros, so every buffer starts out free.
  if (::fcntl(fd.get(), F_ADD_SEALS, kSeals) != 0) return nullptr;
  void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (base == MAP_FAILED) return nullptr;
  return std::unique_ptr<SharedFrameSet>(
      new SharedFrameSet(std::move(fd), static_cast<uint8_t*>(base), bytes, width, height, handle));
}

SharedFrameSet::SharedFrameSet(UniqueFd fd, uint8_t* base, size_t bytes, uint32_t width, uint32_t height,
                               uint32_t handle)
    : fd_(std::move(fd)), base_(base), bytes_(bytes), width_(width), height_(height), handle_(handle) {}

// Ends only this process's mapping; a consumer that still has the file mapped keeps its memory.
SharedFrameSet::~SharedFrameSet() { ::munmap(base_, bytes_); }

// Starts after the newest frame and goes round: with newest 1 it tries 2, then 0, and skips 1,
// which the consumer may still be about to pin. newest_ is a plain field, so Claim and Publish
// must not run at the same time.
std::optional<uint32_t> SharedFrameSet::Claim() {
  const uint32_t start = newest_ ? *newest_ + 1 : 0;
  for (uint32_t step = 0; step < kSharedFrameBuffers; ++step) {
    const uint32_t index = (start + step) % kSharedFrameBuffers;
    if (newest_ && index == *newest_) continue;
    // Set afresh in each round, because a failed exchange overwrites it with the state it found.
    uint32_t free = 0;
    if (StateOf(base_, index).compare_exchange_strong(free, kWriting, std::memory_order_acquire)) return index;
  }
  return std::nullopt;
}

uint8_t* SharedFrameSet::Pixels(uint32_t index) const {
  return base_ + kSharedControlBytes + index * PictureBytes(width_, height_);
}

// The id is stored before the state is freed. A reader that sees state 0 from this store therefore
// also sees the new id and the finished pixels.
void SharedFrameSet::Publish(uint32_t index, uint64_t frame_id) {
  FrameOf(base_, index).store(frame_id, std::memory_order_release);
  StateOf(base_, index).store(0, std::memory_order_release);
  newest_ = index;
}

// The old frame id stays, so a Pin for that frame can succeed again; this suits only a buffer
// whose pixels were not touched.
void SharedFrameSet::Abandon(uint32_t index) { StateOf(base_, index).store(0, std::memory_order_release); }

// `why` must not be null and is written only on failure. A file of a kind that knows no seals
// makes F_GET_SEALS fail and counts as "not sealed". A file larger than needed is accepted, but
// only the set's own bytes are mapped.
std::shared_ptr<SharedFrameView> SharedFrameView::Open(UniqueFd fd, uint32_t width, uint32_t height,
                                                       std::string* why) {
  const size_t bytes = SharedFrameSetBytes(width, height);
  struct stat info {};
  if (bytes == 0) {
    *why = "size out of range";
  } else if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    *why = "not a memory file";
  } else if (const int seals = ::fcntl(fd.get(), F_GET_SEALS);
             seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_GROW)) != (F_SEAL_SHRINK | F_SEAL_GROW)) {
    *why = "not sealed";
  } else if (static_cast<size_t>(info.st_size) < bytes) {
    *why = "too small";
  } else {
    // Writable because Pin and Unpin change the state words. The mapping outlives the descriptor,
    // which the view does not keep.
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (base != MAP_FAILED) {
      return std::shared_ptr<SharedFrameView>(new SharedFrameView(static_cast<uint8_t*>(base), bytes, width, height));
    }
    *why = std::strerror(errno);
  }
  return nullptr;
}

SharedFrameView::SharedFrameView(uint8_t* base, size_t bytes, uint32_t width, uint32_t height)
    : base_(base), bytes_(bytes), width_(width), height_(height) {}

SharedFrameView::~SharedFrameView() { ::munmap(base_, bytes_); }

std::shared_ptr<const uint8_t> SharedFrameView::Pin(uint32_t index, uint64_t frame_id) {
  if (index >= kSharedFrameBuffers) return nullptr;
  auto state = StateOf(base_, index);
  uint32_t seen = state.load(std::memory_order_acquire);
  // A failed exchange reloads `seen`, so the writing bit and the reader limit are tested again in
  // each round.
  do {
    if ((seen & kWriting) != 0 || seen >= kMaxReaders) return nullptr;
  } while (!state.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire));
  // Checked only after counting in, since from then on Claim cannot take the buffer. If frame 41
  // was announced but the buffer now holds 44, the count is given back and the caller gets null.
  if (FrameOf(base_, index).load(std::memory_order_acquire) != frame_id) {
    Unpin(index);
    return nullptr;
  }
  // Lives as long as any copy of the returned pointer; its end gives the reader count back. It
  // owns the view too, so the mapping cannot go while pixels are in use.
  struct Hold {
    Hold(std::shared_ptr<SharedFrameView> held, uint32_t buffer) : view(std::move(held)), index(buffer) {}
    ~Hold() { view->Unpin(index); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    std::shared_ptr<SharedFrameView> view;
    uint32_t index;
  };
  auto hold = std::make_shared<Hold>(shared_from_this(), index);
  // Shares ownership with the hold but points at the pixels.
  return std::shared_ptr<const uint8_t>(hold, base_ + kSharedControlBytes + index * PictureBytes(width_, height_));
}

// The release pairs with the acquire in Claim: the reader's last reads are over before the
// producer writes again.
void SharedFrameView::Unpin(uint32_t index) {
  auto state = StateOf(base_, index);
  uint32_t seen = state.load(std::memory_order_relaxed);
  // Never below 0, whatever else writes the word.
  while (seen != 0 && (seen & kWriting) == 0 &&
         !state.compare_exchange_weak(seen, seen - 1, std::memory_order_release)) {
  }
}

}  // namespace ipc
