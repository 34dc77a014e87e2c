#pragma once
#include "app/options.h"

// Loads the content, opens the store and runs the frames the options ask for; returns the exit status.
int RunSession(const Options& options);
