/*
 * Turns a program's vertex and fragment text into a linked OpenGL program for the current context.
 * Both stages are compiled from text assembled for the dialect and the features, then linked; a
 * failure at either step throws with the driver's log. A context must be current for all of it.
 */
#include "platform/backends/gl_program.h"

#include <stdexcept>
#include <vector>

namespace Platform::Gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  (isProgram ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed character, so a log of length 0 still reads as an empty string.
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
    // The log belongs to the shader, so it is read before the shader is deleted.
    const std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error("shader " + what + " does not compile: " + log);
  }
  return shader;
}

}  // namespace

Dialect ContextDialect() { return epoxy_is_desktop_gl() ? Dialect::Desktop330 : Dialect::Es300; }

Program BuildProgram(const ShaderProgramSource& source, std::string_view features) {
  const Dialect dialect = ContextDialect();
  const std::string what = std::string(source.name) + (features.empty() ? "" : " (" + std::string(features) + ")");
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, ShaderText(dialect, features, source.vertex), what);
  GLuint fragment = 0;
  // The vertex shader is a bare name without a handle, so it has to be deleted by hand when the
  // fragment stage throws.
  try {
    fragment = CompileStage(GL_FRAGMENT_SHADER, ShaderText(dialect, features, source.fragment), what);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  Program program(glCreateProgram());
  glAttachShader(program.get(), vertex);
  glAttachShader(program.get(), fragment);
  glLinkProgram(program.get());
  // Attached shaders are only marked here; OpenGL frees them when the program goes.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (!ok) throw std::runtime_error("shader " + what + " does not link: " + InfoLog(program.get(), true));
  return program;
}

GLint UniformAt(const Program& program, const char* name) { return glGetUniformLocation(program.get(), name); }

}  // namespace Platform::Gl
