#pragma once

#include <SDL.h>

#include <memory>

namespace platform {

template <auto DESTROY>
struct DestroyWith {
    void operator()(auto* object) const { DESTROY(object); }
};

/// An object of a C library, with the function that frees it.
template <class T, auto DESTROY>
using Owned = std::unique_ptr<T, DestroyWith<DESTROY>>;

using Surface = Owned<SDL_Surface, SDL_FreeSurface>;
using Texture = Owned<SDL_Texture, SDL_DestroyTexture>;
using SdlRenderer = Owned<SDL_Renderer, SDL_DestroyRenderer>;

}  // namespace platform
