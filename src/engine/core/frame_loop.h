#pragma once
// Runs a session's frames. A native program loops until the last frame; a browser page has to hand control
// back to the browser after each frame, or nothing it draws is ever shown and no input arrives.
#include <functional>

namespace Platform {

// Calls frame() until it returns false, then returns finish()'s exit status. With handToHost (a window in a
// browser page), each frame is one of the browser's animation frames and the status is the program's exit
// status: the call does not return, and nothing on the caller's stack may be used by the two functions (it
// does not last): what they use they hold themselves.
int RunFrames(bool handToHost, const std::function<bool()>& frame, const std::function<int()>& finish);

}  // namespace Platform
