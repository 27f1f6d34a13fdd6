// The picture source: shows the picture file of its "file" setting (the empty
// picture behind the cells of range scenes).
#include <obs.h>

#include "scene/frame_output.h"
#include "scene/picture_loader.h"
#include "scene/source_types.h"

namespace player {

namespace {

// Runs at creation and on every settings update. The shared picture is held until the output call
// has returned, even if the loader drops it meanwhile.
void ShowFile(obs_source_t* source, obs_data_t* settings) {
  const char* path = obs_data_get_string(settings, "file");
  const std::shared_ptr<const Picture> picture = LoadPicture(path != nullptr ? path : "");
  if (picture == nullptr) {
    // A null frame clears what the source showed, so a file that fails to load does not leave the
    // previous picture standing.
    obs_source_output_video(source, nullptr);
    return;
  }
  obs_source_frame frame;
  DescribePicture(*picture, &frame);
  obs_source_output_video(source, &frame);
}

const char* PictureName(void*) { return "Picture"; }

void* PictureCreate(obs_data_t* settings, obs_source_t* source) {
  obs_source_set_async_unbuffered(source, true);
  ShowFile(source, settings);
  // The source itself serves as the instance data: PictureUpdate casts it back, and PictureDestroy
  // has nothing to free.
  return source;
}

void PictureDestroy(void*) {}

void PictureUpdate(void* data, obs_data_t* settings) { ShowFile(static_cast<obs_source_t*>(data), settings); }

}  // namespace

obs_source_info PictureSourceInfo() {
  obs_source_info info{};
  info.id = CORVANE_PICTURE_SOURCE_ID;
  info.type = OBS_SOURCE_TYPE_INPUT;
  info.output_flags = OBS_SOURCE_ASYNC_VIDEO | OBS_SOURCE_DO_NOT_DUPLICATE;
  info.get_name = PictureName;
  info.create = PictureCreate;
  info.destroy = PictureDestroy;
  info.update = PictureUpdate;
  return info;
}

}  // namespace player
