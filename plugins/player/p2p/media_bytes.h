// The bytes of one media file that the demuxing source reads: a local file, or an
// address downloaded with the HTTPS fetcher into a spool file as the demuxer asks
// for them. Both read at any offset; a download waits for the bytes to arrive
// (a read past what came so far pulls the transfer on to there).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "p2p/https_fetcher.h"

namespace media {

class MediaBytes {
 public:
  virtual ~MediaBytes() = default;
  // Up to n bytes at `offset`: the count, 0 at the end, -1 on an error (failed
  // transfer, abort).
  virtual long ReadAt(uint64_t offset, uint8_t* out, size_t n) = 0;
  // The whole size when known.
  virtual std::optional<uint64_t> Size() const = 0;
  // Bytes that arrived so far (any thread).
  virtual uint64_t Loaded() const = 0;
  // Reads whatever is left of a transfer; true when everything came whole.
  [[nodiscard]] virtual bool Finish() { return true; }
  // True when a transfer failed (any thread).
  virtual bool Failed() const { return false; }
  // Any thread: makes a waiting read return -1.
  virtual void Interrupt() {}
  virtual bool Remote() const { return false; }
};

// Null (and `error`) when the path is not a readable regular file.
std::unique_ptr<MediaBytes> OpenLocalMediaBytes(const std::string& path, std::string* error);

// The address is checked at once (null and `error` when the fetcher refuses its
// form); the connection is made by Open(), on the reading thread.
class FetchedMediaBytes : public MediaBytes {
 public:
  static std::unique_ptr<FetchedMediaBytes> Create(const std::string& url, const HttpsFetchOptions& options,
                                                   std::string* error);
  ~FetchedMediaBytes() override;

  // Connects and reads the answer's headers; false when no body comes.
  bool Open();
  long ReadAt(uint64_t offset, uint8_t* out, size_t n) override;
  std::optional<uint64_t> Size() const override;
  uint64_t Loaded() const override { return fetcher_.bytesReceived(); }
  bool Finish() override;
  bool Failed() const override;
  void Interrupt() override;
  bool Remote() const override { return true; }
  const std::string& url() const { return url_; }
  const HttpsFetcher& fetcher() const { return fetcher_; }

 private:
  FetchedMediaBytes(std::string url, const HttpsFetchOptions& options, int spool);
  // Pulls the transfer on until `end` bytes are spooled or it ends.
  bool PullTo(uint64_t end);

  std::string url_;
  HttpsFetcher fetcher_;
  int spool_;
  uint64_t spooled_ = 0;
  bool ended_ = false;
  std::atomic<bool> interrupted_{false};
  std::atomic<int64_t> size_{-1};  // the body length once the headers came
};

}  // namespace media
