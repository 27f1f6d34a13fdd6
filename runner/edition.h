// Constants of the edition compiled into the runner.
#pragma once

namespace runner {

#ifndef CORVANE_PRODUCT_NAME
#define CORVANE_PRODUCT_NAME "Corvane Durud"
#endif

inline constexpr const char* kProductName = CORVANE_PRODUCT_NAME;
inline constexpr const char* kCompanyIdentifier = "com.tolmek";
// The engine project folder, relative to the executable's folder.
inline constexpr const char* kProjectFolder = "data";
inline constexpr int kFirstWindowX = 10;
inline constexpr int kFirstWindowY = 10;
inline constexpr int kFirstWindowWidth = 1280;
inline constexpr int kFirstWindowHeight = 720;

}  // namespace runner
