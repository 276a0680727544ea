/*
 * Draws a DrawList with OpenGL: it uploads new atlas texels, streams the list's own triangles
 * through two ring buffers and keeps the triangles of batches in buffers of their own. Long runs
 * of a batch are first rendered into a texture, a coverage, and then drawn as one quad, so that an
 * unchanged run under an unchanged view costs six indices. Submit drives it all and prepares
 * batches and coverages before it touches the target. Whatever a frame uses is stamped with the
 * frame counter, and DeleteUnused drops the rest after the last draw. All calls need the GL
 * context current.
 */
#include "platform/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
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

// Vertex colours are not premultiplied, so the output multiplies their rgb by their alpha: a white
// texel tinted (1, 0, 0, 0.5) comes out as (0.5, 0, 0, 0.5), which suits the blend.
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
  // GLSL wants the version line ahead of other code, so it is the first of the three parts and the
  // defines come after it.
  const char* parts[] = {version, defines, source};
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    // The log is read before the shader is deleted, and nothing is left for the caller to free
    // when this throws.
    glDeleteShader(shader);
    throw GlError(std::string("the sprite shader does not compile: ") + log);
  }
  return shader;
}

// The vertices that indices [first, first + count) of a batch draw, in that order, hashed on from
// `hash`: equal hashes stand for equal triangles.
constexpr std::uint64_t kHashSeed = 0x9E3779B97F4A7C15;
std::uint64_t HashTriangles(const DrawBatch& batch, std::uint32_t first, std::uint32_t count,
                            std::uint64_t hash) {
  const std::vector<DrawVertex>& vertices = *batch.vertices;
  const std::vector<std::uint32_t>& indices = *batch.indices;
  // Five words are the whole vertex, four floats and four colour bytes. The assertion stops the
  // build if a field is added, which would otherwise go unhashed.
  std::uint32_t words[5];
  static_assert(sizeof(DrawVertex) == sizeof words);
  for (std::uint32_t i = first; i < first + count; ++i) {
    // Going through the indices makes the hash depend on the vertices drawn and not on their place
    // in the buffer, so a run that moved within its batch still matches. Hashing is chained: a run
    // hashed in two pieces, the second starting from the first's result, gives the same value as
    // hashing it at once, and a count of 0 returns the hash it was given.
    std::memcpy(words, &vertices[indices[i]], sizeof words);
    for (const std::uint32_t word : words) {
      hash = std::rotl((hash ^ word) * 0xFF51AFD7ED558CCD, 31);
    }
  }
  return hash;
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
  // The destructor does not run when the constructor throws, so the first program is deleted by
  // hand if the second fails.
  try {
    masks_ = Link(version, "#define MASK\n");
  } catch (...) {
    glDeleteProgram(sprites_.id);
    throw;
  }

  glGenVertexArrays(1, &vertexArray_);
  // The element buffer binding and the attribute setup are stored in the vertex array, so it has
  // to be bound before them.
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

// Replaces the atlas texture by a taller one of the same width and keeps the texels uploaded so
// far. The new texture is left bound, which the copy below relies on.
void GlRenderer::Grow(int height) {
  GLuint grown = 0;
  glGenTextures(1, &grown);
  glBindTexture(GL_TEXTURE_2D, grown);
  // Each level is filled block by block as pictures are placed: a texel no block covers is never
  // sampled, so the storage needs no clearing.
  for (int level = 0; level <= TextureAtlas::kMipLevels; ++level) {
    // Both sides halve with each level: 2048 by 1024 at level 0 is 1024 by 512 at level 1.
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, atlasSize_ >> level, height >> level, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling with mipmaps needs a complete chain; capping the level at the last one stored makes
  // this shorter chain complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, TextureAtlas::kMipLevels);
  if (texture_ != 0) {
    // The rows already there move over on the GPU, level by level, through a read framebuffer.
    GLint previous = 0;
    // The caller's read framebuffer is remembered and put back, since the copy needs one of its
    // own.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint reader = 0;
    glGenFramebuffers(1, &reader);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reader);
    for (int level = 0; level <= TextureAtlas::kMipLevels; ++level) {
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, level);
      // Reads from the old texture through the framebuffer and writes to the grown one, which is
      // still bound. The old height bounds the copy, so the rows added below it stay undefined
      // until pictures are uploaded there.
      glCopyTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, 0, 0, atlasSize_ >> level, textureHeight_ >> level);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &reader);
    glDeleteTextures(1, &texture_);
  }
  texture_ = grown;
  textureHeight_ = height;
}

// Describes DrawVertex to the three shader inputs, starting `offset` bytes into the buffer bound
// to GL_ARRAY_BUFFER at this moment. GL records that buffer with each pointer, so the right one
// must be bound before the call, and binding another one later changes nothing until this runs
// again.
void GlRenderer::PointAttributes(std::size_t offset) {
  constexpr GLsizei kStride = sizeof(DrawVertex);
  const auto at = [offset](std::size_t field) { return reinterpret_cast<const void*>(offset + field); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, at(offsetof(DrawVertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, at(offsetof(DrawVertex, u)));
  // Normalised, so a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, at(offsetof(DrawVertex, r)));
}

// Copies `bytes` into the ring and returns the offset at which they start. The buffer stays bound
// to `target`, and ranges written earlier are left alone until the storage is replaced.
std::size_t GlRenderer::StreamRing::Write(unsigned target, const void* data, std::size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) {
    // Growing to at least twice the old capacity keeps a slowly growing list from making new
    // storage each frame.
    capacity = std::max(kFramesPerRing * bytes, 2 * capacity);
    // Marking the ring as full makes the next test true, as `bytes` is above zero here, and that
    // branch allocates the storage at the new capacity.
    used = capacity;  // the storage is made below
  }
  if (used + bytes > capacity) {
    // Orphaned: the driver keeps the old storage for the frames that still draw from it and hands
    // out fresh storage, once every kFramesPerRing frames or so rather than every frame.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    used = 0;
  }
  const std::size_t offset = used;
  // Mapping an empty range is an error in GL, so an empty list skips straight to returning the
  // offset.
  if (bytes > 0) {
    // Unsynchronised: no frame drawn since the last orphaning reads this range, so nothing waits.
    void* mapped =
        glMapBufferRange(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped != nullptr) {
      std::memcpy(mapped, data, bytes);
      glUnmapBuffer(target);
    } else {
      // Mapping can fail; this slower path leaves the same bytes at the same offset.
      glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    }
  }
  // The next write starts on a 16-byte boundary: a vertex and an index range alike.
  used = offset + ((bytes + 15) & ~std::size_t{15});
  // A write of 20 bytes moves `used` on by 32. The rounding can carry `used` past the capacity, in
  // which case the next write takes the orphaning branch.
  return offset;
}

GlRenderer::~GlRenderer() {
  ++frame_;  // nothing is in use any more
  // With the counter moved on, no entry's stamp matches it, so this frees all batches and
  // coverages.
  DeleteUnused();
  // This name and the texture's may still be 0 when no coverage or picture was ever needed; GL
  // ignores deleting 0.
  glDeleteFramebuffers(1, &coverageFramebuffer_);
  glDeleteTextures(1, &texture_);
  glDeleteBuffers(1, &indexRing_.buffer);
  glDeleteBuffers(1, &vertexRing_.buffer);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(masks_.id);
  glDeleteProgram(sprites_.id);
}

// Builds one program from the two shared sources, with `defines` choosing the variant. It frees
// what it made before throwing, and on success leaves the new program in use.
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
  // Attached shaders are only marked here and go away with the program, so later code has no
  // shader names to track.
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
  // Unit 0 is the one Submit makes active, so whatever texture is bound there is what the program
  // samples.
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
    // Were the minimum height 256, then 300 used rows in an atlas of 2048 would ask for 600 and
    // double up to 1024. Taking the smaller of the two stops the loop once the full atlas fits,
    // and the cap below covers an atlas size that the doubling overshoots.
    while (height < std::min(atlasSize_, 2 * atlas.UsedHeight())) {
      height *= 2;
    }
    Grow(std::min(height, atlasSize_));
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const std::uint8_t* pixels = atlas.PendingPixels().data();
  // Each upload's offset is counted in bytes from the start of the pending pixels, which must stay
  // in place until the loop ends; that is why they are cleared last.
  for (const AtlasUpload& u : uploads) {
    glTexSubImage2D(GL_TEXTURE_2D, u.level, u.x, u.y, u.width, u.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels + u.offset);
  }
  stats_.textureUploads = static_cast<int>(uploads.size());
  stats_.textureHeight = textureHeight_;
  atlas.ClearPending();
}

// Sets the stencil test, the colour writes and the program together, so a mode is never half
// applied. The uniforms belong to each program and are not set here.
void GlRenderer::SetStencilMode(StencilMode mode, std::uint8_t value) {
  switch (mode) {
    case StencilMode::Off:
      glDisable(GL_STENCIL_TEST);
      break;
    case StencilMode::WriteMask:
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, value, 0xFF);
      // The stencil takes the value where a fragment survives; texels the mask program discards
      // leave the old value in place.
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
  // Masks mark the stencil without showing. The colour mask also holds back colour clears, which
  // is why Submit and DrawCoverage turn it on before clearing.
  glColorMask(!isMask, !isMask, !isMask, !isMask);
  glUseProgram(isMask ? masks_.id : sprites_.id);
}

// Finds or makes the GPU copy of a batch, uploads it whole when its revision differs, and stamps
// it as used in this frame. The reference points into a vector, so a later call that adds a batch
// may move it.
GlRenderer::BatchBuffers& GlRenderer::BatchFor(const DrawBatch& batch) {
  auto found = std::find_if(batches_.begin(), batches_.end(),
                            [&](const BatchBuffers& buffers) { return buffers.id == batch.id; });
  bool isStale = false;
  if (found == batches_.end()) {
    BatchBuffers& made = batches_.emplace_back();
    made.id = batch.id;
    glGenBuffers(1, &made.vertices);
    glGenBuffers(1, &made.indices);
    found = batches_.end() - 1;
    // A new entry's initial revision could happen to equal the batch's, so it is uploaded without
    // relying on the comparison.
    isStale = true;
  }
  if (isStale || found->revision != batch.revision) {
    // Bound to the vertex array in use: every draw from a batch binds its own buffers again.
    glBindBuffer(GL_ARRAY_BUFFER, found->vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices->size() * sizeof(DrawVertex)),
                 batch.vertices->data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, found->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(batch.indices->size() * sizeof(std::uint32_t)),
                 batch.indices->data(), GL_STATIC_DRAW);
    found->revision = batch.revision;
    ++stats_.batchUploads;
  }
  found->frame = frame_;
  return *found;
}

// Bounds the given triangles in viewport pixels, with row 0 at the bottom. With a centre of 0, a
// half size of 8 and a width of 1600, a unit is 100 pixels, so x from -1.003 to 2 gives 699.7 to
// 1000 and the box runs from 699 up to, not including, 1000. At least one index is needed: without
// any, the bounds keep their extreme starting values.
GlRenderer::PixelBox GlRenderer::PixelsOf(const DrawList& list, const DrawBatch& batch,
                                          std::uint32_t firstIndex, std::uint32_t indexCount, int width,
                                          int height) {
  float low[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float high[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (std::uint32_t i = firstIndex; i < firstIndex + indexCount; ++i) {
    const DrawVertex& v = (*batch.vertices)[(*batch.indices)[i]];
    low[0] = std::min(low[0], v.x);
    low[1] = std::min(low[1], v.y);
    high[0] = std::max(high[0], v.x);
    high[1] = std::max(high[1], v.y);
  }
  const float centre[2] = {list.viewCentre.x, list.viewCentre.y};
  const float halfSize[2] = {list.viewHalfSize.x, list.viewHalfSize.y};
  const int size[2] = {width, height};
  PixelBox box;
  for (int axis = 0; axis < 2; ++axis) {
    const float pixelsPerUnit = 0.5f * static_cast<float>(size[axis]) / halfSize[axis];
    const auto toPixel = [&](float world) {
      return (world - centre[axis]) * pixelsPerUnit + 0.5f * static_cast<float>(size[axis]);
    };
    // Clamping puts both ends of a box that lies wholly outside on the same edge, which leaves it
    // empty.
    box.first[axis] = std::clamp(static_cast<int>(std::floor(toPixel(low[axis]))), 0, size[axis]);
    box.last[axis] = std::clamp(static_cast<int>(std::ceil(toPixel(high[axis]))), 0, size[axis]);
  }
  return box;
}

// Renders a run of batch triangles into the coverage's texture. It changes the framebuffer,
// viewport, scissor, program and buffer bindings without putting them back; Submit sets its own
// state again afterwards. Blending must already be on.
void GlRenderer::DrawCoverage(const Coverage& coverage, const BatchBuffers& buffers, std::uint32_t firstIndex,
                              std::uint32_t indexCount, bool isNew) {
  if (coverageFramebuffer_ == 0) {
    glGenFramebuffers(1, &coverageFramebuffer_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, coverageFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, coverage.texture, 0);
  glViewport(0, 0, coverage.texels.last[0] - coverage.texels.first[0],
             coverage.texels.last[1] - coverage.texels.first[1]);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // A new texture starts fully transparent, so the premultiplied run collects in it and can then
  // be blended over the target as one picture. An extension keeps what is there and draws the
  // added triangles on top, where the run's order puts them.
  if (isNew) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The triangles as the frame would draw them, with the view narrowed to the texture's pixels.
  const float* low = coverage.worldLow;
  const float* high = coverage.worldHigh;
  glUseProgram(sprites_.id);
  // The shader wants a centre and one over half the size: a texture spanning 2 to 6 gets centre 4
  // and scale 0.5, which maps 2 to -1 and 6 to 1.
  glUniform4f(sprites_.viewLocation, (low[0] + high[0]) / 2, (low[1] + high[1]) / 2, 2 / (high[0] - low[0]),
              2 / (high[1] - low[1]));
  glUniform1f(sprites_.vScaleLocation, AtlasVScale());
  // CoverageFor may have just bound the texture being drawn into; sampling needs the atlas
  // instead.
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
  PointAttributes(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
  glDrawElements(
      GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint32_t)));
}

void GlRenderer::Release(Coverage& coverage) {
  glDeleteTextures(1, &coverage.texture);
  glDeleteBuffers(1, &coverage.quad);
  glDeleteBuffers(1, &coverage.quadIndices);
  // Clearing the names keeps them from being deleted a second time. A coverage that never got a
  // texture holds zeros, which GL ignores.
  coverage = {};
}

// Returns a texture holding the command's run for this view, by the cheapest way that works: one
// that matches exactly, one from an older revision with the added triangles drawn on, or a new
// one. The command must draw from a batch, as its batch number counts from 1. The result may have
// no texture when the run lies outside the viewport.
GlRenderer::Coverage& GlRenderer::CoverageFor(const DrawList& list, const DrawCommand& command, int width,
                                              int height) {
  const DrawBatch& batch = list.batches[command.batch - 1];
  const float view[4] = {list.viewCentre.x, list.viewCentre.y, list.viewHalfSize.x, list.viewHalfSize.y};
  // Compared exactly: any movement or zoom of the camera, or a resize, shifts the pixels, so the
  // texture no longer fits.
  const auto isSameView = [&](const Coverage& c) {
    return std::equal(view, view + 4, c.view) && c.viewportWidth == width && c.viewportHeight == height;
  };
  const auto found = std::find_if(coverages_.begin(), coverages_.end(), [&](const Coverage& c) {
    return c.batchId == batch.id && c.revision == batch.revision && c.firstIndex == command.firstIndex &&
           c.indexCount == command.indexCount && isSameView(c);
  });
  if (found != coverages_.end()) {
    found->frame = frame_;
    return *found;
  }
  const BatchBuffers& buffers = BatchFor(batch);
  const std::uint32_t first = command.firstIndex, count = command.indexCount;
  // The first triangle's hash is a cheap filter: a kept texture that starts differently is passed
  // over without hashing its whole run.
  const std::uint32_t headCount = std::min<std::uint32_t>(count, 3);
  const std::uint64_t headHash = HashTriangles(batch, first, headCount, kHashSeed);

  // A texture drawn for an older revision of the batch that holds the first of these triangles
  // serves on, given the rest: the run it was drawn for is unchanged, or splats were added at its end.
  for (Coverage& kept : coverages_) {
    // A coverage already at this revision belongs to a run of the current batch and must not be
    // taken over by another. One without a texture has nothing to extend, and one with more
    // indices than the new run shows triangles that may be gone.
    if (kept.batchId != batch.id || kept.revision == batch.revision || kept.texture == 0 ||
        kept.indexCount > count || kept.headHash != headHash || !isSameView(kept)) {
      continue;
    }
    // Hashes as many of the new triangles as the texture was drawn for, going on from the first
    // one. For a kept run of 300 indices and a new one of 306, this covers indices 3 to 299, and
    // equality means that the 6 others were added at the end.
    const std::uint64_t keptHash =
        HashTriangles(batch, first + headCount, kept.indexCount - headCount, headHash);
    if (keptHash != kept.hash) {
      continue;
    }
    // Zero when the batch changed elsewhere: the texture then serves as it is, with only its
    // revision and place brought up to date.
    const std::uint32_t added = count - kept.indexCount;
    if (added > 0 &&
        !kept.texels.Holds(PixelsOf(list, batch, first + kept.indexCount, added, width, height))) {
      break;  // the run grew past the texture: drawn anew below
    }
    if (added > 0) {
      DrawCoverage(kept, buffers, first + kept.indexCount, added, false);
      ++stats_.coverageExtends;
    }
    // Continuing from the matched hash yields the hash of the whole new run, ready for the next
    // revision's comparison.
    kept.hash = HashTriangles(batch, first + kept.indexCount, added, keptHash);
    kept.revision = batch.revision;
    kept.firstIndex = first;
    kept.indexCount = count;
    kept.frame = frame_;
    return kept;
  }

  // Drawn anew, into a coverage of its own: an older one of the batch may still serve another run.
  Coverage& made = coverages_.emplace_back();
  made.batchId = batch.id;
  made.revision = batch.revision;
  made.firstIndex = first;
  made.indexCount = count;
  made.headHash = headHash;
  made.hash = HashTriangles(batch, first + headCount, count - headCount, headHash);
  std::copy(view, view + 4, made.view);
  made.viewportWidth = width;
  made.viewportHeight = height;
  made.frame = frame_;
  // The triangles' bounds, widened to whole pixels so that the texture's texels are the target's
  // pixels.
  made.texels = PixelsOf(list, batch, first, count, width, height);
  // The empty entry stays in the list, so later frames with the same run and view find it by the
  // exact match and skip measuring the triangles again.
  if (made.texels.IsEmpty()) {
    return made;  // nothing inside the viewport: nothing to draw
  }
  const int size[2] = {width, height};
  for (int axis = 0; axis < 2; ++axis) {
    // Undoes the mapping of PixelsOf: with a half size of 8 and a width of 1600 a pixel is 0.01
    // units, so pixel 699 lies at (699 - 800) * 0.01 = -1.01.
    const float unitsPerPixel = 2 * view[2 + axis] / static_cast<float>(size[axis]);
    const auto toWorld = [&](int pixel) {
      return view[axis] + (static_cast<float>(pixel) - 0.5f * static_cast<float>(size[axis])) * unitsPerPixel;
    };
    made.worldLow[axis] = toWorld(made.texels.first[axis]);
    made.worldHigh[axis] = toWorld(made.texels.last[axis]);
  }
  glGenTextures(1, &made.texture);
  glBindTexture(GL_TEXTURE_2D, made.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, made.texels.last[0] - made.texels.first[0],
               made.texels.last[1] - made.texels.first[1], 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Texel for pixel: nearest, one level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  DrawCoverage(made, buffers, first, count, true);

  // The quad that draws the texture over the same pixels.
  const float* low = made.worldLow;
  const float* high = made.worldHigh;
  // v is 0 at the low edge because the texture was rendered with its first row at the bottom,
  // unlike atlas pictures, whose v0 is their top.
  const DrawVertex quad[4] = {
      {low[0], low[1], 0, 0}, {high[0], low[1], 1, 0}, {high[0], high[1], 1, 1}, {low[0], high[1], 0, 1}};
  const std::uint32_t quadIndices[6] = {0, 1, 2, 2, 3, 0};
  glGenBuffers(1, &made.quad);
  glGenBuffers(1, &made.quadIndices);
  glBindBuffer(GL_ARRAY_BUFFER, made.quad);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made.quadIndices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIndices, quadIndices, GL_STATIC_DRAW);
  ++stats_.coverageRenders;
  return made;
}

void GlRenderer::DeleteUnused() {
  // The GL buffers are freed while their names are still at hand; the entries go in a second pass.
  // Anything not stamped with the current frame counts as unused, so this has to follow the last
  // use in a frame.
  for (BatchBuffers& buffers : batches_) {
    if (buffers.frame != frame_) {
      glDeleteBuffers(1, &buffers.vertices);
      glDeleteBuffers(1, &buffers.indices);
    }
  }
  std::erase_if(batches_, [this](const BatchBuffers& buffers) { return buffers.frame != frame_; });
  std::erase_if(coverages_, [this](Coverage& coverage) {
    if (coverage.frame == frame_) {
      return false;
    }
    Release(coverage);
    return true;
  });
}

float GlRenderer::AtlasVScale() const {
  // Atlas coordinates are fractions of the full square, but the texture may hold fewer rows: with
  // an atlas of 2048 and a texture 512 high the scale is 4, so v 0.1 samples at 0.4, row 204.8 in
  // both. Before there is a texture, 1 avoids dividing by zero.
  return textureHeight_ > 0 ? static_cast<float>(atlasSize_) / static_cast<float>(textureHeight_) : 1;
}

// Draws the list into `viewport` of the framebuffer bound on entry. The viewport counts its rows
// from the top of the drawable. When it is empty the drawable is only cleared to black.
void GlRenderer::Submit(TextureAtlas& atlas, const DrawList& list, const PixelRect& viewport,
                        int drawableWidth, int drawableHeight) {
  stats_ = {};
  stats_.textureHeight = textureHeight_;
  // Moved on before anything is stamped, so that entries last used in the previous frame can be
  // told from those of this one.
  ++frame_;
  Upload(atlas);

  glBindVertexArray(vertexArray_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Room for the batches' copies and coverages as soon as the list has room for more batches (the
  // frame a cache is first made): one used for the first time allocates nothing.
  if (batches_.capacity() < list.batches.capacity()) {
    batches_.reserve(list.batches.capacity());
  }
  if (coverages_.capacity() < kCoveragesPerBatch * list.batches.capacity()) {
    coverages_.reserve(kCoveragesPerBatch * list.batches.capacity());
  }
  const bool hasViewport = viewport.width > 0 && viewport.height > 0;
  if (hasViewport && !list.batches.empty()) {
    // The batches the list draws are on the GPU and their coverage textures drawn, before the
    // target's own drawing starts.
    GLint target = 0;
    // Drawing coverages binds another framebuffer, so the caller's target is noted here and bound
    // again after the loop.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    for (const DrawCommand& command : list.commands) {
      if (command.kind == DrawCommand::Kind::Triangles && command.batch != 0 && command.indexCount > 0) {
        BatchFor(list.batches[command.batch - 1]);
        if (command.indexCount >= kMinCoverageIndices) {
          CoverageFor(list, command, viewport.width, viewport.height);
        }
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }

  // Bars outside the letterbox (when there are any), then the screen itself.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  glClearStencil(0);
  const bool hasBars = viewport != PixelRect{0, 0, drawableWidth, drawableHeight};
  if (hasBars || !hasViewport) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!hasViewport) {
    return;
  }
  // With a drawable 1080 high and a viewport 900 high starting 60 rows down, GL's lower edge is
  // 1080 - 60 - 900 = 120.
  const GLint glY = drawableHeight - viewport.y - viewport.height;  // GL counts rows from the bottom
  glViewport(viewport.x, glY, viewport.width, viewport.height);
  glScissor(viewport.x, glY, viewport.width, viewport.height);
  if (hasBars) {
    // Keeps the clears below, and the stencil clears among the commands, off the bars.
    glEnable(GL_SCISSOR_TEST);
  }
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (list.commands.empty()) {
    return;
  }

  glBindTexture(GL_TEXTURE_2D, texture_);
  for (const Program& program : {sprites_, masks_}) {
    // A uniform is written to the program in use, so each program is selected in turn to receive
    // the view.
    glUseProgram(program.id);
    glUniform4f(program.viewLocation, list.viewCentre.x, list.viewCentre.y, 1.0f / list.viewHalfSize.x,
                1.0f / list.viewHalfSize.y);
    glUniform1f(program.vScaleLocation, AtlasVScale());
  }

  const std::size_t vertexOffset =
      vertexRing_.Write(GL_ARRAY_BUFFER, list.vertices.data(), list.vertices.size() * sizeof(DrawVertex));
  const std::size_t indexOffset = indexRing_.Write(GL_ELEMENT_ARRAY_BUFFER, list.indices.data(),
                                                   list.indices.size() * sizeof(std::uint32_t));
  // The list's indices count from its first vertex: the attributes start there (OpenGL ES 3.0 has
  // no base vertex).
  PointAttributes(vertexOffset);
  stats_.vertices = list.vertices.size();
  // What the attributes and the element buffer point at: the rings, a batch's buffers or a
  // coverage's quad (which also has its texture bound in place of the atlas).
  const void* bound = &vertexRing_;
  bool isAtlasBound = true;

  StencilMode mode = StencilMode::Off;
  std::uint8_t value = 0;
  // Applied once up front so that GL agrees with the two tracked values; after that the loop
  // changes state only where a command differs from them.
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
    const Coverage* coverage = nullptr;
    // Offsets into the element buffer are in bytes while the list counts indices, at four bytes
    // each.
    std::uintptr_t firstByte = static_cast<std::uintptr_t>(command.firstIndex) * sizeof(std::uint32_t);
    std::uint32_t indexCount = command.indexCount;
    if (command.batch == 0) {
      if (bound != &vertexRing_) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexRing_.buffer);
        PointAttributes(vertexOffset);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
        bound = &vertexRing_;
      }
      // The list's indices start wherever the ring placed them this frame, so that offset is added
      // to the command's own.
      firstByte += indexOffset;
    } else if (command.indexCount >= kMinCoverageIndices) {
      coverage = &CoverageFor(list, command, viewport.width, viewport.height);
      // The run lies outside the viewport, so there is nothing to bind or draw.
      if (coverage->texture == 0) {
        continue;
      }
      // The texture and the quad belong together, so one comparison covers both when commands in a
      // row share a coverage.
      if (bound != coverage) {
        glBindBuffer(GL_ARRAY_BUFFER, coverage->quad);
        PointAttributes(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, coverage->quadIndices);
        glBindTexture(GL_TEXTURE_2D, coverage->texture);
        if (isAtlasBound) {
          // A coverage texture is used at its full height, so the atlas's scale must not stretch
          // its coordinates.
          glUniform1f(sprites_.vScaleLocation, 1);  // never a mask's: coverage is of drawn colour
        }
        bound = coverage;
        isAtlasBound = false;
      }
      // The whole run is now the six indices of one quad, whatever the command's own range was.
      firstByte = 0;
      indexCount = 6;
      ++stats_.coverageDraws;
    } else {
      // The pass before the target's drawing has uploaded this batch, so here the call just looks
      // it up and leaves the buffer bindings that `bound` tracks alone.
      const BatchBuffers& buffers = BatchFor(list.batches[command.batch - 1]);
      if (bound != &buffers) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
        PointAttributes(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
        bound = &buffers;
      }
    }
    if (coverage == nullptr && !isAtlasBound) {
      glBindTexture(GL_TEXTURE_2D, texture_);
      // The scale was changed in the sprite program, while this command may write masks with the
      // other one, so the sprite program is selected explicitly before its scale is restored.
      glUseProgram(sprites_.id);
      glUniform1f(sprites_.vScaleLocation, AtlasVScale());
      SetStencilMode(mode, value);  // back to the mode's own program
      isAtlasBound = true;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstByte));
    ++stats_.drawCalls;
  }
  // Leaves the stencil test off and colour writes on, so a list that ends with a mask does not
  // silence what is drawn next.
  SetStencilMode(StencilMode::Off, 0);
  if (!isAtlasBound) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUseProgram(sprites_.id);
    glUniform1f(sprites_.vScaleLocation, AtlasVScale());
  }
  // By now each batch and coverage the list drew carries this frame's stamp, so only leftovers go.
  DeleteUnused();
}

}  // namespace ink
