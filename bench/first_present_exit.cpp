// Preloaded into a program by cold_start_bench: the program ends the moment its first frame is presented, so
// that its run lasts exactly its cold start, whatever it would do afterwards (threads still working, teardown).
#include <dlfcn.h>
#include <unistd.h>

struct SDL_Window;

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  // SDL itself, wherever it was loaded: linked by the program, or by a library the program loaded on its own.
  static const auto swap = [] {
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return reinterpret_cast<Swap>(sdl ? dlsym(sdl, "SDL_GL_SwapWindow") : dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  }();
  swap(window);
  _exit(0);
}
