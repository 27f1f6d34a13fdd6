// The edition number (appType) of each app-variant code, sent in every refresh request.
#pragma once

#include <optional>
#include <string_view>

namespace model::push {

// The number of the code (exact, case-sensitive); none for a code outside the table.
std::optional<int> appTypeOfPushMask(std::string_view pushMask);

// Editions whose label-system and operations-config replies are restricted.
bool isRestrictedEdition(std::string_view pushMask);

}  // namespace model::push
