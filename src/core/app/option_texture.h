#pragma once
// The option window's texture (TexSel): a picture in the "texture" data folder loaded
// into the session's textureImage as 8 bits (alpha, or 255 minus blue).
#include <string>

#include "app/paths.h"
#include "session/canvas_state.h"

namespace nibora {

// Loads name (a sub-path inside "texture") into s.textureImage; an empty name or a file
// that cannot be read leaves it empty (false for the latter).
bool LoadOptionTexture(CanvasState& s, const AppPaths& paths, const std::string& name);

}  // namespace nibora
