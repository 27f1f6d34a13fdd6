#include "platform/user_info.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace platform {
namespace {

TEST(UserInfoTest, ToJsonWritesTwelveKeysInOrderWithNulls) {
  UserInfo user;
  user.id = 9007199254740993;  // beyond double precision: must stay exact
  user.account = "a@b.c";
  user.authKey = "k";
  user.userName = "n";
  user.loginType = "phone";
  user.appPush = true;
  const auto json = user.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "account", "authKey", "userName", "userEmail", "userPhone", "appPush",
                                            "deviceMark", "avatar", "avatarCache", "loginType", "userPassword"}));
  EXPECT_TRUE(json["userEmail"].is_null());
  EXPECT_TRUE(json["userPassword"].is_null());
  EXPECT_EQ(json["id"].get<int64_t>(), 9007199254740993);

  const auto back = UserInfo::fromJson(nlohmann::json::parse(json.dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, user.id);
  EXPECT_EQ(back->loginType, "phone");
  EXPECT_EQ(back->appPush, true);
  EXPECT_FALSE(back->userEmail);
}

TEST(UserInfoTest, FromJsonNeedsIdAccountAuthKeyAndName) {
  const nlohmann::json complete = {{"id", 7}, {"account", "a"}, {"authKey", "k"}, {"userName", "n"}};
  ASSERT_TRUE(UserInfo::fromJson(complete));
  struct Case {
    const char* key;
    nlohmann::json value;  // null: the key is removed
  };
  const Case cases[] = {{"id", nullptr},      {"id", "7"},     {"id", 7.5},          {"account", nullptr},
                        {"authKey", nullptr}, {"authKey", 12}, {"userName", nullptr}};
  for (const Case& c : cases) {
    nlohmann::json json = complete;
    if (c.value.is_null()) {
      json.erase(c.key);
    } else {
      json[c.key] = c.value;
    }
    std::string error;
    EXPECT_FALSE(UserInfo::fromJson(json, &error)) << c.key << " " << c.value.dump();
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
  }
}

TEST(UserInfoTest, OptionalFieldsOfAnotherTypeReadAsNoneWithoutLosingTheRest) {
  const nlohmann::json json = {
      {"id", 7},          {"account", "a"},       {"authKey", "k"},     {"userName", "n"},    {"userEmail", 5},
      {"appPush", "yes"}, {"loginType", nullptr}, {"userPhone", "123"}, {"userPassword", "p"}};
  const auto user = UserInfo::fromJson(json);
  ASSERT_TRUE(user);
  EXPECT_FALSE(user->userEmail);
  EXPECT_FALSE(user->appPush);
  EXPECT_EQ(user->loginType, "");
  EXPECT_EQ(user->userPhone, "123");
  EXPECT_EQ(user->userPassword, "p");
  EXPECT_EQ(user->newsMap.size(), 0u);
}

}  // namespace
}  // namespace platform
