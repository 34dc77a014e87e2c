/*
 * Has tasks start on their own thread instead of being deferred.
 */
#include "engine/core/task_launch.h"

namespace Platform {

std::launch TaskLaunch() { return std::launch::async; }

}  // namespace Platform
