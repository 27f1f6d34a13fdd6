// A JSON request to one of the P2P identity services (client id, device authentication),
// with one time-out for its connect, send and receive.
#pragma once

#include <chrono>
#include <string>

#include "cloud_api/http/http_client.h"

namespace device {

cloud_api::http::RequestOptions deviceServiceRequest(std::string method, std::string url,
                                                     std::chrono::milliseconds timeout);

}  // namespace device
