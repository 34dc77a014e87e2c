#pragma once
// Tests that draw need an OpenGL context. On a machine that must give one (CI sets EIGHTSLICES_REQUIRE_GL, and CI
// services set CI), a test that cannot make one fails with the reason, so that broken GL never passes as a run
// of skipped pictures; elsewhere it skips, saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace GlContext {

inline bool Required() {
  for (const char* name : {"EIGHTSLICES_REQUIRE_GL", "CI"}) {
    const char* value = std::getenv(name);
    if (value && *value && std::string_view(value) != "0" && std::string_view(value) != "false") return true;
  }
  return false;
}

}  // namespace GlContext

// Ends the test without a GL context: a failure where one is required, a skip elsewhere; `why` is the reason.
#define FAIL_OR_SKIP_WITHOUT_GL(why)                                                                           \
  do {                                                                                                         \
    if (GlContext::Required())                                                                                 \
      GTEST_FAIL() << "no OpenGL context on a machine that must have one: " << (why);                          \
    else                                                                                                       \
      GTEST_SKIP() << "no OpenGL context here (EIGHTSLICES_REQUIRE_GL=1 makes this a failure): " << (why);     \
  } while (false)
