// The file reader of recording files: records in order, skipping those before the
// first key frame, with the read position as a percentage.
#pragma once

#include <cstdint>

#include "media/device_frame_head.h"

struct app_source_file;

// Opens the recording read-only; null (and a log line) when it cannot be opened.
app_source_file* app_source_file_create(const char* path);
// 1: a frame; 0: a record before the first key frame (skipped); -1: end of file or
// an error (progress then 100). Either out pointer may be null.
int app_source_file_read(app_source_file* unit, int* progress, int64_t* consumed, app_source_frame* frame);
void app_source_file_destroy(app_source_file* unit);
