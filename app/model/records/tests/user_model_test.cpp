/*
 * Checks how login types map to sign-in types, what the user's text form contains, and the start
 * values of a language row.
 */
#include <gtest/gtest.h>

#include "model/records/user_model.h"

namespace model::testing {
namespace {

TEST(UserModelTest, LoginTypesAndTextFormWithoutTheSessionKey) {
  EXPECT_EQ(signTypeFromLoginType("WECHAT"), UserSignType::wechat);
  EXPECT_EQ(signTypeFromLoginType("APPLE"), UserSignType::apple);
  EXPECT_EQ(signTypeFromLoginType("FACEBOOK"), UserSignType::facebook);
  EXPECT_EQ(signTypeFromLoginType("OTHER"), UserSignType::other);
  EXPECT_EQ(signTypeFromLoginType("NONE"), UserSignType::general);
  // The match is case-sensitive, so a known name in lower case falls through to general.
  EXPECT_EQ(signTypeFromLoginType("wechat"), UserSignType::general);
  // The key contains a word that occurs in none of the other fields, so finding it in the text
  // could mean one thing only.
  UserModel user(42, "secret-session-key", "a@b.c", UserSignType::apple);
  user.name.set("Ann");
  EXPECT_EQ(user.toString(),
            "UserModel userId:42 name:Ann account:a@b.c imageUrl: imageFile: email: phone: signType:UserSignType.apple");
  EXPECT_EQ(user.toString().find("secret"), std::string::npos);
}

TEST(UserModelTest, NewLanguageRow) {
  LanguageModel row("en");
  EXPECT_FALSE(row.scriptCode);
  EXPECT_FALSE(row.countryCode);
  EXPECT_FALSE(row.index.value());
  EXPECT_FALSE(row.name.value());
  EXPECT_FALSE(row.isSelected.value());
  EXPECT_TRUE(row.subName.empty());
  // The constructor takes the country before the script, while the members are declared the other
  // way round.
  LanguageModel traditional("zh", "HK", "Hant");
  EXPECT_EQ(traditional.countryCode, "HK");
  EXPECT_EQ(traditional.scriptCode, "Hant");
  EXPECT_EQ(toString(PlayMode::single), "PlayMode.single");
}

}  // namespace
}  // namespace model::testing
