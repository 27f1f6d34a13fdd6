#include "pages/app_add_device/cammer_cell/add_device_cell_logic.h"

#include <algorithm>
#include <cctype>

namespace pages {

bool AddDeviceCellLogic::isChinaPhoneNumber(const std::optional<std::string>& text) {
  constexpr size_t kDigits = 11;
  return text && text->size() == kDigits &&
         std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace pages
