// A stand-in for the player library's two viewport exports, loaded with the test
// binary; it records the last call.
#include <cstdint>

#ifdef FAKE_VIEWPORT_UNLOADED
// The copy that must stay unloaded records under names of its own: a test loads it
// beside the other at last, and two loaded libraries defining one global is what
// AddressSanitizer's one-definition check reports.
#define fakeViewportCalls unloadedViewportCalls
#define fakeViewportLast unloadedViewportLast
#endif

extern "C" {
__attribute__((visibility("default"))) int32_t fakeViewportCalls = 0;
__attribute__((visibility("default"))) double fakeViewportLast[6] = {0, 0, 0, 0, 0, 0};

__attribute__((visibility("default"))) int32_t AppPlayerDesktopSetSceneItemViewportTransform(
    int32_t mode, int32_t layoutType, int32_t position, double scale, double offsetX, double offsetY) {
  ++fakeViewportCalls;
  const double values[6] = {double(mode), double(layoutType), double(position), scale, offsetX, offsetY};
  for (int i = 0; i < 6; ++i) fakeViewportLast[i] = values[i];
  return position < 256 ? 1 : 0;
}

__attribute__((visibility("default"))) int32_t AppPlayerDesktopResetSceneItemViewportTransform(int32_t mode,
                                                                                                int32_t layoutType,
                                                                                                int32_t position) {
  ++fakeViewportCalls;
  const double values[6] = {double(mode), double(layoutType), double(position), 1, 0, 0};
  for (int i = 0; i < 6; ++i) fakeViewportLast[i] = values[i];
  return 1;
}
}
