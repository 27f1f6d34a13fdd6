/*
 * Converts between sign-in types and their texts through two constant tables and builds the user's
 * text form.
 */
#include "model/records/user_model.h"

#include <array>
#include <utility>

namespace model {

namespace {

constexpr std::array<std::pair<std::string_view, UserSignType>, 4> kLoginTypes{{
    {"WECHAT", UserSignType::wechat},
    {"APPLE", UserSignType::apple},
    {"FACEBOOK", UserSignType::facebook},
    {"OTHER", UserSignType::other},
}};

// Indexed by the enum's number, so the order must follow UserSignType: wechat is 3 and reads the
// fourth name. A value beyond the table makes at() throw.
constexpr std::array<std::string_view, 5> kSignTypeNames{"general", "apple", "facebook", "wechat", "other"};

}  // namespace

std::string toString(UserSignType type) {
  return "UserSignType." + std::string(kSignTypeNames.at(static_cast<size_t>(type)));
}

UserSignType signTypeFromLoginType(std::string_view loginType) {
  for (const auto& [text, type] : kLoginTypes)
    if (text == loginType) return type;
  return UserSignType::general;
}

std::string UserModel::toString() const {
  // The namespace has to be written out before toString(signType), because inside the class the
  // member of that name hides the free functions.
  return "UserModel userId:" + std::to_string(userId) + " name:" + name.value() + " account:" + account +
         " imageUrl:" + imageUrl.value() + " imageFile:" + imageFile.value() + " email:" + email.value() +
         " phone:" + phone.value() + " signType:" + model::toString(signType);
}

std::string toString(PlayMode) { return "PlayMode.single"; }

}  // namespace model
