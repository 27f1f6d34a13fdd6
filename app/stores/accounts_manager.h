// The remembered accounts of the login page: a list, most recent first, kept in
// memory after the first read and stored protected under "accounts_data" (the JSON
// list holds the passwords).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stores/preferences.h"

namespace stores {

struct User {
  User() = default;
  // The user name is kept in lower case.
  User(const std::string& username, std::string password, bool remember = false,
       std::optional<std::string> countryCode = std::nullopt);

  std::string _username;
  std::string password;
  bool remember = false;
  std::optional<std::string> countryCode;

  bool operator==(const User&) const = default;
};

class AccountsManager {
 public:
  static AccountsManager& instance();
  explicit AccountsManager(Preferences& preferences = Preferences::instance());

  // Read once from "accounts_data", then kept while the same store is attached. A stored list that cannot be read
  // counts as empty (and is logged without its content); entries that are not
  // objects with a text "username" are skipped.
  const std::vector<User>& getUsers();
  // Drops the entries with the same user name, puts `user` first and stores the list.
  // False when it was not stored; the list is then as it was.
  [[nodiscard]] bool saveUser(const User& user);
  // Drops every entry with the same user name and stores the rest, an empty list too.
  // False when it was not stored; the list is then as it was.
  [[nodiscard]] bool delUser(const User& user);

 private:
  // Stores `users` and, when that succeeded, keeps them.
  [[nodiscard]] bool store(std::vector<User> users);

  Preferences* preferences_;
  std::optional<std::vector<User>> users_;
  uint64_t usersAttachCount_ = 0;  // the store's attach count when users_ was read or stored
};

}  // namespace stores
