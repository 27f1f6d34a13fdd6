#include "device/records/record_types.h"

#include <array>

namespace device {
namespace {

// Index = type number.
constexpr std::array<std::string_view, kRecordTypeCount> kCodes{
    "100",  // normal recording
    "010",  // motion detection
    "011",  // human detection
    "012",  // fire alarm
    "013",  // smoke alarm
    "014",  // area intrusion
    "015",  // loitering
    "016",  // illegal parking
    "017",  // line crossing
    "018",  // off-post
    "019",  // wrong-way driving
    "020",  // package
    "021",  // e-bike
    "022",  // AOV recording
    "023",  // 24-hour time-lapse
    "024",  // 24-hour time-lapse alarm
    "025",  // noise
    "026",  // crying
    "027",  // abnormal temperature
    "028",  // pet
    "071",  // cry detection
    "050",  // live recording
};

}  // namespace

std::string_view recordTypeCode(int type) {
  if (type < 0 || type >= kRecordTypeCount) return {};
  return kCodes[static_cast<size_t>(type)];
}

int recordTypeInText(std::string_view text) {
  for (int type = 1; type < kRecordTypeCount; ++type)
    if (text.find(kCodes[static_cast<size_t>(type)]) != std::string_view::npos) return type;
  return 0;
}

}  // namespace device
