// The least that a program can do to show a picture, for the benchmark to compare the game with.

#include <SDL.h>
#include <SDL_image.h>

int main(int /*argc*/, char** /*argv*/) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 640, 1136, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RenderCopy(renderer, IMG_LoadTexture(renderer, MORVEL_ASSET_DIR "/0.jpg"), nullptr,
                   nullptr);
    SDL_RenderPresent(renderer);
    for (SDL_Event event{}; event.type != SDL_QUIT;) SDL_WaitEvent(&event);
    SDL_Quit();
}
