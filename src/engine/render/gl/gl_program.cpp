/*
 * Turns shader source and a feature list into a linked program, from a stored driver binary when
 * possible and by compiling otherwise. BuildProgram makes the full text of both stages for the
 * context's dialect, and that text with the driver's identity is the cache key. A missing or
 * refused binary falls through to the compiler, whose result is then saved. Failing to compile or
 * link throws, while a refused binary just gives an empty handle. A context must be current
 * throughout.
 */
#include "engine/render/gl/gl_program.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Platform::Gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  (isProgram ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
  // The length counts the closing null and is 0 when there is no log; one zeroed char then makes
  // an empty string.
  std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
  (isProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(object, length, nullptr, log.data());
  return std::string(log.data());
}

GLuint CompileStage(GLenum stage, const std::string& text, const std::string& what) {
  const GLuint shader = glCreateShader(stage);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log goes with the shader, so it is read before the delete.
    const std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error("shader " + what + " does not compile: " + log);
  }
  return shader;
}

// Who made the program and for which dialect: a binary is only good for the driver that wrote it.
std::string DriverIdentity(Dialect dialect) {
  std::string identity = dialect == Dialect::Es300 ? "es300" : "desktop330";
  for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    identity += '\n';
    // glGetString may return null; that counts as empty text, and the newline still keeps the
    // fields apart.
    identity += text ? text : "";
  }
  return identity;
}

std::string KeyFor(Dialect dialect, const std::string& vertexText, const std::string& fragmentText) {
  // The null characters mark where each part ends, so "ab" with "c" and "a" with "bc" give
  // different keys.
  return DriverIdentity(dialect) + '\0' + vertexText + '\0' + fragmentText;
}

bool ContextKeepsBinaries() {
  // epoxy gives a version as ten times the major plus the minor: 41 is 4.1, where desktop OpenGL
  // took in program binaries; ES has them from 3.0.
  const bool api = epoxy_is_desktop_gl()
                       ? epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                       : epoxy_gl_version() >= 30;
  if (!api) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // A driver may have the calls and still offer no format, which leaves nothing to store.
  return formats > 0;
}

Program FromBinary(const ProgramBinary& binary) {
  Program program(glCreateProgram());
  glProgramBinary(program.get(), binary.format, binary.bytes.data(), static_cast<GLsizei>(binary.bytes.size()));
  GLint ok = 0;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (ok) return program;
  // A format the driver no longer knows is an error of its own; it must not surface in a later check. (A few
  // reads at most: a lost context may report itself on every read.)
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  return Program();
}

ProgramBinary BinaryOf(const Program& program) {
  GLint length = 0;
  glGetProgramiv(program.get(), GL_PROGRAM_BINARY_LENGTH, &length);
  ProgramBinary binary;
  if (length <= 0) return binary;
  binary.bytes.resize(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program.get(), length, &written, &format, binary.bytes.data());
  // The driver may write fewer bytes than it announced; the unused tail is cut off.
  binary.bytes.resize(static_cast<size_t>(std::max(written, 0)));
  binary.format = format;
  return binary;
}

Program CompileAndLink(const std::string& vertexText, const std::string& fragmentText, const std::string& what,
                       bool retrievable) {
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexText, what);
  GLuint fragment = 0;
  // The stages are bare ids without a handle, so the vertex shader must be deleted by hand if the
  // fragment stage throws.
  try {
    fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentText, what);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  Program program(glCreateProgram());
  // The hint takes effect at the next link, so it must come before glLinkProgram.
  if (retrievable) glProgramParameteri(program.get(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(program.get(), vertex);
  glAttachShader(program.get(), fragment);
  glLinkProgram(program.get());
  // Attached shaders are only marked for deletion here; they go when the program does.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (!ok) throw std::runtime_error("shader " + what + " does not link: " + InfoLog(program.get(), true));
  return program;
}

}  // namespace

Dialect ContextDialect() { return epoxy_is_desktop_gl() ? Dialect::Desktop330 : Dialect::Es300; }

Program BuildProgram(const ShaderProgramSource& source, std::string_view features) {
  return BuildProgram(source, features, ProgramCache::Default());
}

Program BuildProgram(const ShaderProgramSource& source, std::string_view features, const ProgramCache& cache,
                     ProgramOrigin* origin) {
  const Dialect dialect = ContextDialect();
  const std::string what = std::string(source.name) + (features.empty() ? "" : " (" + std::string(features) + ")");
  const std::string vertexText = ShaderText(dialect, features, source.vertex);
  const std::string fragmentText = ShaderText(dialect, features, source.fragment);
  // Decided once for the lookup, the retrievable hint and the save, so a program is linked with
  // the hint exactly when its binary will be asked for.
  const bool cached = cache.Enabled() && ContextKeepsBinaries();
  std::string key;
  if (cached) {
    key = KeyFor(dialect, vertexText, fragmentText);
    // A binary the driver turns down (its own update, a damaged file) is built again from the source below.
    if (const auto binary = cache.Load(source.name, key))
      if (Program program = FromBinary(*binary)) {
        if (origin) *origin = ProgramOrigin::FromCache;
        return program;
      }
  }
  Program program = CompileAndLink(vertexText, fragmentText, what, cached);
  if (cached) cache.Save(source.name, key, BinaryOf(program));
  if (origin) *origin = ProgramOrigin::Compiled;
  return program;
}

GLint UniformAt(const Program& program, const char* name) { return glGetUniformLocation(program.get(), name); }

std::string ProgramCacheKey(const ShaderProgramSource& source, std::string_view features) {
  const Dialect dialect = ContextDialect();
  // This must put the key together just as BuildProgram does, or it would name a different cache
  // entry.
  return KeyFor(dialect, ShaderText(dialect, features, source.vertex), ShaderText(dialect, features, source.fragment));
}

}  // namespace Platform::Gl
