#include "platform/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/render/gl_context.hpp"
#include "platform/render/texture_atlas.hpp"

namespace ink {

namespace {

// One source for both kinds of context; the version line goes in front (and, for the program that
// draws masks, a definition of MASK). Atlas texels are premultiplied, and so is the output: the
// blend is (1, 1 - source alpha).
constexpr const char* kVertexSource = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec4 u_view;  // world centre of the target, then 1 / half its size in world units
uniform float u_vScale;  // the atlas square's height over the texture's (which holds its used rows)
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = vec2(a_uv.x, a_uv.y * u_vScale);
  v_color = a_color;
  gl_Position = vec4((a_position - u_view.xy) * u_view.zw, 0.0, 1.0);
}
)";

constexpr const char* kFragmentSource = R"(
precision highp float;  // atlas coordinates need more than mediump's 10 bits
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
  vec4 texel = texture(u_atlas, v_uv);
#ifdef MASK
  // Mask texels at least half opaque cover: the shape's anti-aliased edge splits evenly. Only this
  // program discards, so sprites keep the early stencil test.
  if (texel.a < 0.5) {
    discard;
  }
#endif
  o_color = texel * vec4(v_color.rgb * v_color.a, v_color.a);
}
)";

GLuint Compile(GLenum stage, const char* version, const char* defines, const char* source) {
  const GLuint shader = glCreateShader(stage);
  const char* parts[] = {version, defines, source};
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw GlError(std::string("the sprite shader does not compile: ") + log);
  }
  return shader;
}

}  // namespace

GlRenderer::GlRenderer(bool isGles, int atlasSize) : atlasSize_(atlasSize) {
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  if (atlasSize > maxTexture) {
    throw GlError("the texture atlas needs " + std::to_string(atlasSize) +
                  " texels a side; the driver allows " + std::to_string(maxTexture));
  }
  const char* version = isGles ? "#version 300 es\n" : "#version 330 core\n";
  sprites_ = Link(version, "");
  try {
    masks_ = Link(version, "#define MASK\n");
  } catch (...) {
    glDeleteProgram(sprites_.id);
    throw;
  }

  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &vertexRing_.buffer);
  glGenBuffers(1, &indexRing_.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, vertexRing_.buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  PointAttributes(0);
}

void GlRenderer::Grow(int height) {
  GLuint grown = 0;
  glGenTextures(1, &grown);
  glBindTexture(GL_TEXTURE_2D, grown);
  // Each level is filled block by block as pictures are placed: a texel no block covers is never
  // sampled, so the storage needs no clearing.
  for (int level = 0; level <= TextureAtlas::kMipLevels; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, atlasSize_ >> level, height >> level, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, TextureAtlas::kMipLevels);
  if (texture_ != 0) {
    // The rows already there move over on the GPU, level by level, through a read framebuffer.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reader);
    for (int level = 0; level <= TextureAtlas::kMipLevels; ++level) {
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, level);
      glCopyTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, 0, 0, atlasSize_ >> level, textureHeight_ >> level);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &reader);
    glDeleteTextures(1, &texture_);
  }
  texture_ = grown;
  textureHeight_ = height;
}

void GlRenderer::PointAttributes(std::size_t offset) {
  constexpr GLsizei kStride = sizeof(DrawVertex);
  const auto at = [offset](std::size_t field) { return reinterpret_cast<const void*>(offset + field); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, at(offsetof(DrawVertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, at(offsetof(DrawVertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, at(offsetof(DrawVertex, r)));
}

std::size_t GlRenderer::StreamRing::Write(unsigned target, const void* data, std::size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) {
    capacity = std::max(kFramesPerRing * bytes, 2 * capacity);
    used = capacity;  // the storage is made below
  }
  if (used + bytes > capacity) {
    // Orphaned: the driver keeps the old storage for the frames that still draw from it and hands
    // out fresh storage, once every kFramesPerRing frames or so rather than every frame.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    used = 0;
  }
  const std::size_t offset = used;
  if (bytes > 0) {
    // Unsynchronised: no frame drawn since the last orphaning reads this range, so nothing waits.
    void* mapped =
        glMapBufferRange(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped != nullptr) {
      std::memcpy(mapped, data, bytes);
      glUnmapBuffer(target);
    } else {
      glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    }
  }
  // The next write starts on a 16-byte boundary: a vertex and an index range alike.
  used = offset + ((bytes + 15) & ~std::size_t{15});
  return offset;
}

GlRenderer::~GlRenderer() {
  glDeleteTextures(1, &texture_);
  glDeleteBuffers(1, &indexRing_.buffer);
  glDeleteBuffers(1, &vertexRing_.buffer);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(masks_.id);
  glDeleteProgram(sprites_.id);
}

GlRenderer::Program GlRenderer::Link(const char* version, const char* defines) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, version, defines, kVertexSource);
  GLuint fragment = 0;
  try {
    fragment = Compile(GL_FRAGMENT_SHADER, version, defines, kFragmentSource);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  Program program;
  program.id = glCreateProgram();
  glAttachShader(program.id, vertex);
  glAttachShader(program.id, fragment);
  glLinkProgram(program.id);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program.id, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[1024] = {};
    glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
    glDeleteProgram(program.id);
    throw GlError(std::string("the sprite shader does not link: ") + log);
  }
  program.viewLocation = glGetUniformLocation(program.id, "u_view");
  program.vScaleLocation = glGetUniformLocation(program.id, "u_vScale");
  glUseProgram(program.id);
  glUniform1i(glGetUniformLocation(program.id, "u_atlas"), 0);
  return program;
}

void GlRenderer::Upload(TextureAtlas& atlas) {
  const auto uploads = atlas.PendingUploads();
  if (uploads.empty()) {
    return;
  }
  if (atlas.UsedHeight() > textureHeight_) {
    // Room for the rows in use and as many again for glyphs to come, in powers of two.
    int height = kMinTextureHeight;
    while (height < std::min(atlasSize_, 2 * atlas.UsedHeight())) {
      height *= 2;
    }
    Grow(std::min(height, atlasSize_));
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const std::uint8_t* pixels = atlas.PendingPixels().data();
  for (const AtlasUpload& u : uploads) {
    glTexSubImage2D(GL_TEXTURE_2D, u.level, u.x, u.y, u.width, u.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels + u.offset);
  }
  stats_.textureUploads = static_cast<int>(uploads.size());
  stats_.textureHeight = textureHeight_;
  atlas.ClearPending();
}

void GlRenderer::SetStencilMode(StencilMode mode, std::uint8_t value) {
  switch (mode) {
    case StencilMode::Off:
      glDisable(GL_STENCIL_TEST);
      break;
    case StencilMode::WriteMask:
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, value, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      break;
    case StencilMode::Inside:
    case StencilMode::Outside:
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(mode == StencilMode::Inside ? GL_EQUAL : GL_NOTEQUAL, value, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      break;
  }
  const bool isMask = mode == StencilMode::WriteMask;
  glColorMask(!isMask, !isMask, !isMask, !isMask);
  glUseProgram(isMask ? masks_.id : sprites_.id);
}

void GlRenderer::Submit(TextureAtlas& atlas, const DrawList& list, const PixelRect& viewport,
                        int drawableWidth, int drawableHeight) {
  stats_ = {};
  stats_.textureHeight = textureHeight_;
  Upload(atlas);

  // Bars outside the letterbox (when there are any), then the screen itself.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  glClearStencil(0);
  const bool hasBars = viewport != PixelRect{0, 0, drawableWidth, drawableHeight};
  if (hasBars || viewport.width <= 0 || viewport.height <= 0) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (viewport.width <= 0 || viewport.height <= 0) {
    return;
  }
  const GLint glY = drawableHeight - viewport.y - viewport.height;  // GL counts rows from the bottom
  glViewport(viewport.x, glY, viewport.width, viewport.height);
  glScissor(viewport.x, glY, viewport.width, viewport.height);
  if (hasBars) {
    glEnable(GL_SCISSOR_TEST);
  }
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (list.commands.empty()) {
    return;
  }

  glBindVertexArray(vertexArray_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  for (const Program& program : {sprites_, masks_}) {
    glUseProgram(program.id);
    glUniform4f(program.viewLocation, list.viewCentre.x, list.viewCentre.y, 1.0f / list.viewHalfSize.x,
                1.0f / list.viewHalfSize.y);
    glUniform1f(program.vScaleLocation,
                textureHeight_ > 0 ? static_cast<float>(atlasSize_) / static_cast<float>(textureHeight_) : 1);
  }

  const std::size_t vertexOffset =
      vertexRing_.Write(GL_ARRAY_BUFFER, list.vertices.data(), list.vertices.size() * sizeof(DrawVertex));
  const std::size_t indexOffset = indexRing_.Write(GL_ELEMENT_ARRAY_BUFFER, list.indices.data(),
                                                   list.indices.size() * sizeof(std::uint32_t));
  // The list's indices count from its first vertex: the attributes start there (OpenGL ES 3.0 has
  // no base vertex).
  PointAttributes(vertexOffset);
  stats_.vertices = list.vertices.size();

  StencilMode mode = StencilMode::Off;
  std::uint8_t value = 0;
  SetStencilMode(mode, value);
  for (const DrawCommand& command : list.commands) {
    if (command.kind == DrawCommand::Kind::ClearStencil) {
      glClear(GL_STENCIL_BUFFER_BIT);
      continue;
    }
    if (command.indexCount == 0) {
      continue;
    }
    if (command.stencil != mode || command.stencilValue != value) {
      mode = command.stencil;
      value = command.stencilValue;
      SetStencilMode(mode, value);
    }
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(indexOffset + static_cast<std::uintptr_t>(command.firstIndex) *
                                                        sizeof(std::uint32_t)));
    ++stats_.drawCalls;
  }
  SetStencilMode(StencilMode::Off, 0);
}

}  // namespace ink
