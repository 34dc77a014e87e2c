/*
 * Turns a build family into text; all but Web give "native".
 */
#include "engine/core/build_family.h"

namespace Platform {

const char* BuildFamilyName(BuildFamily family) { return family == BuildFamily::Web ? "web" : "native"; }

}  // namespace Platform
