/* The entry through which the player reaches the compositor's own source types:
 * frame pushes and refreshes of a camera source, and the grid description of a
 * grid colour source. Debian's libobs has no such entry, so the source types
 * carry it themselves. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct obs_source obs_source_t;
typedef struct gs_vertex_buffer gs_vertbuffer_t;

#define CORVANE_CAMERA_SOURCE_ID "ppcs_source"
#define CORVANE_GRID_SOURCE_ID "color_source"
#define CORVANE_PICTURE_SOURCE_ID "picture_source"

/* Flags of a pushed frame. */
#define CORVANE_FRAME_DECODE 0x01u
#define CORVANE_FRAME_KEY 0x20u
/* The first frame after a seek: the picture it leads to is shown at once, as a
 * source's first picture is. */
#define CORVANE_FRAME_AT_ONCE 0x40u
#define CORVANE_FRAME_PAUSED 0x80u

/* One compressed frame: device frame type 0/1 H.264, 3 JPEG picture, 16/17 H.265. */
struct corvane_frame_desc {
  uint8_t type;
  uint32_t length;
  uint32_t flags;
  const uint8_t* payload; /* valid during the call only */
};

/* The cells whose borders a grid source draws, in canvas coordinates. */
struct corvane_grid_desc {
  const float* box_transforms; /* cell_count × 16 floats, the compositor's 4 × 4 matrix layout */
  const float* box_scales;     /* cell_count × 2 floats: width and height of the cell */
  uint32_t cell_count;
  float dpi;
  gs_vertbuffer_t* unit_box; /* triangle strip (0,0) (0,1) (1,0) (1,1) */
};

/* A camera source takes a corvane_frame_desc (size = payload length, owner = the
 * pushing player) or no data (refresh: show "currentFrame" until the next decoded
 * frame). A grid source takes a corvane_grid_desc (size = cell count) and keeps a
 * copy. `reserved` is 0. Returns 0 when the call was taken, -1 otherwise. */
int32_t corvane_source_user_func(obs_source_t* source, const void* data, uint32_t size, int32_t reserved,
                                 void* owner);

#ifdef __cplusplus
}
#endif
