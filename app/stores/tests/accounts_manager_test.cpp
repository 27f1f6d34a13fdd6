#include "sqlite_write_fault.h"
#include "store_fixture.h"
#include "stores/accounts_manager.h"

namespace stores::testing {
namespace {

class AccountsManagerTest : public StoreTest {};

std::vector<std::string> names(const std::vector<User>& users) {
  std::vector<std::string> list;
  for (const auto& user : users) list.push_back(user._username);
  return list;
}

TEST_F(AccountsManagerTest, MostRecentFirstOnePerNameAndKeptAcrossStarts) {
  {
    AccountsManager accounts;
    EXPECT_TRUE(accounts.getUsers().empty());
    ASSERT_TRUE(accounts.saveUser(User("Ann@Example.com", "p1", true, "156")));
    ASSERT_TRUE(accounts.saveUser(User("bob", "p2")));
    ASSERT_TRUE(accounts.saveUser(User("ANN@example.com", "p3", false)));
    EXPECT_EQ(names(accounts.getUsers()), (std::vector<std::string>{"ann@example.com", "bob"}));
    EXPECT_EQ(accounts.getUsers().front().password, "p3");
  }
  reopen();
  AccountsManager accounts;
  const auto& users = accounts.getUsers();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0], User("ann@example.com", "p3", false));
  EXPECT_EQ(users[1], User("bob", "p2"));

  ASSERT_TRUE(accounts.delUser(User("ann@example.com", "")));
  ASSERT_TRUE(accounts.delUser(User("Bob", "")));
  EXPECT_TRUE(accounts.getUsers().empty());
  // The empty list is stored, so a deleted account does not come back.
  EXPECT_TRUE(kv().contains("accounts_data"));
  EXPECT_TRUE(AccountsManager().getUsers().empty());
}

// The list is kept for the store it was read from: once another store is attached (the
// stores opened again), it is read from that one.
TEST_F(AccountsManagerTest, AnotherAttachedStoreIsReadAfresh) {
  AccountsManager accounts;
  ASSERT_TRUE(accounts.saveUser(User("ann", "p1")));
  reopen();
  ASSERT_TRUE(prefs().set(keys::accountsData, "[{\"username\":\"bob\",\"password\":\"p2\"}]"));
  EXPECT_EQ(names(accounts.getUsers()), std::vector<std::string>{"bob"});
}

TEST_F(AccountsManagerTest, AnUnreadableListCountsAsEmptyAndBadEntriesAreSkipped) {
  ASSERT_TRUE(prefs().set(keys::accountsData, "[{\"username\":\"a\",\"password\":\"x\"},7,{\"password\":\"y\"}]"));
  EXPECT_EQ(names(AccountsManager().getUsers()), std::vector<std::string>{"a"});
  ASSERT_TRUE(prefs().set(keys::accountsData, "{broken"));
  EXPECT_TRUE(AccountsManager().getUsers().empty());
}

TEST_F(AccountsManagerTest, AListTheDiskRefusesLeavesTheListAsItWas) {
  SqliteWriteFault::install();
  reopen();
  AccountsManager accounts;
  ASSERT_TRUE(accounts.saveUser(User("ann", "p1")));
  {
    ScopedSqliteWriteFault full;
    EXPECT_FALSE(accounts.saveUser(User("bob", "p2")));
    EXPECT_FALSE(accounts.delUser(User("ann", "")));
  }
  EXPECT_EQ(names(accounts.getUsers()), std::vector<std::string>{"ann"});
  EXPECT_EQ(names(AccountsManager().getUsers()), std::vector<std::string>{"ann"});
}

}  // namespace
}  // namespace stores::testing
