#pragma once
// Compiling and linking the renderer's shader programs for the context's dialect.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

#include "engine/render/gl/gl_handles.h"
#include "engine/render/gl/program_cache.h"
#include "engine/render/gl/shader_sources.h"

namespace Platform::Gl {

// The dialect of the current context: ES 3.00 on an OpenGL ES context, desktop 3.30 otherwise.
Dialect ContextDialect();

// Builds one variant of a program; throws std::runtime_error with the compiler's log when it fails. A program
// linked before by the same driver is taken from the cache on disk instead, when the context can hand programs
// out; one built from the source is saved there for the next start.
Program BuildProgram(const ShaderProgramSource& source, std::string_view features);

enum class ProgramOrigin { Compiled, FromCache };
// The same with the given cache (the one in the user's cache folder above), telling where the program came from.
Program BuildProgram(const ShaderProgramSource& source, std::string_view features, const ProgramCache& cache,
                     ProgramOrigin* origin = nullptr);
// What a variant is kept under on the current context: the driver's identity and the full source.
std::string ProgramCacheKey(const ShaderProgramSource& source, std::string_view features);

// The location of a uniform by name; -1 (which uploads ignore) when the program does not use it.
GLint UniformAt(const Program& program, const char* name);

}  // namespace Platform::Gl
