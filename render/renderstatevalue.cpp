// The renderer's state record on its own, so that a module that compiles
// only the colour and dithering units (the object handler) has the colour
// mode they read without the rest of the renderer.
#include "render/renderstate.h"

RenderState Render{};
