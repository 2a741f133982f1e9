// The yardstick of the program's first present: the least an SDL2 program does to
// show a window, filled once through SDL's own window surface, then it ends.
#include <SDL.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface)
        return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 51, 102, 153));
    SDL_UpdateWindowSurface(window);
    SDL_Delay(100);
    SDL_Quit();
    return 0;
}
