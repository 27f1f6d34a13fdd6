// The supported-model catalogue: loading, matching, display names, add modes and icons,
// over catalogue files a test gives and over the packaged ones.
#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <string>

#include "device/support_device/support_device_manager.h"
#include "device/support_mode.h"

namespace device::support_device_test {
namespace {

using M = SupportModeType;

// A manager over files held in a map, counting reads.
struct Catalogue {
  std::map<std::string, std::string> files;
  int reads = 0;
  SupportDeviceManager manager{[this](std::string_view path) -> std::optional<std::string> {
    ++reads;
    const auto found = files.find(std::string(path));
    if (found == files.end()) return std::nullopt;
    return found->second;
  }};
  Catalogue(std::string types, std::string models) {
    files[SupportDeviceManager::kTypeFile] = std::move(types);
    files[SupportDeviceManager::kDeviceFile] = std::move(models);
  }
};

constexpr const char* kTypes = R"([{"key": 1, "defaultName": "Camera"}, {"key": 2}])";
constexpr const char* kModels = R"([
  {"type": 1, "deviceModel": "AAA", "iconData": 59392, "modeType": ["18"], "defaultName": "A one"},
  {"type": 2, "deviceModel": "BBB", "iconData": 59393, "modeType": ["20", "99"], "defaultName": "B"},
  {"type": 1, "deviceModel": "AAA", "iconData": 7, "modeType": ["18", "19"], "defaultName": "A two"},
  {"type": 9, "deviceModel": "LOST", "iconData": 1, "modeType": ["15"]},
  {"type": 1, "deviceModel": "EMPTY", "iconData": 1, "modeType": []}
])";

std::string nameOf(const core::Result<std::optional<SupportDevice>>& match) {
  if (!match) return "error";
  if (!*match.value) return "none";
  return (*match.value)->getDisplayName("en");
}

TEST(SupportDeviceTest, LoadingJoinsModelsToTheFirstTypeOfTheirKey) {
  Catalogue catalogue(R"([{"key": 1, "defaultName": "first"}, {"key": 1, "defaultName": "second"}, {"key": 2}])",
                      kModels);
  const auto types = catalogue.manager.getSupportDeviceType();
  ASSERT_TRUE(types) << types.errorMessage;
  const auto& list = **types.value;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].supportDevices.size(), 3u);  // AAA, AAA, EMPTY
  EXPECT_TRUE(list[1].supportDevices.empty());
  ASSERT_EQ(list[2].supportDevices.size(), 1u);  // the key-9 model is left out
  const SupportDevice& b = list[2].supportDevices[0];
  EXPECT_EQ(b.supportModes(), (SupportModes{M::MOBILE_NETWORK, std::nullopt}));
  EXPECT_FALSE(list[0].supportDevices[2].supportModes());  // an empty list is none
  // Kept: the files are read once.
  EXPECT_EQ(catalogue.reads, 2);
  ASSERT_TRUE(catalogue.manager.getSupportDeviceType());
  EXPECT_EQ(catalogue.reads, 2);
}

TEST(SupportDeviceTest, AnEmptyTypeFileGivesAllWithTheKeyZeroModels) {
  Catalogue catalogue("[]", R"([{"type": 0, "deviceModel": "Z", "iconData": 1, "modeType": ["18"]},
                               {"type": 1, "deviceModel": "Y", "iconData": 1, "modeType": ["18"]}])");
  const auto types = catalogue.manager.getSupportDeviceType();
  ASSERT_TRUE(types);
  ASSERT_EQ((*types.value)->size(), 1u);
  const SupportDeviceType& all = (*types.value)->front();
  EXPECT_EQ(all.key(), 0);
  EXPECT_EQ(all.getDisplayName("en"), "all");
  ASSERT_EQ(all.supportDevices.size(), 1u);
  EXPECT_EQ(all.supportDevices[0].deviceModel(), "Z");
}

TEST(SupportDeviceTest, MatchingByModeAndModelCode) {
  Catalogue catalogue(kTypes, kModels);
  struct Case {
    const char* model;
    std::optional<M> mode;
    const char* expected;
  } cases[] = {
      {"BBB", M::NEW_SONIC, "none"},            // the code is there, the mode is not listed by it
      {"AAA", M::NEW_SONIC, "A one"},           // two list the mode: the first with the code
      {"XXX", M::NEW_SONIC, "none"},            // two list it, none with the code
      {"XXX", M::NEW_SONIC_LAN, "A two"},       // exactly one lists the mode: whatever its code
      {"XXX", M::MOBILE_NETWORK, "B"},
      {"AAA", std::nullopt, "A one"},           // without a mode: the first with the code
      {"BBB", std::nullopt, "B"},
      {"XXX", std::nullopt, "none"},
      {"LOST", M::MOBILE_LONG_NETWORK, "none"},  // not in any type
  };
  for (const auto& c : cases)
    EXPECT_EQ(nameOf(catalogue.manager.matchSupportDevice(c.model, c.mode)), c.expected) << c.model;
  // A match with a mode is a copy: the catalogue's record is untouched.
  const auto lan = catalogue.manager.matchSupportDevice("XXX", M::NEW_SONIC_LAN);
  EXPECT_EQ((*lan.value)->iconData(), DeviceIcons::getIconData(0xE801));
}

TEST(SupportDeviceTest, ABadCatalogueIsAnErrorAndLoadsAgainNextTime) {
  const char* good = R"([{"type": 1, "deviceModel": "AAA", "iconData": 1, "modeType": ["18"]}])";
  struct Case {
    const char* what;
    const char* types;
    const char* models;
  } cases[] = {
      {"type file not an array", R"({"key": 1})", good},
      {"model file not JSON", kTypes, "[{"},
      {"an entry not an object", kTypes, R"([1])"},
      {"type without key", R"([{"defaultName": "x"}])", good},
      {"model without iconData", kTypes, R"([{"type": 1, "modeType": ["18"]}])"},
      {"model without modeType", kTypes, R"([{"type": 1, "iconData": 1}])"},
      {"modeType not a list of texts", kTypes, R"([{"type": 1, "iconData": 1, "modeType": [18]}])"},
      {"locales not texts", kTypes, R"([{"type": 1, "iconData": 1, "modeType": [], "locales": {"en": 1}}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Catalogue catalogue(c.types, c.models);
    const auto first = catalogue.manager.matchSupportDevice("AAA", std::nullopt);
    EXPECT_FALSE(first);
    EXPECT_EQ(first.errorCode, "catalogue");
    EXPECT_FALSE(catalogue.manager.getSupportDeviceType());
    // Mended files load on the next call: nothing of the failed load was kept.
    catalogue.files[SupportDeviceManager::kTypeFile] = kTypes;
    catalogue.files[SupportDeviceManager::kDeviceFile] = good;
    const auto again = catalogue.manager.matchSupportDevice("AAA", std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again.value);
  }
  Catalogue missing(kTypes, good);
  missing.files.clear();
  EXPECT_FALSE(missing.manager.getSupportDeviceType());
}

TEST(SupportDeviceTest, DisplayNamesComeFromTheLocalesThenTheDefaultAndAreCached) {
  Catalogue catalogue(kTypes, R"([{"type": 1, "deviceModel": "L", "iconData": 1, "modeType": ["18"],
     "defaultName": "Lamp", "locales": {"en": "Lamp", "zh_CN": "灯"}, "defaultDesc": "d", "descLocales": {"zh_CN": "描述"}},
    {"type": 1, "deviceModel": "N", "iconData": 1, "modeType": ["18"]}])");
  const auto types = catalogue.manager.getSupportDeviceType();
  ASSERT_TRUE(types);
  const SupportDevice& lamp = (*types.value)->front().supportDevices[0];
  EXPECT_EQ(lamp.getDisplayName("zh_CN"), "灯");
  EXPECT_EQ(lamp.getDisplayName("de"), "Lamp");  // missing locale: the default, now cached for "de"
  EXPECT_EQ(lamp.getDisplayName("de"), "Lamp");
  EXPECT_EQ(lamp.getDisplayDesc("zh_CN"), "描述");
  EXPECT_EQ(lamp.getDisplayDesc("en"), "d");
  // The copy keeps the name cache and starts a new description cache.
  const SupportDevice copy = lamp.copy(M::NEW_SONIC);
  EXPECT_EQ(copy.getDisplayName("de"), "Lamp");
  EXPECT_EQ(copy.getDisplayDesc("zh_CN"), "描述");
  // Without any name the empty text; a type without locales gives its default.
  EXPECT_EQ((*types.value)->front().supportDevices[1].getDisplayName("en"), "");
  EXPECT_EQ((*types.value)->front().getDisplayName("zh_CN"), "Camera");
}

TEST(SupportDeviceTest, AddModesIconsAndRecordFields) {
  for (const auto& [code, type] : std::map<std::string, std::optional<M>>{
           {"18", M::NEW_SONIC}, {"19", M::NEW_SONIC_LAN}, {"20", M::MOBILE_NETWORK}, {"15", M::MOBILE_LONG_NETWORK},
           {"", std::nullopt}, {"21", std::nullopt}, {" 19", std::nullopt}})
    EXPECT_EQ(SupportMode::getAddModeType(code), type) << code;
  EXPECT_FALSE(SupportMode::getModeTypes({}));
  EXPECT_EQ(SupportMode::getModeTypes({"19", "x"}), (SupportModes{M::NEW_SONIC_LAN, std::nullopt}));

  EXPECT_EQ(DeviceIcons::getIconData(59392).codePoint, 0xE800u);
  EXPECT_EQ(DeviceIcons::getIconData(59393).codePoint, 0xE801u);
  EXPECT_EQ(DeviceIcons::getIconData(7).codePoint, 0xE801u);
  EXPECT_EQ(DeviceIcons::getIconData(7).fontFamily, "device_icons");
  EXPECT_EQ(DeviceIcons::getIconData(7).fontPackage, "app_devices");

  SupportDeviceFields fields;
  fields.image = "x.png";
  const SupportDevice withMode(fields, M::NEW_SONIC_LAN);
  EXPECT_EQ(withMode.image(), "packages/app_devices/images/x.png");
  EXPECT_EQ(withMode.supportModes(), (SupportModes{M::NEW_SONIC_LAN}));  // no list: the mode given
  EXPECT_FALSE(SupportDevice(fields).supportModes());
}

// The packaged catalogue loads, names the models other parts of the app know, and its
// pictures and font are there.
TEST(SupportDeviceTest, ThePackagedCatalogue) {
  auto& manager = SupportDeviceManager::getInstance();
  const auto types = manager.getSupportDeviceType();
  ASSERT_TRUE(types) << types.errorMessage;
  std::map<std::string, const SupportDevice*> models;
  for (const auto& type : **types.value) {
    for (const char* language : {"en", "zh_CN", "zh_HK"}) EXPECT_FALSE(type.getDisplayName(language).empty());
    for (const auto& model : type.supportDevices) {
      models[*model.deviceModel()] = &model;
      for (const char* language : {"en", "zh_CN", "zh_HK"}) {
        EXPECT_FALSE(model.getDisplayName(language).empty()) << *model.deviceModel() << language;
        EXPECT_FALSE(model.getDisplayDesc(language).empty()) << *model.deviceModel() << language;
      }
      ASSERT_TRUE(model.image());
      EXPECT_TRUE(QFile::exists(QString::fromStdString(":/" + *model.image()))) << *model.image();
    }
  }
  for (const char* code : {"QRT8", "QRT3", "NET", "ZLM7", "KX47", "JN5", "NVR"}) EXPECT_TRUE(models.count(code)) << code;
  EXPECT_EQ(nameOf(manager.matchSupportDevice("NVR", M::NEW_SONIC_LAN)), "Network video recorder");
  EXPECT_EQ(nameOf(manager.matchSupportDevice("KX47", M::MOBILE_NETWORK)), "KX47 4G camera");
  EXPECT_EQ(nameOf(manager.matchSupportDevice("JN5", M::MOBILE_LONG_NETWORK)), "JN5 long-life 4G camera");

  QFile font(kDeviceIconFontPath);
  ASSERT_TRUE(font.open(QIODevice::ReadOnly));
  EXPECT_TRUE(font.read(4) == QByteArray("\x00\x01\x00\x00", 4));  // a TrueType font
}

}  // namespace
}  // namespace device::support_device_test
