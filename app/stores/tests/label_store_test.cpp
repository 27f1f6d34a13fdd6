#include <nlohmann/json.hpp>

#include "store_fixture.h"
#include "stores/label_store.h"

namespace stores::testing {
namespace {

class LabelStoreTest : public StoreTest {};

TEST_F(LabelStoreTest, ABlockIsHeldAndStoredUnderItsWordAndTheUserId) {
  LabelStore power(LabelBlock::Power, &prefs());
  EXPECT_FALSE(power.current("42"));
  ASSERT_TRUE(power.saveData("42", {{"p1", true}, {"p2", false}, {"p6", "x"}}));
  EXPECT_TRUE(kv().contains("Power42"));
  EXPECT_TRUE(power.flag("p1"));
  EXPECT_FALSE(power.flag("p2"));
  EXPECT_FALSE(power.flag("p6"));  // not a boolean
  EXPECT_FALSE(power.flag("p9"));

  // A new process reads it on first use and then holds it, whatever user is named.
  LabelStore again(LabelBlock::Power, &prefs());
  EXPECT_EQ(again.current("42"), (nlohmann::json{{"p1", true}, {"p2", false}, {"p6", "x"}}));
  EXPECT_TRUE(again.current("99"));

  ASSERT_TRUE(again.clear("42"));
  EXPECT_FALSE(again.held());
  EXPECT_FALSE(kv().contains("Power42"));
}

TEST_F(LabelStoreTest, BadInputIsRefused) {
  LabelStore userinfo(LabelBlock::Userinfo, &prefs());
  EXPECT_FALSE(userinfo.saveData("42", nlohmann::json::array()));
  EXPECT_FALSE(userinfo.saveData("", {{"a", 1}}));
  ASSERT_TRUE(kv().set("Userinfo42", "[1]"));
  EXPECT_FALSE(userinfo.current("42"));
  ASSERT_TRUE(userinfo.saveData("42", {{"lowpoe_cloud_zh", 7}}));
  EXPECT_EQ(userinfo.text("lowpoe_cloud_zh"), "7");
  EXPECT_EQ(userinfo.text("lowpoe_cloud_en"), "");
}

}  // namespace
}  // namespace stores::testing
