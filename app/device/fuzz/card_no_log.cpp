// The card fuzz targets run without the app logger.
#include "device/records/card_log.h"

namespace device {

void logCardLine(std::string_view, const std::string&) {}

}  // namespace device
