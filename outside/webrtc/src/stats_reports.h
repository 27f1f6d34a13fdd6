// webrtcbin's "get-stats" reply as W3C statistics reports.
#pragma once

#include <gst/gst.h>

#include <vector>

#include "rtc/peer.h"

namespace rtc::detail {

// One report per statistics structure of the reply: its "type" by the W3C name, the
// values in camel case. An inbound report without a "kind" gets the one its codec
// report tells.
std::vector<StatsReport> statsReportsOf(const GstStructure* reply);

}  // namespace rtc::detail
