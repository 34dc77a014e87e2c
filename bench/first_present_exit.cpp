// Preloaded into a program by cold_start_bench: the program ends the moment its first frame is presented, so
// that its run lasts exactly its cold start, whatever it would do afterwards (threads still working, teardown).
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <unistd.h>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const auto swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  swap(window);
  _exit(0);
}
