/*
 * Checks how the ExtraCaFile line is written into the player's settings file and where that file
 * lies. The writer may touch this one key in the [CloudFetch] section alone, so the tests compare
 * the whole text after each call; an empty name takes the line out.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "shell/startup/player_fetch_settings.h"

namespace shell {
namespace {

// The marker keeps a missing file apart from an empty one.
std::string read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

void write(const QString& path, const char* text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(PlayerFetchSettingsTest, TheCaLineIsSetReplacedAndRemovedAlone) {
  QTemporaryDir dir;
  const QString path = dir.filePath("osconfig/basic.ini");
  const std::filesystem::path file = path.toStdString();
  // No file and no CA: nothing is written.
  ASSERT_TRUE(writeCloudFetchExtraCaFile(file, ""));
  EXPECT_FALSE(QFile::exists(path));

  // The osconfig folder does not exist yet, so the writer has to create it along with the section.
  ASSERT_TRUE(writeCloudFetchExtraCaFile(file, "/tmp/ca one.pem"));
  EXPECT_EQ(read(path), "[CloudFetch]\nExtraCaFile=/tmp/ca one.pem\n");

  // The section holds the key twice, once with blanks around it. One new line replaces both, at
  // the place of the first, and the same key under [Audio] stays.
  write(path, "[Video]\nFPS=30\n[CloudFetch]\nAllowPlainHttp=true\n ExtraCaFile = /old.pem\nExtraCaFile=/older.pem\n"
              "[Audio]\nExtraCaFile=/not/this/section\n");
  ASSERT_TRUE(writeCloudFetchExtraCaFile(file, "/new.pem"));
  EXPECT_EQ(read(path),
            "[Video]\nFPS=30\n[CloudFetch]\nAllowPlainHttp=true\nExtraCaFile=/new.pem\n[Audio]\nExtraCaFile=/not/this/section\n");
  ASSERT_TRUE(writeCloudFetchExtraCaFile(file, ""));
  EXPECT_EQ(read(path), "[Video]\nFPS=30\n[CloudFetch]\nAllowPlainHttp=true\n[Audio]\nExtraCaFile=/not/this/section\n");

  // Without an old line to replace, the new one goes directly below the section's header, ahead of
  // the other keys.
  write(path, "[CloudFetch]\nBodyCapBytes=1\n");
  ASSERT_TRUE(writeCloudFetchExtraCaFile(file, "/ca.pem"));
  EXPECT_EQ(read(path), "[CloudFetch]\nExtraCaFile=/ca.pem\nBodyCapBytes=1\n");
  // A name that would add a line of its own is refused and changes nothing.
  EXPECT_FALSE(writeCloudFetchExtraCaFile(file, "/ca.pem\nAllowPlainHttp=true"));
  EXPECT_EQ(read(path), "[CloudFetch]\nExtraCaFile=/ca.pem\nBodyCapBytes=1\n");
}

TEST(PlayerFetchSettingsTest, TheFileLivesInTheProductsConfigurationFolder) {
  const auto file = playerSettingsFile("com.example", "Product Name");
  ASSERT_TRUE(file);
  EXPECT_TRUE(QString::fromStdString(file->string()).endsWith("/com.example/Product Name/osconfig/basic.ini"));
  // A name the player will not use is its own default there too: the client sends no
  // company, and the player reads com.tolmek's file.
  const struct {
    // Each name falls back by itself: a bad company leaves "Product" in the path, and a bad
    // product leaves com.example.
    const char* company;
    const char* product;
    const char* ending;
  } fallbacks[] = {
      {"", "Product", "/com.tolmek/Product/osconfig/basic.ini"},
      {"..", "Product", "/com.tolmek/Product/osconfig/basic.ini"},
      {"com.example", "a/b", "/com.example/Corvane Durud/osconfig/basic.ini"},
      {"com.example", "", "/com.example/Corvane Durud/osconfig/basic.ini"},
  };
  for (const auto& names : fallbacks) {
    const auto fallback = playerSettingsFile(names.company, names.product);
    ASSERT_TRUE(fallback) << names.company << " " << names.product;
    EXPECT_TRUE(QString::fromStdString(fallback->string()).endsWith(names.ending)) << fallback->string();
  }
}

}  // namespace
}  // namespace shell
