#pragma once
// Owning handles of OpenGL objects: each deletes its object when it goes, and moves but never copies; and the
// sampling settings every texture is made with.
#include <epoxy/gl.h>

#include <utility>

namespace Platform::Gl {

template <void (*Delete)(GLuint)>
class Handle {
 public:
  Handle() = default;
  explicit Handle(GLuint id) : id_(id) {}
  Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.id_, 0));
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Reset(); }

  GLuint get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset(GLuint id = 0) {
    if (id_) Delete(id_);
    id_ = id;
  }

 private:
  GLuint id_ = 0;
};

inline void DeleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void DeleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void DeleteTexture(GLuint id) { glDeleteTextures(1, &id); }
inline void DeleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void DeleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
inline void DeleteProgram(GLuint id) { glDeleteProgram(id); }

using Buffer = Handle<DeleteBuffer>;
using VertexArray = Handle<DeleteVertexArray>;
using Texture = Handle<DeleteTexture>;
using Framebuffer = Handle<DeleteFramebuffer>;
using Renderbuffer = Handle<DeleteRenderbuffer>;
using Program = Handle<DeleteProgram>;

namespace Detail {
// A new object from a glGen* entry point, owned by a handle of type H.
template <class H, class Gen>
H Generate(Gen gen) {
  GLuint id = 0;
  gen(1, &id);
  return H(id);
}
}  // namespace Detail

inline Buffer MakeBuffer() { return Detail::Generate<Buffer>(glGenBuffers); }
inline VertexArray MakeVertexArray() { return Detail::Generate<VertexArray>(glGenVertexArrays); }
inline Texture MakeTexture() { return Detail::Generate<Texture>(glGenTextures); }
inline Framebuffer MakeFramebuffer() { return Detail::Generate<Framebuffer>(glGenFramebuffers); }
inline Renderbuffer MakeRenderbuffer() { return Detail::Generate<Renderbuffer>(glGenRenderbuffers); }

// Sets how the texture bound to target is filtered (minifying and magnifying) and wrapped on every axis.
inline void SetSampling(GLenum target, GLint minFilter, GLint magFilter, GLint wrap) {
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
  if (target == GL_TEXTURE_CUBE_MAP) glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
}

}  // namespace Platform::Gl
