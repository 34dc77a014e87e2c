#pragma once
// How the engine starts work that runs beside the frames (rendering the sound bank's recipes): on threads of
// its own where there are threads, and where there are none (a browser page without workers) at the moment
// its result is first asked for.
#include <future>

namespace Platform {

std::launch TaskLaunch();

}  // namespace Platform
