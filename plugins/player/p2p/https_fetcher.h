// Downloads one address with GET over TLS (mbedTLS), for the media sources that read
// cloud recordings. Only https addresses are taken (plain http only when the options
// allow it; never files or other schemes); the server's certificate is checked against
// the system's CAs plus an optional extra CA file, with no fallback. A few redirects
// are followed, to https only. Reads wait at most the read time-out for the next
// bytes; Abort() from any thread ends a connect or read within about 100 ms.
//
// Open() sends the request and reads the headers; Read() then hands out the body.
// The transfer is complete only when the whole body came (state kComplete); a body
// longer than its Content-Length or the configured cap, a closed connection, a stall,
// an abort, all end it as failed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace media {

struct HttpsFetchOptions {
  std::string systemCaFile = "/etc/ssl/certs/ca-certificates.crt";
  std::string extraCaFile;       // PEM; empty: none
  bool allowPlainHttp = false;
  int maxRedirects = 3;
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds readTimeout{15000};  // longest wait for the next bytes
  uint64_t bodyCap = 0;                          // 0: no cap
};

enum class FetchState {
  kIdle,
  kReading,        // the body is being read
  kComplete,       // the whole body was read
  kRefused,        // the address is not one we fetch (scheme, form)
  kConnectFailed,  // name, connection or TLS handshake
  kCertificate,    // the server's certificate did not verify
  kHttpStatus,     // an answer other than 200 (httpStatus() holds it), or too many redirects
  kBroken,         // malformed answer, closed early, longer than its length or the cap
  kTimedOut,
  kAborted,
};

const char* FetchStateName(FetchState state);

// True when Open() would try the address (its form and scheme); else `error` says why.
[[nodiscard]] bool IsFetchableAddress(const std::string& url, bool allow_plain_http, std::string* error);

// An address as log lines show it: without its query (which may carry a signed token).
std::string AddressForLog(const std::string& address);

class HttpsFetcher {
 public:
  explicit HttpsFetcher(HttpsFetchOptions options);
  ~HttpsFetcher();
  HttpsFetcher(const HttpsFetcher&) = delete;
  HttpsFetcher& operator=(const HttpsFetcher&) = delete;

  // Connects, sends the GET and reads the answer's headers, following redirects.
  // True when a 200 answer's body can be read.
  bool Open(const std::string& url);
  // Up to n body bytes; 0 at the end of the body or when the transfer failed
  // (state() tells which).
  size_t Read(uint8_t* out, size_t n);
  // Any thread: ends the transfer as aborted.
  void Abort();

  FetchState state() const { return state_.load(); }
  const std::string& error() const { return error_; }
  int httpStatus() const { return httpStatus_; }
  std::optional<uint64_t> contentLength() const { return contentLength_; }
  // Body bytes received so far (any thread).
  uint64_t bytesReceived() const { return bytesReceived_.load(); }
  // The address the body came from, after redirects.
  const std::string& finalUrl() const { return finalUrl_; }

  struct Connection;

 private:
  bool OpenOnce(const std::string& url, std::string* redirect);
  bool FillBody();
  void Fail(FetchState state, std::string error);

  HttpsFetchOptions options_;
  std::unique_ptr<Connection> connection_;
  std::atomic<FetchState> state_{FetchState::kIdle};
  std::atomic<bool> aborted_{false};
  std::atomic<uint64_t> bytesReceived_{0};
  std::string error_;
  int httpStatus_ = 0;
  std::optional<uint64_t> contentLength_;
  std::string finalUrl_;
};

}  // namespace media
