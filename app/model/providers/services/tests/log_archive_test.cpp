// Log archives (private folder, contents, removal), the log-host rule and the
// tracking record.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "model/providers/services/burial_info.h"
#include "model/providers/services/log_archive.h"
#include "model/providers/services/log_hosts.h"

namespace model::services {
namespace {

// The ASSERT leaves this helper only; the calling test goes on with the failure recorded. The file
// is closed when the function returns, so the bytes are on disk before an archive reads them.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Needs the unzip program on the path. If it cannot be started the text is empty, and the checks
// for expected names fail.
QString unzipList(const std::filesystem::path& archive) {
  QProcess unzip;
  unzip.start("unzip", {"-l", QString::fromStdString(archive.string())});
  unzip.waitForFinished();
  return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The archive lives in an inner block. Inside it the folder and contents are checked, and after it
// the clean-up.
TEST(LogArchiveTest, ZipsTheExistingFilesInAPrivateFolderThatGoesWithIt) {
  QTemporaryDir source;
  writeFile(source.filePath("app.log"), "app line\n");
  writeFile(source.filePath("dos.log"), "behaviour line\n");
  std::filesystem::path folder;
  std::filesystem::path path;
  {
    // Each pair is the source file and its name inside the archive, so app.log must be listed as
    // logs.log. The third source does not exist: it is left out and does not make the creation
    // fail.
    auto archive = LogArchive::create("1700000000000.zip", {{source.filePath("app.log").toStdString(), "logs.log"},
                                                            {source.filePath("dos.log").toStdString(), "dos.log"},
                                                            {source.filePath("missing.log").toStdString(), "x.log"}});
    ASSERT_TRUE(archive.ok()) << archive.errorMessage;
    // Both paths are copied because the object that owns them is gone when their removal is
    // checked.
    path = (*archive.value)->path();
    folder = (*archive.value)->folder();
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask removes the file type bits. 0700 leaves access to the owner alone, since logs can
    // hold private data.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(folder.parent_path(), std::filesystem::path()) << "a folder of its own";
    const QString listing = unzipList(path);
    EXPECT_TRUE(listing.contains("logs.log")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("dos.log")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("x.log")) << listing.toStdString();
  }
  // Leaving the block destroyed the archive object, which has to take the zip file and its folder
  // with it.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(LogArchiveTest, RefusesNamesThatLeaveTheFolder) {
  // An empty name, a step to the parent, a subfolder and the parent itself are refused. An empty
  // file list is no error, as the lines below show.
  for (const char* name : {"", "../x.zip", "a/b.zip", ".."}) EXPECT_FALSE(LogArchive::create(name, {}).ok()) << name;
  auto empty = LogArchive::create("empty.zip", {});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(std::filesystem::exists((*empty.value)->path()));
}

TEST(LogHostsTest, OnlyHttpsAddressesOfConfiguredCloudHosts) {
  cloud_api::CloudSettings settings;
  settings.defaultMainHost = "api.example.invalid";
  // Regional hosts are built from prefix, number and domain: "api-r", 2 and ".example.invalid"
  // give api-r2.example.invalid. With X in place of the number the host is refused, and so is one
  // that goes on after the domain.
  settings.mainHostPrefix = "api-r";
  settings.mainHostDomain = ".example.invalid";
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://api.example.invalid/logupload", true},
      {"https://api-r2.example.invalid/logupload", true},
      {"http://api-r2.example.invalid/logupload", false},
      {"https://api-rX.example.invalid/logupload", false},
      {"https://api-r2.example.invalid.evil.test/logupload", false},
      {"https://user@api.example.invalid/logupload", false},
      {"https://logs.elsewhere.invalid/logupload", false},
      {"", false},
      {"api.example.invalid", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCloudLogHost(c.url, settings), c.allowed) << c.url;
}

TEST(BurialInfoTest, KeysInTheirOrderAndProductCodes) {
  // Three fields are filled in and the rest keep their defaults. All 28 keys must still be
  // written, and as strings.
  BurialInfo info;
  info.vstime = "1700000000";
  info.ceparam = "{}";
  info.pid = "P005";
  const auto json = info.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
    EXPECT_TRUE(value.is_string()) << key;
  }
  // The order is not alphabetical, so toJson has to keep the order of insertion; a sorted JSON
  // object would fail this comparison.
  const std::vector<std::string> expected{"cpage", "vstime", "action", "cevent", "source", "refer", "vetime",
                                          "idfa", "idfv", "gaid", "ceparam", "cpparam", "dedicated", "ext",
                                          "pid", "model", "osver", "did", "istest", "appver", "channel",
                                          "lang", "oaid", "uid", "visid", "area", "ipv4", "sdkver"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(productCodeOf("ZEB"), "P003");
  EXPECT_EQ(productCodeOf("RUVOPRO"), "P001");
  EXPECT_EQ(productCodeOf("QXEYE"), "P005");
  // A code may equal the name it was looked up by. That is different from an unknown name, which
  // gives an empty optional.
  EXPECT_EQ(productCodeOf("GASPER"), "GASPER");
  EXPECT_EQ(productCodeOf("PLOVERAN"), std::nullopt);
}

}  // namespace
}  // namespace model::services
