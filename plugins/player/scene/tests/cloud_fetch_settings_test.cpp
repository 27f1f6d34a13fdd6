// The fetch options of media-file sources from the settings file's "CloudFetch"
// section, and their defaults.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "p2p/app_source.h"
#include "scene/cloud_fetch_settings.h"

namespace {

TEST(CloudFetchSettingsTest, SectionGivesTheSourcesTheirFetchOptions) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("basic.ini").toStdString();
  // Rewrites the file, applies it and returns the options that sources would now get. The stream
  // is a temporary, closed at the end of its statement, so the text is on disk before config_open
  // reads it.
  auto read = [&](const std::string& text) {
    std::ofstream(path) << text;
    config_t* file = nullptr;
    EXPECT_EQ(config_open(&file, path.c_str(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
    player::ApplyCloudFetchSettings(file);
    config_close(file);
    return app_source_fetch_options();
  };
  const media::HttpsFetchOptions set =
      read("[CloudFetch]\nExtraCaFile=/etc/corvane/ca.pem\nAllowPlainHttp=true\nBodyCapBytes=1048576\n");
  EXPECT_EQ(set.extraCaFile, "/etc/corvane/ca.pem");
  EXPECT_TRUE(set.allowPlainHttp);
  EXPECT_EQ(set.bodyCap, 1048576u);

  // This file has no CloudFetch section, so the values set by the first one must fall back to the
  // defaults and not linger.
  const media::HttpsFetchOptions defaults = read("[RUVDevice]\nLiveSnapshot=/tmp\n");
  EXPECT_EQ(defaults.extraCaFile, "");
  EXPECT_FALSE(defaults.allowPlainHttp);
  EXPECT_EQ(defaults.bodyCap, player::kDefaultCloudBodyCap);
  EXPECT_EQ(player::CloudFetchOptionsFrom(nullptr).bodyCap, player::kDefaultCloudBodyCap);
  // The options outlive the test, so default ones are put back.
  app_source_set_fetch_options(media::HttpsFetchOptions{});
}

}  // namespace
