// The key tables are data: every row is read with its type against a fresh store, a
// value of another stored type reads as the row's default, and the rows make distinct
// keys.
#include <set>

#include "store_fixture.h"
#include "stores/key_catalog.h"
#include "stores/key_parts.h"

namespace stores::testing::key_catalog {
namespace {

constexpr std::string_view kDevice = "VSTC-123456-ABCDE";
constexpr std::string_view kUser = "42";

// The parts each form needs (the user part is the signed-in user's id).
std::pair<std::string, std::string> partsFor(const KeySpec& spec) {
  switch (spec.form) {
    case Form::Fixed:
      return {"", ""};
    case Form::Prefix:
      return {spec.text.empty() ? "IPC" : std::string(kDevice), ""};
    case Form::User:
      return {std::string(kUser), ""};
    case Form::UserNamed:
      return {std::string(kUser), "ota_version_mqtt"};
    case Form::UserDevice:
      return {std::string(kUser), std::string(kDevice)};
    case Form::Device:
      return {std::string(kDevice), ""};
    case Form::DevicePart:
    case Form::DeviceSuffixPart:
      return {std::string(kDevice), "8986001234"};
  }
  return {};
}

// A value of the row's type, and one of another stored type.
core::KvValue sampleOf(ValueType type) {
  switch (type) {
    case ValueType::Bool:
      return core::KvValue(true);
    case ValueType::Int:
      return core::KvValue(int64_t{7});
    case ValueType::Text:
      return core::KvValue(std::string("sample"));
    case ValueType::TextList:
      return core::KvValue(std::vector<std::string>{"a", "b"});
  }
  return core::KvValue(false);
}

core::KvValue wrongTypeFor(ValueType type) {
  return type == ValueType::Text ? core::KvValue(int64_t{3}) : core::KvValue(std::string("not this type"));
}

std::optional<core::KvValue> defaultOf(const KeySpec& spec) {
  if (!spec.def.present) return std::nullopt;
  switch (spec.type) {
    case ValueType::Bool:
      return core::KvValue(spec.def.boolValue);
    case ValueType::Int:
      return core::KvValue(spec.def.intValue);
    case ValueType::Text:
      return core::KvValue(std::string(spec.def.textValue));
    case ValueType::TextList:
      break;
  }
  return std::nullopt;
}

// Reads and writes a row through the typed facade, whatever its type.
struct RowAccess {
  Preferences& prefs;
  KeyIndex index;
  std::string a, b;

  template <typename T>
  std::optional<core::KvValue> readAs() {
    auto value = prefs.get(Key<T>{index}, a, b);
    if (!value) return std::nullopt;
    return core::KvValue(*value);
  }
  std::optional<core::KvValue> read(ValueType type) {
    switch (type) {
      case ValueType::Bool:
        return readAs<bool>();
      case ValueType::Int:
        return readAs<int64_t>();
      case ValueType::Text:
        return readAs<std::string>();
      case ValueType::TextList:
        return readAs<std::vector<std::string>>();
    }
    return std::nullopt;
  }
  template <typename T>
  bool writeAs(const std::optional<core::KvValue>& value) {
    std::optional<T> typed;
    if (value) typed = std::get<T>(*value);
    if (b.empty()) return a.empty() ? prefs.set(Key<T>{index}, typed) : prefs.set(Key<T>{index}, a, typed);
    return prefs.set(Key<T>{index}, a, b, typed);
  }
  bool write(ValueType type, const std::optional<core::KvValue>& value) {
    switch (type) {
      case ValueType::Bool:
        return writeAs<bool>(value);
      case ValueType::Int:
        return writeAs<int64_t>(value);
      case ValueType::Text:
        return writeAs<std::string>(value);
      case ValueType::TextList:
        return writeAs<std::vector<std::string>>(value);
    }
    return false;
  }
};

class KeyCatalogTest : public StoreTest {
 protected:
  // A signed-in user for the Scoped rows, without a stored user record.
  void SetUp() override {
    StoreTest::SetUp();
    prefs().setUserIdSource([] { return std::optional<int64_t>(42); });
  }
};

TEST_F(KeyCatalogTest, EveryKeyReadsItsDefaultTypeAndValueAndSurvivesAWrongStoredType) {
  const auto specs = allKeySpecs();
  for (size_t i = 0; i < specs.size(); ++i) {
    const KeySpec& spec = specs[i];
    SCOPED_TRACE(std::string(spec.id));
    auto [a, b] = partsFor(spec);
    RowAccess row{prefs(), static_cast<KeyIndex>(i), a, b};
    const auto key = prefs().storedKey(spec, a, b);
    ASSERT_TRUE(key);

    // A fresh store gives the default of the table (or none).
    EXPECT_EQ(row.read(spec.type), defaultOf(spec));

    // A value stored with another type reads as the default, nothing throws.
    ASSERT_TRUE(kv().set(*key, wrongTypeFor(spec.type)));
    EXPECT_EQ(row.read(spec.type), defaultOf(spec));

    // A value of the row's type is stored under the composed key and read back.
    const core::KvValue sample = sampleOf(spec.type);
    ASSERT_TRUE(row.write(spec.type, sample));
    EXPECT_EQ(row.read(spec.type), sample);
    if (spec.kind == Kind::Secret) {
      EXPECT_NE(kv().get(*key), sample);  // never the plain value
    } else {
      EXPECT_EQ(kv().get(*key), sample);
    }

    // None removes the key.
    ASSERT_TRUE(row.write(spec.type, std::nullopt));
    EXPECT_FALSE(kv().contains(*key));
    EXPECT_EQ(row.read(spec.type), defaultOf(spec));
  }
}

TEST_F(KeyCatalogTest, RowsMakeDistinctKeysAndNamesAreUnique) {
  std::set<std::string> ids, storedKeys, deviceSuffixes;
  for (const auto& spec : allKeySpecs()) {
    EXPECT_TRUE(ids.insert(std::string(spec.id)).second) << "duplicate row " << spec.id;
    auto [a, b] = partsFor(spec);
    const auto key = prefs().storedKey(spec, a, b);
    ASSERT_TRUE(key) << spec.id;
    // Two rows of one form with the same name part are the same value.
    if (spec.form != Form::UserNamed) {
      EXPECT_TRUE(storedKeys.insert(*key).second) << "key of two rows: " << *key;
    }
  }
  for (const auto& spec : deviceValueSpecs()) {
    EXPECT_EQ(spec.form, Form::Device);
    EXPECT_TRUE(deviceSuffixes.insert(std::string(spec.text)).second) << "suffix twice: " << spec.text;
  }
}

TEST(KeyParts, TheRuleForIdsThatBecomeKeyParts) {
  const std::pair<std::string, bool> cases[] = {
      {"VSTC-123456-ABCDE", true},
      {"user@example.com", true},
      {"42", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {std::string("a\0b", 3), false},
      {"line\nbreak", false},
      {"del\x7f", false},
      {std::string(kMaxKeyPartLength, 'x'), true},
      {std::string(kMaxKeyPartLength + 1, 'x'), false},
  };
  for (const auto& [part, valid] : cases) EXPECT_EQ(isValidKeyPart(part), valid) << part;
}

TEST(KeyParts, ADeviceTypeNeverNamesAnotherValue) {
  const std::pair<std::string, bool> cases[] = {
      {"IPC", true},          {"NVR", true},          {"0", true},        {"KX47", true},
      {"user", false},        {"LocalDevice", false}, {"Power42", false}, {"firmware_x", false},
      {"UserDetectionPlanA", false}, {"a-b", false},  {"", false},        {std::string(33, 'A'), false},
  };
  for (const auto& [type, valid] : cases) EXPECT_EQ(isValidDeviceType(type), valid) << type;
}

}  // namespace
}  // namespace stores::testing::key_catalog
