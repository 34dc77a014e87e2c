/*
 * Identifies this build as the native one.
 */
#include "engine/core/build_family.h"

namespace Platform {

BuildFamily ThisBuildFamily() { return BuildFamily::Native; }

}  // namespace Platform
