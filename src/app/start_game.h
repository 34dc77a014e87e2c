#pragma once
#include <string>

namespace Platform {
class Content;
class Engine;
}  // namespace Platform

// Starts the game's scene list, or the named scene: one of the list starts as the game does, any other
// content scene is built on its own.
void StartGame(Platform::Engine& engine, const Platform::Content& content, const std::string& scene);
