/*
 * Uploads a whole batch of sprite vertices at once, then draws it run by run, changing only the
 * image texture and the primitive type between runs. The constructor records what stays the same,
 * the sampler units and the vertex layout, so Draw sets only the matrix, the data and the
 * textures. Both need a current GL context.
 */
#include "engine/render/gl/gl_sprites.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl/gl_program.h"

namespace Platform::Gl {

SpriteRenderer::SpriteRenderer()
    : program_(BuildProgram(SpriteProgram(), "")), vertexArray_(MakeVertexArray()), vertices_(MakeBuffer()) {
  viewProjection_ = UniformAt(program_, "uViewProjection");
  glUseProgram(program_.get());
  // Sampler units are stored in the program in use, so this must follow glUseProgram; it then
  // holds for later draws.
  glUniform1i(UniformAt(program_, "uAtlas"), 0);
  glUniform1i(UniformAt(program_, "uImage"), 1);
  glBindVertexArray(vertexArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  constexpr auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
  auto attribute = [](GLuint index, GLint size, size_t offset) {
    glEnableVertexAttribArray(index);
    // The offset refers to the buffer bound to GL_ARRAY_BUFFER at this call, so vertices_ has to
    // be bound first.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attribute(0, 3, offsetof(SpriteVertex, position));
  attribute(1, 2, offsetof(SpriteVertex, uv));
  attribute(2, 4, offsetof(SpriteVertex, color));
  attribute(3, 2, offsetof(SpriteVertex, local));
  attribute(4, 4, offsetof(SpriteVertex, shape));
  attribute(5, 2, offsetof(SpriteVertex, extra));
  glBindVertexArray(0);
}

int SpriteRenderer::Draw(const SpriteBatch& batch, const glm::mat4& viewProjection, GLuint atlas,
                         const std::function<GLuint(const std::string&)>& images) {
  if (batch.Empty()) return 0;
  glUseProgram(program_.get());
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glBindVertexArray(vertexArray_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
  const auto& vertices = batch.Vertices();
  // A fresh store each time, so the driver need not wait for draws still reading the last one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas);
  int calls = 0;
  for (const SpriteRun& run : batch.Runs()) {
    if (run.count == 0) continue;
    // Unit 1 is made active before images is called: a lookup that binds a texture while loading,
    // as ImageTextures::Get does, then leaves the atlas on unit 0 alone.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, images(run.image));
    glDrawArrays(run.lines ? GL_LINES : GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    ++calls;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  return calls;
}

}  // namespace Platform::Gl
