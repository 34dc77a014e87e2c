// A page runs on one thread: a task started on a thread of its own would wait forever for one.
#include "engine/core/task_launch.h"

namespace Platform {

std::launch TaskLaunch() { return std::launch::deferred; }

}  // namespace Platform
