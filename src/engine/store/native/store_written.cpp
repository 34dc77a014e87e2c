#include "engine/store/store_written.h"

namespace Platform {

void StoreWritten() {}

}  // namespace Platform
