#pragma once

#include <SDL.h>

#include "platform/Owned.h"

namespace platform {

using Surface = Owned<SDL_Surface, SDL_FreeSurface>;
using Texture = Owned<SDL_Texture, SDL_DestroyTexture>;
using SdlRenderer = Owned<SDL_Renderer, SDL_DestroyRenderer>;

}  // namespace platform
