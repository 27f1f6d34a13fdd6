#include "pages/services/texture_source.h"

namespace pages {
namespace {

engine::TextureSource*& slot() {
  static engine::TextureSource* source = nullptr;
  return source;
}

}  // namespace

void setAppTextureSource(engine::TextureSource* source) { slot() = source; }
engine::TextureSource* appTextureSource() { return slot(); }

}  // namespace pages
