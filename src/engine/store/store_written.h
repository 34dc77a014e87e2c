#pragma once
// Told after each change the store made to its file. A native file is already where it lasts; a browser
// page's file system lives in memory, and the page copies it to its lasting storage (IndexedDB) from here.
namespace Platform {

void StoreWritten();

}  // namespace Platform
