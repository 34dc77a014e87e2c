#pragma once
#include <string>

#include "app/options.h"

namespace Platform {
class Content;
class Engine;
}  // namespace Platform

// Loads the content, opens the store and runs the frames the options ask for; returns the exit status.
int RunSession(const Options& options);
// Starts the game's scene list, or the named scene: one of the list starts as the game does, any other
// content scene is built on its own.
void StartGame(Platform::Engine& engine, const Platform::Content& content, const std::string& scene);
