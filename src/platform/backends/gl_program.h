#pragma once
// Compiling and linking the renderer's shader programs for the context's dialect.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

#include "platform/backends/gl_handles.h"
#include "platform/backends/shader_sources.h"

namespace Platform::Gl {

// The dialect of the current context: ES 3.00 on an OpenGL ES context, desktop 3.30 otherwise.
Dialect ContextDialect();

// Builds one variant of a program; throws std::runtime_error with the compiler's log when it fails.
Program BuildProgram(const ShaderProgramSource& source, std::string_view features);

// The location of a uniform by name; -1 (which uploads ignore) when the program does not use it.
GLint UniformAt(const Program& program, const char* name);

}  // namespace Platform::Gl
