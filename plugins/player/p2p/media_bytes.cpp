#include "p2p/media_bytes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/media_log.h"
#include "p2p/record_store.h"

namespace media {

namespace media_bytes {

constexpr size_t kPullPiece = 64 * 1024;

long PreadSome(int fd, uint64_t offset, uint8_t* out, size_t n) {
  for (;;) {
    const ssize_t got = pread(fd, out, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

class LocalMediaBytes : public MediaBytes {
 public:
  LocalMediaBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~LocalMediaBytes() override { close(fd_); }
  long ReadAt(uint64_t offset, uint8_t* out, size_t n) override {
    const long got = PreadSome(fd_, offset, out, n);
    if (got > 0) loaded_ = std::max<uint64_t>(loaded_, offset + static_cast<uint64_t>(got));
    return got;
  }
  std::optional<uint64_t> Size() const override { return size_; }
  uint64_t Loaded() const override { return loaded_.load(); }

 private:
  int fd_;
  uint64_t size_;
  std::atomic<uint64_t> loaded_{0};
};

}  // namespace media_bytes

std::unique_ptr<MediaBytes> OpenLocalMediaBytes(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    *error = "not a regular file";
    return nullptr;
  }
  // Held while the source reads: the replay cache's bound leaves a file in use alone.
  (void)flock(fd, LOCK_SH | LOCK_NB);
  return std::make_unique<media_bytes::LocalMediaBytes>(fd, static_cast<uint64_t>(status.st_size));
}

std::unique_ptr<FetchedMediaBytes> FetchedMediaBytes::Create(const std::string& url, const HttpsFetchOptions& options,
                                                             std::string* error) {
  if (!IsFetchableAddress(url, options.allowPlainHttp, error)) return nullptr;
  const int spool = OpenSpoolFile(error);
  if (spool < 0) return nullptr;
  return std::unique_ptr<FetchedMediaBytes>(new FetchedMediaBytes(url, options, spool));
}

FetchedMediaBytes::FetchedMediaBytes(std::string url, const HttpsFetchOptions& options, int spool)
    : url_(std::move(url)), fetcher_(options), spool_(spool) {}

FetchedMediaBytes::~FetchedMediaBytes() { close(spool_); }

bool FetchedMediaBytes::Open() {
  if (interrupted_ || !fetcher_.Open(url_)) return false;
  if (fetcher_.contentLength()) size_ = static_cast<int64_t>(*fetcher_.contentLength());
  return true;
}

std::optional<uint64_t> FetchedMediaBytes::Size() const {
  const int64_t size = size_.load();
  return size >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(size)) : std::nullopt;
}

bool FetchedMediaBytes::Failed() const {
  const FetchState state = fetcher_.state();
  return state != FetchState::kIdle && state != FetchState::kReading && state != FetchState::kComplete;
}

void FetchedMediaBytes::Interrupt() {
  interrupted_ = true;
  fetcher_.Abort();
}

bool FetchedMediaBytes::PullTo(uint64_t end) {
  std::vector<uint8_t> piece(media_bytes::kPullPiece);
  while (spooled_ < end && !ended_) {
    if (interrupted_) return false;
    const size_t got = fetcher_.Read(piece.data(), piece.size());
    if (got == 0) {
      ended_ = true;
      // A body sent in chunks has its length once it came whole.
      if (fetcher_.state() == FetchState::kComplete) size_ = static_cast<int64_t>(spooled_);
      break;
    }
    if (!PwriteAll(spool_, piece.data(), got, spooled_)) {
      SOURCE_LOG(error, "demux spool write failed: %s", std::strerror(errno));
      Interrupt();
      return false;
    }
    spooled_ += got;
  }
  return !Failed() && !interrupted_;
}

long FetchedMediaBytes::ReadAt(uint64_t offset, uint8_t* out, size_t n) {
  if (n == 0) return 0;
  if (!PullTo(offset + 1)) return -1;
  if (offset >= spooled_) return 0;  // the end of the body
  const size_t take = static_cast<size_t>(std::min<uint64_t>(n, spooled_ - offset));
  return media_bytes::PreadSome(spool_, offset, out, take);
}

bool FetchedMediaBytes::Finish() {
  if (!PullTo(UINT64_MAX)) return false;
  return fetcher_.state() == FetchState::kComplete;
}

}  // namespace media
