// Recording type numbers 0 to 21 and the three-digit codes card file names carry for
// them; the card listings, the day index and the playback's type filter share them.
#pragma once

#include <string_view>

namespace device {

inline constexpr int kRecordTypeCount = 22;

// The code of a type ("100" for 0, "010" for 1 ... "050" for 21); empty for any other number.
std::string_view recordTypeCode(int type);

// The type of the first code, in type order 1 to 21, that the text contains; 0 when none.
int recordTypeInText(std::string_view text);

}  // namespace device
