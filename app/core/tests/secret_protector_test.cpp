/*
 * Checks that SecretProtector seals strings with a key kept in a file and gives them back under
 * that same key. Each test has its own temporary directory, and opening the same key path again
 * stands for a later start of the program. Values are followed from protect(), in some tests
 * through a KvStore, to unprotect(). Other tests look at the key file itself: its mode, its
 * replacement when exposed or damaged, and several threads creating it at once. The last test
 * covers the process-wide instance, which it resets before and after use.
 */
#include "core/secret_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/kv_store.h"

namespace core {
namespace {

class SecretProtectorTest : public ::testing::Test {
 protected:
  std::filesystem::path path(const char* name) const { return std::filesystem::path(dir_.path().toStdString()) / name; }
  std::filesystem::path keyPath() const { return SecretProtector::keyFileIn(dir_.path().toStdString()); }

  // A failed open is recorded with its error text, but EXPECT does not stop the test, so the null
  // pointer is still returned to the caller.
  std::unique_ptr<SecretProtector> open() {
    std::string error;
    auto protector = SecretProtector::open(keyPath(), &error);
    EXPECT_TRUE(protector) << error;
    return protector;
  }

  static mode_t modeOf(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type but keeps setuid, setgid and sticky along with the permissions,
    // so a result of 0600 rules those out as well.
    return info.st_mode & 07777;
  }

  std::string bytesOf(std::initializer_list<const char*> names) const {
    std::string bytes;
    for (const char* name : names) {
      std::ifstream in(path(name), std::ios::binary);
      // A file that cannot be opened adds nothing, because its stream iterator equals the end
      // iterator at once. The -wal file may therefore be absent.
      bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
  }

  QTemporaryDir dir_;
};

TEST_F(SecretProtectorTest, ProtectedValuesRoundTripUnderTheSameKeyFile) {
  // The length 8 counts b, i, n, the zero byte, a, r, y and 0xff. Without it the string would end
  // at the zero byte, after 3 characters.
  const std::string secrets[] = {"", "password", std::string("bin\0ary\xff", 8), std::string(5000, 'x')};
  std::vector<std::string> stored;
  {
    auto protector = open();
    for (const std::string& secret : secrets) {
      const auto sealed = protector->protect(secret);
      ASSERT_TRUE(sealed);
      EXPECT_TRUE(sealed->starts_with("enc:v1:"));
      EXPECT_TRUE(SecretProtector::isProtected(*sealed));
      // An empty string is found at position 0 of any text, so the check would fail for the empty
      // secret.
      if (!secret.empty()) {
        EXPECT_EQ(sealed->find(secret), std::string::npos);
      }
      stored.push_back(*sealed);
    }
    // This compares optionals, and two empty ones are equal, so it also fails if both calls give
    // nothing.
    EXPECT_NE(protector->protect("same"), protector->protect("same"));  // a fresh nonce each time
  }
  auto reopened = open();  // a later start reads the same key
  for (size_t i = 0; i < stored.size(); ++i) {
    const UnprotectedValue plain = reopened->unprotect(stored[i]);
    EXPECT_EQ(plain.value, secrets[i]);
    EXPECT_FALSE(plain.legacy);
  }
}

TEST_F(SecretProtectorTest, DamagedOrForeignValuesReadAsNoneNeverAsTheStoredText) {
  auto protector = open();
  const std::string sealed = *protector->protect("top secret");
  std::string flipped = sealed;
  // Swaps one character past the marker for a different one: 'A' becomes 'B' and anything else
  // becomes 'A', so the text is sure to change.
  flipped[sealed.size() / 2] = flipped[sealed.size() / 2] == 'A' ? 'B' : 'A';
  QTemporaryDir otherDir;
  const auto other = SecretProtector::open(SecretProtector::keyFileIn(otherDir.path().toStdString()));
  ASSERT_TRUE(other);
  const std::string cases[] = {
      flipped,
      sealed.substr(0, sealed.size() - 4),  // cut short
      "enc:v1:",
      "enc:v1:***not base64***",
      "enc:v1:" + std::string(16, 'A'),  // shorter than nonce and tag
      *other->protect("top secret"),     // another user's key
  };
  for (const std::string& stored : cases) {
    const UnprotectedValue plain = protector->unprotect(stored);
    EXPECT_FALSE(plain.value) << stored;
    // The legacy flag must stay off as well, or a caller would take the damaged text for an old
    // plain value and seal it again.
    EXPECT_FALSE(plain.legacy) << stored;
  }
}

TEST_F(SecretProtectorTest, UnmarkedValuesAreLegacyAndReprotectedAtTheNextWrite) {
  auto protector = open();
  auto store = KvStore::open(path("prefs.sqlite").string());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->set("token", "plain-old-token"));  // as an older version wrote it

  const UnprotectedValue read = protector->unprotect(*store->getString("token"));
  EXPECT_EQ(read.value, "plain-old-token");
  EXPECT_TRUE(read.legacy);

  // unprotect() is handed only the string and cannot update the store, so the caller writes the
  // sealed form back.
  ASSERT_TRUE(store->set("token", *protector->protect(*read.value)));
  const UnprotectedValue again = protector->unprotect(*store->getString("token"));
  EXPECT_EQ(again.value, "plain-old-token");
  EXPECT_FALSE(again.legacy);
}

TEST_F(SecretProtectorTest, TheStoreFileHoldsNoSecretInTheClear) {
  auto protector = open();
  {
    auto store = KvStore::open(path("prefs.sqlite").string());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->set("password", *protector->protect("Hunter2-very-secret")));
    // Both files are read while the store is open, since a recent write may still be in the
    // write-ahead log only. They are read again after the store has closed.
    const std::string files = bytesOf({"prefs.sqlite", "prefs.sqlite-wal"});
    EXPECT_NE(files.find("password"), std::string::npos);  // the file is read at all
    EXPECT_EQ(files.find("Hunter2-very-secret"), std::string::npos);
  }
  EXPECT_EQ(bytesOf({"prefs.sqlite", "prefs.sqlite-wal"}).find("Hunter2-very-secret"), std::string::npos);
}

TEST_F(SecretProtectorTest, KeyFileIsOwnerOnlyWhateverTheUmask) {
  // The umask belongs to the whole process. Zero masks no bits, so the mode checked below is the
  // one the code asked for, and the old mask is put back before an ASSERT can leave the test.
  const mode_t previous = ::umask(0);
  auto protector = open();
  ::umask(previous);
  ASSERT_TRUE(protector);
  EXPECT_EQ(modeOf(keyPath()), 0600);
  EXPECT_EQ(std::filesystem::file_size(keyPath()), SecretProtector::kKeySize);
}

TEST_F(SecretProtectorTest, AnExposedOrDamagedKeyFileIsReplacedByANewKey) {
  const std::string sealed = *open()->protect("old secret");
  // The first case makes the file readable by group and others, the second cuts it to 7 bytes.
  // Each pass leaves a full-size key file for the next.
  const std::function<void()> damages[] = {
      [&] {
        std::filesystem::permissions(keyPath(),
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                     std::filesystem::perm_options::add);
      },
      [&] { std::filesystem::resize_file(keyPath(), 7); },
  };
  for (const auto& damage : damages) {
    damage();
    auto protector = open();
    ASSERT_TRUE(protector);
    EXPECT_EQ(modeOf(keyPath()), 0600);
    EXPECT_EQ(std::filesystem::file_size(keyPath()), SecretProtector::kKeySize);
    EXPECT_FALSE(protector->unprotect(sealed).value);  // the old key is gone
    // Another open reads what the new key sealed, which shows that the key reached the file and is
    // not just held in memory.
    EXPECT_EQ(open()->unprotect(*protector->protect("new")).value, "new");
  }
}

TEST_F(SecretProtectorTest, RefusesAKeyFileThatIsNotARegularFile) {
  // The link's target does not exist. Following the link would create the key at "elsewhere",
  // which the exists() check below rules out.
  std::filesystem::create_symlink(path("elsewhere"), keyPath());
  std::string error;
  EXPECT_FALSE(SecretProtector::open(keyPath(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere")));

  std::filesystem::remove(keyPath());
  std::filesystem::create_directory(keyPath());
  EXPECT_FALSE(SecretProtector::open(keyPath()));
}

TEST_F(SecretProtectorTest, ConcurrentFirstOpensAgreeOnOneKey) {
  constexpr int kOpeners = 8;
  std::vector<std::unique_ptr<SecretProtector>> protectors(kOpeners);
  std::vector<std::thread> threads;
  for (int i = 0; i < kOpeners; ++i) {
    // Each thread writes its own slot of a vector sized beforehand, so no lock is needed. The
    // index is captured by value because the loop goes on changing it.
    threads.emplace_back([&, i] { protectors[i] = SecretProtector::open(keyPath()); });
  }
  for (auto& thread : threads) thread.join();
  const std::string sealed = *protectors[0]->protect("shared");
  for (const auto& protector : protectors) {
    ASSERT_TRUE(protector);
    // One sealed value must open under each of the eight protectors, so a thread that kept a key
    // of its own would fail here.
    EXPECT_EQ(protector->unprotect(sealed).value, "shared");
  }
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path().toStdString())) ++files;
  EXPECT_EQ(files, 1u);  // no file written aside is left behind
}

TEST_F(SecretProtectorTest, TheProcessWideProtectorIsSetByConfigure) {
  SecretProtector::resetInstance();
  EXPECT_FALSE(SecretProtector::instance());
  std::filesystem::create_directory(path("dir-as-key"));
  // A directory cannot serve as the key file, and the failed call must leave the instance unset.
  EXPECT_FALSE(SecretProtector::configure(path("dir-as-key")));
  EXPECT_FALSE(SecretProtector::instance());
  ASSERT_TRUE(SecretProtector::configure(keyPath()));
  const auto instance = SecretProtector::instance();
  ASSERT_TRUE(instance);
  // open() reads the key file separately, so this shows that the shared instance uses the key from
  // that file.
  EXPECT_EQ(open()->unprotect(*instance->protect("x")).value, "x");
  SecretProtector::resetInstance();
}

}  // namespace
}  // namespace core
