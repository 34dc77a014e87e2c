#pragma once

// Registers every component type and start-up operation of the game with the engine; safe to call again.
void RegisterGame();
