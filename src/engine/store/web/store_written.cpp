// The page (web/shell.html) copies the progress folder to IndexedDB soon after a write; under node there is
// no page, and nothing to copy to.
#include <emscripten.h>

#include "engine/store/store_written.h"

namespace Platform {

void StoreWritten() {
  EM_ASM({
    if (Module.storeWritten) Module.storeWritten();
  });
}

}  // namespace Platform
