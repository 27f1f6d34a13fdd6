#include "core/secret_protector.h"

#include <fcntl.h>
#include <mbedtls/base64.h>
#include <mbedtls/gcm.h>
#include <mbedtls/platform_util.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/secure_random.h"

namespace core {

namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr const char* kKeyFileName = "secret-protector.key";

using Key = std::array<uint8_t, SecretProtector::kKeySize>;

void setProtectorError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string errnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool readAll(int fd, uint8_t* out, size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, out, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

enum class KeyFileState { Missing, Usable, Replace, Refuse };

// Reads the key file and judges it. Only a regular file of this user, readable by
// nobody else, holding exactly one key, is used as it is.
KeyFileState readKeyFile(const std::filesystem::path& path, Key& key, std::string* error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return KeyFileState::Missing;
    setProtectorError(error, errnoText("cannot open key file", path));
    return KeyFileState::Refuse;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    setProtectorError(error, "key file " + path.string() + " is not a regular file of this user");
    return KeyFileState::Refuse;
  }
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) return KeyFileState::Replace;
  if (info.st_size != static_cast<off_t>(key.size()) || !readAll(fd.get(), key.data(), key.size())) {
    return KeyFileState::Replace;
  }
  return KeyFileState::Usable;
}

void syncFolder(const std::filesystem::path& folder) {
  Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Writes `key` to a new file that only its owner can read (whatever the umask).
bool writeNewKeyFile(const std::filesystem::path& path, const Key& key, std::string* error) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!fd.valid()) {
    setProtectorError(error, errnoText("cannot create key file", path));
    return false;
  }
  if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0 || !writeAll(fd.get(), key.data(), key.size()) ||
      ::fsync(fd.get()) != 0) {
    setProtectorError(error, errnoText("cannot write key file", path));
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

enum class Placed { Done, Exists, Failed };

// Puts a complete key file at `path` in one step: written aside, then linked (new
// file, never over another process's key) or renamed (replacing a rejected key).
Placed placeKeyFile(const std::filesystem::path& path, const Key& key, bool replace, std::string* error) {
  Key suffix{};
  if (!fillSecureRandom(suffix.data(), 8)) {
    setProtectorError(error, "no random data for the key file");
    return Placed::Failed;
  }
  std::string tag;
  for (size_t i = 0; i < 8; ++i) tag += "0123456789abcdef"[suffix[i] & 0x0f];
  std::filesystem::path aside = path;
  aside += ".new-" + tag;
  if (!writeNewKeyFile(aside, key, error)) return Placed::Failed;

  int rc;
  if (replace) {
    rc = ::rename(aside.c_str(), path.c_str());
  } else {
    rc = ::link(aside.c_str(), path.c_str());
    if (rc != 0 && errno != EEXIST) {
      // File systems without hard links: create the file in place, exclusively.
      ::unlink(aside.c_str());
      if (!writeNewKeyFile(path, key, error)) return errno == EEXIST ? Placed::Exists : Placed::Failed;
      syncFolder(path.parent_path());
      return Placed::Done;
    }
  }
  const int placeErrno = errno;
  ::unlink(aside.c_str());
  if (rc != 0) {
    if (placeErrno == EEXIST) return Placed::Exists;
    errno = placeErrno;
    setProtectorError(error, errnoText("cannot place key file", path));
    return Placed::Failed;
  }
  syncFolder(path.parent_path());
  return Placed::Done;
}

std::string toBase64(const std::vector<uint8_t>& bytes) {
  size_t needed = 0;
  mbedtls_base64_encode(nullptr, 0, &needed, bytes.data(), bytes.size());
  std::string text(needed, '\0');
  size_t written = 0;
  if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(text.data()), text.size(), &written, bytes.data(),
                            bytes.size()) != 0) {
    return {};
  }
  text.resize(written);
  return text;
}

std::optional<std::vector<uint8_t>> fromBase64(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  size_t needed = 0;
  const int probe = mbedtls_base64_decode(nullptr, 0, &needed, in, text.size());
  if (probe != 0 && probe != MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL) return std::nullopt;
  std::vector<uint8_t> bytes(needed);
  size_t written = 0;
  if (mbedtls_base64_decode(bytes.data(), bytes.size(), &written, in, text.size()) != 0) return std::nullopt;
  bytes.resize(written);
  return bytes;
}

// GCM context keyed for one operation.
class Gcm {
 public:
  explicit Gcm(const Key& key) {
    mbedtls_gcm_init(&ctx_);
    ok_ = mbedtls_gcm_setkey(&ctx_, MBEDTLS_CIPHER_ID_AES, key.data(), static_cast<unsigned>(key.size() * 8)) == 0;
  }
  ~Gcm() { mbedtls_gcm_free(&ctx_); }
  Gcm(const Gcm&) = delete;
  Gcm& operator=(const Gcm&) = delete;
  bool ok() const { return ok_; }
  mbedtls_gcm_context* get() { return &ctx_; }

 private:
  mbedtls_gcm_context ctx_;
  bool ok_ = false;
};

// The marker is authenticated with the value, tying it to this format version.
const unsigned char* aad() { return reinterpret_cast<const unsigned char*>(SecretProtector::kMarker.data()); }

std::mutex& instanceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const SecretProtector>& instanceSlot() {
  static std::shared_ptr<const SecretProtector> slot;
  return slot;
}

}  // namespace

SecretProtector::SecretProtector(const Key& key) : key_(key) {}

SecretProtector::~SecretProtector() { mbedtls_platform_zeroize(key_.data(), key_.size()); }

std::unique_ptr<SecretProtector> SecretProtector::open(const std::filesystem::path& keyFile, std::string* error) {
  std::error_code ec;
  if (keyFile.has_parent_path()) std::filesystem::create_directories(keyFile.parent_path(), ec);
  Key key{};
  // Two rounds: when another process creates the file first, read its key instead.
  for (int round = 0; round < 2; ++round) {
    const KeyFileState state = readKeyFile(keyFile, key, error);
    if (state == KeyFileState::Usable) break;
    if (state == KeyFileState::Refuse) return nullptr;
    if (!fillSecureRandom(key.data(), key.size())) {
      setProtectorError(error, "no random data for a new key");
      return nullptr;
    }
    const Placed placed = placeKeyFile(keyFile, key, state == KeyFileState::Replace, error);
    if (placed == Placed::Done) break;
    if (placed == Placed::Failed || round == 1) {
      mbedtls_platform_zeroize(key.data(), key.size());
      if (error && error->empty()) *error = "cannot set up key file " + keyFile.string();
      return nullptr;
    }
  }
  std::unique_ptr<SecretProtector> protector(new SecretProtector(key));
  mbedtls_platform_zeroize(key.data(), key.size());
  if (error) error->clear();
  return protector;
}

std::filesystem::path SecretProtector::keyFileIn(const std::filesystem::path& appDataFolder) {
  return appDataFolder / kKeyFileName;
}

std::shared_ptr<const SecretProtector> SecretProtector::instance() {
  std::lock_guard lock(instanceMutex());
  return instanceSlot();
}

bool SecretProtector::configure(const std::filesystem::path& keyFile, std::string* error) {
  std::shared_ptr<const SecretProtector> opened = open(keyFile, error);
  if (!opened) return false;
  std::lock_guard lock(instanceMutex());
  instanceSlot() = std::move(opened);
  return true;
}

void SecretProtector::resetInstance() {
  std::lock_guard lock(instanceMutex());
  instanceSlot().reset();
}

bool SecretProtector::isProtected(std::string_view stored) { return stored.starts_with(kMarker); }

std::optional<std::string> SecretProtector::protect(std::string_view plain) const {
  std::vector<uint8_t> sealed(kNonceSize + plain.size() + kTagSize);
  uint8_t* nonce = sealed.data();
  uint8_t* cipher = nonce + kNonceSize;
  uint8_t* tag = cipher + plain.size();
  if (!fillSecureRandom(nonce, kNonceSize)) return std::nullopt;
  Gcm gcm(key_);
  if (!gcm.ok() ||
      mbedtls_gcm_crypt_and_tag(gcm.get(), MBEDTLS_GCM_ENCRYPT, plain.size(), nonce, kNonceSize, aad(), kMarker.size(),
                                reinterpret_cast<const unsigned char*>(plain.data()), cipher, kTagSize, tag) != 0) {
    return std::nullopt;
  }
  return std::string(kMarker) + toBase64(sealed);
}

UnprotectedValue SecretProtector::unprotect(std::string_view stored) const {
  if (!isProtected(stored)) return {std::string(stored), true};
  const auto sealed = fromBase64(stored.substr(kMarker.size()));
  if (!sealed || sealed->size() < kNonceSize + kTagSize) return {};
  const size_t size = sealed->size() - kNonceSize - kTagSize;
  const uint8_t* nonce = sealed->data();
  const uint8_t* cipher = nonce + kNonceSize;
  const uint8_t* tag = cipher + size;
  std::string plain(size, '\0');
  Gcm gcm(key_);
  if (!gcm.ok() || mbedtls_gcm_auth_decrypt(gcm.get(), size, nonce, kNonceSize, aad(), kMarker.size(), tag, kTagSize,
                                            cipher, reinterpret_cast<unsigned char*>(plain.data())) != 0) {
    mbedtls_platform_zeroize(plain.data(), plain.size());
    return {};
  }
  return {std::move(plain), false};
}

}  // namespace core
