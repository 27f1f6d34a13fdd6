#include "p2p/https_fetcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <http_parser.h>

#include "media/media_log.h"
#include "p2p/http_response_reader.h"

namespace media {
namespace https_fetcher {

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// getaddrinfo on a thread of its own, waited for at most `timeout` and no longer than
// the fetch stays wanted: a name server that never answers holds neither the caller
// nor Abort. An abandoned lookup ends on its own and frees what it found.
AddressList ResolveWithin(const std::string& host, const std::string& port, std::chrono::milliseconds timeout,
                          const std::atomic<bool>& aborted) {
  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    addrinfo* found = nullptr;
  };
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host, port] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) found = nullptr;
    std::lock_guard lock(lookup->mutex);
    if (lookup->abandoned) {
      if (found != nullptr) ::freeaddrinfo(found);
    } else {
      lookup->found = found;
    }
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(lookup->mutex);
  while (!lookup->finished && !aborted.load() && std::chrono::steady_clock::now() < deadline) {
    lookup->done.wait_for(lock, std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(100),
                                                                               deadline - std::chrono::steady_clock::now()));
  }
  if (!lookup->finished) {
    lookup->abandoned = true;
    return AddressList(nullptr, &::freeaddrinfo);
  }
  return AddressList(std::exchange(lookup->found, nullptr), &::freeaddrinfo);
}

using Clock = std::chrono::steady_clock;
// Waits are cut into slices so that an abort from another thread is seen quickly.
constexpr int kSliceMs = 100;
constexpr size_t kReadPiece = 16 * 1024;

struct Address {
  bool secure = true;
  std::string host;
  uint16_t port = 443;
  std::string target;  // path and query
};

bool plainText(const std::string& url) {
  return std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Only absolute http(s) addresses of a host, without credentials in them.
std::optional<Address> parseAddress(const std::string& url, bool allowPlainHttp, std::string* error) {
  http_parser_url parts;
  http_parser_url_init(&parts);
  if (url.empty() || url.size() > 8192 || !plainText(url) ||
      http_parser_parse_url(url.data(), url.size(), 0, &parts) != 0 || !(parts.field_set & (1 << UF_SCHEMA)) ||
      !(parts.field_set & (1 << UF_HOST))) {
    *error = "not an address";
    return std::nullopt;
  }
  auto field = [&](int which) {
    return url.substr(parts.field_data[which].off, parts.field_data[which].len);
  };
  std::string scheme = field(UF_SCHEMA);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  Address address;
  if (scheme == "https") {
    address.secure = true;
  } else if (scheme == "http" && allowPlainHttp) {
    address.secure = false;
    address.port = 80;
  } else {
    *error = "scheme not allowed: " + scheme;
    return std::nullopt;
  }
  if (parts.field_set & (1 << UF_USERINFO)) {
    *error = "credentials in the address";
    return std::nullopt;
  }
  address.host = field(UF_HOST);
  if (parts.field_set & (1 << UF_PORT)) address.port = parts.port;
  address.target = (parts.field_set & (1 << UF_PATH)) ? field(UF_PATH) : "/";
  if (parts.field_set & (1 << UF_QUERY)) address.target += "?" + field(UF_QUERY);
  return address;
}

// A redirect's Location: absolute, or a path on the same server.
std::string resolveLocation(const std::string& location, const std::string& base) {
  if (location.empty() || location[0] != '/' || (location.size() > 1 && location[1] == '/')) return location;
  http_parser_url parts;
  http_parser_url_init(&parts);
  if (http_parser_parse_url(base.data(), base.size(), 0, &parts) != 0) return location;
  const size_t pathAt = (parts.field_set & (1 << UF_PATH)) ? parts.field_data[UF_PATH].off : base.size();
  return base.substr(0, pathAt) + location;
}

std::string tlsError(int code) {
  char text[160];
  mbedtls_strerror(code, text, sizeof text);
  return text;
}

// The certificate's subjectAltName holds the IP address (this mbedTLS compares names only).
bool certificateNamesAddress(const mbedtls_x509_crt& certificate, const std::vector<uint8_t>& ip) {
  for (const mbedtls_x509_sequence* name = &certificate.subject_alt_names; name != nullptr; name = name->next) {
    if (name->buf.tag == (MBEDTLS_ASN1_CONTEXT_SPECIFIC | MBEDTLS_X509_SAN_IP_ADDRESS) && name->buf.len == ip.size() &&
        std::memcmp(name->buf.p, ip.data(), ip.size()) == 0)
      return true;
  }
  return false;
}

}  // namespace https_fetcher

std::string AddressForLog(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }

bool IsFetchableAddress(const std::string& url, bool allow_plain_http, std::string* error) {
  std::string reason;
  const bool fetchable = https_fetcher::parseAddress(url, allow_plain_http, &reason).has_value();
  if (!fetchable && error != nullptr) *error = reason;
  return fetchable;
}

using https_fetcher::Clock;
using https_fetcher::kSliceMs;

// One connection: the socket and, for https, its TLS session.
struct HttpsFetcher::Connection {
  int fd = -1;
  const std::atomic<bool>* aborted = nullptr;
  std::chrono::milliseconds readTimeout{0};
  bool timedOut = false;
  bool secure = true;
  std::vector<uint8_t> addressBytes;  // the host as an IP address, when it is one
  mbedtls_entropy_context entropy;
  mbedtls_ctr_drbg_context random;
  mbedtls_x509_crt authorities;
  mbedtls_ssl_config config;
  mbedtls_ssl_context ssl;
  HttpResponseReader reader;
  std::vector<uint8_t> body;  // received, not yet read
  size_t bodyAt = 0;

  explicit Connection(uint64_t bodyCap) : reader(HttpResponseReader::Limits{32 * 1024, 64, bodyCap}) {
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&random);
    mbedtls_x509_crt_init(&authorities);
    mbedtls_ssl_config_init(&config);
    mbedtls_ssl_init(&ssl);
  }
  ~Connection() {
    if (fd >= 0 && secure) mbedtls_ssl_close_notify(&ssl);
    mbedtls_ssl_free(&ssl);
    mbedtls_ssl_config_free(&config);
    mbedtls_x509_crt_free(&authorities);
    mbedtls_ctr_drbg_free(&random);
    mbedtls_entropy_free(&entropy);
    if (fd >= 0) ::close(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Waits for the socket in slices; 1 ready, 0 timed out, -1 aborted or failed.
  int WaitFor(short events, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!aborted->load()) {
      pollfd entry{fd, events, 0};
      const int ready = ::poll(&entry, 1, kSliceMs);
      if (ready > 0) return 1;
      if (ready < 0 && errno != EINTR) return -1;
      if (Clock::now() >= end) {
        timedOut = true;
        return 0;
      }
    }
    return -1;
  }

  static int Send(void* context, const unsigned char* data, size_t size) {
    auto& self = *static_cast<Connection*>(context);
    if (self.WaitFor(POLLOUT, self.readTimeout) <= 0) return MBEDTLS_ERR_NET_SEND_FAILED;
    const ssize_t sent = ::send(self.fd, data, size, MSG_NOSIGNAL);
    if (sent < 0) return (errno == EAGAIN || errno == EINTR) ? MBEDTLS_ERR_SSL_WANT_WRITE : MBEDTLS_ERR_NET_SEND_FAILED;
    return static_cast<int>(sent);
  }
  static int Receive(void* context, unsigned char* data, size_t size) {
    auto& self = *static_cast<Connection*>(context);
    const int ready = self.WaitFor(POLLIN, self.readTimeout);
    if (ready == 0) return MBEDTLS_ERR_SSL_TIMEOUT;
    if (ready < 0) return MBEDTLS_ERR_NET_RECV_FAILED;
    const ssize_t got = ::recv(self.fd, data, size, 0);
    if (got < 0) return (errno == EAGAIN || errno == EINTR) ? MBEDTLS_ERR_SSL_WANT_READ : MBEDTLS_ERR_NET_RECV_FAILED;
    return static_cast<int>(got);
  }
  static int VerifyAddress(void* context, mbedtls_x509_crt* certificate, int depth, uint32_t* flags) {
    auto& self = *static_cast<Connection*>(context);
    if (depth == 0 && !self.addressBytes.empty() &&
        !https_fetcher::certificateNamesAddress(*certificate, self.addressBytes))
      *flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
    return 0;
  }

  // Bytes or 0 at a clean end; negative on failure (a time-out is MBEDTLS_ERR_SSL_TIMEOUT).
  int ReadSome(uint8_t* out, size_t size) {
    for (;;) {
      const int got = secure ? mbedtls_ssl_read(&ssl, out, size) : Receive(this, out, size);
      if (got == MBEDTLS_ERR_SSL_WANT_READ || got == MBEDTLS_ERR_SSL_WANT_WRITE) continue;
      if (got == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY) return 0;
      return got;
    }
  }
  bool WriteAll(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
      const auto* data = reinterpret_cast<const unsigned char*>(text.data() + at);
      const int sent = secure ? mbedtls_ssl_write(&ssl, data, text.size() - at) : Send(this, data, text.size() - at);
      if (sent == MBEDTLS_ERR_SSL_WANT_READ || sent == MBEDTLS_ERR_SSL_WANT_WRITE) continue;
      if (sent <= 0) return false;
      at += static_cast<size_t>(sent);
    }
    return true;
  }
};

const char* FetchStateName(FetchState state) {
  switch (state) {
    case FetchState::kIdle: return "idle";
    case FetchState::kReading: return "reading";
    case FetchState::kComplete: return "complete";
    case FetchState::kRefused: return "refused";
    case FetchState::kConnectFailed: return "connect failed";
    case FetchState::kCertificate: return "certificate";
    case FetchState::kHttpStatus: return "http status";
    case FetchState::kBroken: return "broken";
    case FetchState::kTimedOut: return "timed out";
    case FetchState::kAborted: return "aborted";
  }
  return "?";
}

HttpsFetcher::HttpsFetcher(HttpsFetchOptions options) : options_(std::move(options)) {}

HttpsFetcher::~HttpsFetcher() = default;

void HttpsFetcher::Abort() {
  aborted_ = true;
}

void HttpsFetcher::Fail(FetchState state, std::string error) {
  if (aborted_.load()) state = FetchState::kAborted;
  if (connection_ && connection_->timedOut) state = FetchState::kTimedOut;
  state_ = state;
  error_ = std::move(error);
  connection_.reset();
  SOURCE_LOG(warn, "fetch %s failed (%s): %s", AddressForLog(finalUrl_).c_str(), FetchStateName(state), error_.c_str());
}

bool HttpsFetcher::Open(const std::string& url) {
  if (state_.load() != FetchState::kIdle) return false;
  std::string next = url;
  for (int redirects = 0;; ++redirects) {
    std::string redirect;
    if (!OpenOnce(next, &redirect)) return false;
    if (redirect.empty()) return true;
    if (redirects >= options_.maxRedirects) {
      Fail(FetchState::kHttpStatus, "too many redirects");
      return false;
    }
    next = https_fetcher::resolveLocation(redirect, next);
    // A redirect never leads from https to plain http.
    if (next.rfind("https:", 0) != 0 && finalUrl_.rfind("https:", 0) == 0) {
      Fail(FetchState::kRefused, "redirect away from https");
      return false;
    }
  }
}

bool HttpsFetcher::OpenOnce(const std::string& url, std::string* redirect) {
  // When each step of the opening ended, for the timing line at its end.
  const auto began = Clock::now();
  auto ms_since_start = [began] {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count());
  };
  long long resolved_ms = 0;
  long long connected_ms = 0;
  long long authorities_ms = 0;
  long long handshake_ms = 0;
  finalUrl_ = url;
  std::string why;
  const auto address = https_fetcher::parseAddress(url, options_.allowPlainHttp, &why);
  if (!address) {
    Fail(FetchState::kRefused, why);
    return false;
  }
  connection_ = std::make_unique<Connection>(options_.bodyCap);
  Connection& link = *connection_;
  link.aborted = &aborted_;
  link.readTimeout = options_.readTimeout;
  link.secure = address->secure;

  // Name and connection, without blocking past the connect time-out.
  const std::string port = std::to_string(address->port);
  const auto addresses = https_fetcher::ResolveWithin(address->host, port, options_.connectTimeout, aborted_);
  addrinfo* found = addresses.get();
  resolved_ms = ms_since_start();
  if (found == nullptr) {
    if (aborted_.load()) {
      Fail(FetchState::kAborted, "aborted");
    } else {
      Fail(FetchState::kConnectFailed, "cannot resolve " + address->host);
    }
    return false;
  }
  for (addrinfo* at = found; at != nullptr && link.fd < 0 && !aborted_.load(); at = at->ai_next) {
    const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
    if (fd < 0) continue;
    link.fd = fd;
    int connected = ::connect(fd, at->ai_addr, at->ai_addrlen);
    if (connected != 0 && errno == EINPROGRESS && link.WaitFor(POLLOUT, options_.connectTimeout) > 0) {
      int error = 0;
      socklen_t length = sizeof error;
      connected = (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) ? 0 : -1;
    }
    if (connected != 0) {
      ::close(fd);
      link.fd = -1;
    }
  }
  if (link.fd < 0) {
    Fail(FetchState::kConnectFailed, "cannot connect to " + address->host + ":" + port);
    return false;
  }
  connected_ms = ms_since_start();
  // The handshake's client flight is several small writes: held back for the
  // server's delayed acknowledgement, it cost about 40 ms of every fetch.
  const int no_delay = 1;
  (void)::setsockopt(link.fd, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);

  if (address->secure) {
    int result = mbedtls_ctr_drbg_seed(&link.random, mbedtls_entropy_func, &link.entropy, nullptr, 0);
    if (result == 0) result = mbedtls_ssl_config_defaults(&link.config, MBEDTLS_SSL_IS_CLIENT,
                                                          MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (result != 0) {
      Fail(FetchState::kConnectFailed, "TLS set-up: " + https_fetcher::tlsError(result));
      return false;
    }
    // The system's CAs and the configured extra one; at least one must load.
    int loaded = 0;
    for (const std::string* file : {&options_.systemCaFile, &options_.extraCaFile}) {
      if (file->empty()) continue;
      const int parsed = mbedtls_x509_crt_parse_file(&link.authorities, file->c_str());
      if (parsed >= 0) ++loaded;
      else SOURCE_LOG(warn, "cannot load the CA file %s: %s", file->c_str(), https_fetcher::tlsError(parsed).c_str());
    }
    if (loaded == 0) {
      Fail(FetchState::kCertificate, "no CA certificates");
      return false;
    }
    authorities_ms = ms_since_start();
    mbedtls_ssl_conf_authmode(&link.config, MBEDTLS_SSL_VERIFY_REQUIRED);
    mbedtls_ssl_conf_ca_chain(&link.config, &link.authorities, nullptr);
    mbedtls_ssl_conf_rng(&link.config, mbedtls_ctr_drbg_random, &link.random);
    in6_addr ip6{};
    in_addr ip4{};
    if (::inet_pton(AF_INET, address->host.c_str(), &ip4) == 1) {
      link.addressBytes.assign(reinterpret_cast<uint8_t*>(&ip4), reinterpret_cast<uint8_t*>(&ip4) + 4);
    } else {
      std::string bare = address->host;
      if (bare.size() > 2 && bare.front() == '[') bare = bare.substr(1, bare.size() - 2);
      if (::inet_pton(AF_INET6, bare.c_str(), &ip6) == 1)
        link.addressBytes.assign(reinterpret_cast<uint8_t*>(&ip6), reinterpret_cast<uint8_t*>(&ip6) + 16);
    }
    mbedtls_ssl_conf_verify(&link.config, &Connection::VerifyAddress, &link);
    result = mbedtls_ssl_setup(&link.ssl, &link.config);
    // A name is checked by mbedTLS; an address by the verify callback above.
    if (result == 0 && link.addressBytes.empty()) result = mbedtls_ssl_set_hostname(&link.ssl, address->host.c_str());
    if (result != 0) {
      Fail(FetchState::kConnectFailed, "TLS set-up: " + https_fetcher::tlsError(result));
      return false;
    }
    mbedtls_ssl_set_bio(&link.ssl, &link, &Connection::Send, &Connection::Receive, nullptr);
    do {
      result = mbedtls_ssl_handshake(&link.ssl);
    } while (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE);
    if (result != 0) {
      const uint32_t flags = mbedtls_ssl_get_verify_result(&link.ssl);
      if (result == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED || (flags != 0 && flags != static_cast<uint32_t>(-1))) {
        char text[256];
        mbedtls_x509_crt_verify_info(text, sizeof text, "", flags);
        Fail(FetchState::kCertificate, std::string("certificate not trusted: ") + text);
      } else {
        Fail(FetchState::kConnectFailed, "TLS handshake: " + https_fetcher::tlsError(result));
      }
      return false;
    }
    handshake_ms = ms_since_start();
  }

  const bool defaultPort = address->port == (address->secure ? 443 : 80);
  const std::string request = "GET " + address->target + " HTTP/1.1\r\nHost: " + address->host +
                              (defaultPort ? "" : ":" + port) +
                              "\r\nUser-Agent: Corvane\r\nAccept: */*\r\nAccept-Encoding: identity\r\n"
                              "Connection: close\r\n\r\n";
  if (!link.WriteAll(request)) {
    Fail(FetchState::kBroken, "cannot send the request");
    return false;
  }
  while (!link.reader.headersDone()) {
    if (!FillBody()) return false;
  }
  httpStatus_ = link.reader.status();
  if (httpStatus_ >= 300 && httpStatus_ < 400 && httpStatus_ != 304) {
    const auto location = link.reader.header("Location");
    if (!location || location->empty()) {
      Fail(FetchState::kHttpStatus, "redirect without a location");
      return false;
    }
    *redirect = *location;
    connection_.reset();
    return true;
  }
  if (httpStatus_ != 200) {
    Fail(FetchState::kHttpStatus, "answer " + std::to_string(httpStatus_));
    return false;
  }
  contentLength_ = link.reader.contentLength();
  state_ = FetchState::kReading;
  SOURCE_LOG(debug, "fetch %s: resolved at %lld ms, connected %lld, CAs loaded %lld, TLS %lld, headers %lld",
             AddressForLog(url).c_str(), resolved_ms, connected_ms, authorities_ms, handshake_ms, ms_since_start());
  return true;
}

// Reads the next bytes of the connection into the reader; false when the transfer
// failed (state set).
bool HttpsFetcher::FillBody() {
  Connection& link = *connection_;
  uint8_t piece[https_fetcher::kReadPiece];
  const int got = link.ReadSome(piece, sizeof piece);
  const size_t before = link.body.size();
  if (got > 0) {
    link.reader.Feed(piece, static_cast<size_t>(got), link.body);
  } else if (got == 0) {
    link.reader.Closed();
  } else {
    Fail(FetchState::kBroken, "connection failed: " + https_fetcher::tlsError(got));
    return false;
  }
  bytesReceived_ += link.body.size() - before;
  if (link.reader.state() == HttpResponseReader::State::Failed) {
    Fail(FetchState::kBroken, link.reader.error());
    return false;
  }
  return true;
}

size_t HttpsFetcher::Read(uint8_t* out, size_t n) {
  if (state_.load() != FetchState::kReading || n == 0) return 0;
  if (aborted_.load()) {
    Fail(FetchState::kAborted, "aborted");
    return 0;
  }
  Connection& link = *connection_;
  while (link.bodyAt == link.body.size()) {
    link.body.clear();
    link.bodyAt = 0;
    if (link.reader.state() == HttpResponseReader::State::Complete) {
      // The whole body came: the server must close now; more bytes overrun the length.
      link.readTimeout = std::min(link.readTimeout, std::chrono::milliseconds(1000));
      uint8_t extra[512];
      const int got = link.ReadSome(extra, sizeof extra);
      if (got > 0) {
        Fail(FetchState::kBroken, "response longer than its length");
        return 0;
      }
      if (aborted_.load()) {
        Fail(FetchState::kAborted, "aborted");
        return 0;
      }
      // A server that keeps the connection open after the body is complete is let go.
      link.timedOut = false;
      state_ = FetchState::kComplete;
      connection_.reset();
      return 0;
    }
    if (!FillBody()) return 0;
  }
  const size_t take = std::min(n, link.body.size() - link.bodyAt);
  std::memcpy(out, link.body.data() + link.bodyAt, take);
  link.bodyAt += take;
  return take;
}

}  // namespace media
