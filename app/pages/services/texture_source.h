// The engine's texture source of this process (the app entry hands it over), through
// which views show the frames of native textures.
#pragma once

namespace engine {
class TextureSource;
}

namespace pages {

void setAppTextureSource(engine::TextureSource* source);
// Null until the app entry set it (tests).
engine::TextureSource* appTextureSource();

}  // namespace pages
