/*
 * Draws into renderbuffers instead of a window and copies the result to memory. A frame runs from
 * Bind through the drawing to EndFrame, which uses a fence to limit queued work; ReadPixels can
 * then fetch the image. Bind sets only the framebuffer, so the viewport is the caller's to set.
 */
#include "platform/render/offscreen_target.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "platform/render/gl_context.hpp"

namespace ink {

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    // The destructor does not run when a constructor throws, so the objects are released here.
    glDeleteRenderbuffers(1, &depthStencil_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
    throw GlError("an offscreen framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
                  " pixels is incomplete (status " + std::to_string(status) + ")");
  }
}

OffscreenTarget::~OffscreenTarget() {
  // GL ignores a null sync, so a target that never ended a frame needs no check.
  glDeleteSync(static_cast<GLsync>(lastFrame_));
  glDeleteRenderbuffers(1, &depthStencil_);
  glDeleteRenderbuffers(1, &colour_);
  glDeleteFramebuffers(1, &framebuffer_);
}

void OffscreenTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void OffscreenTarget::EndFrame() {
  const GLsync frame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (lastFrame_ != nullptr) {
    const auto last = static_cast<GLsync>(lastFrame_);
    // Waits for the previous frame's fence, not the one just made, so the CPU can prepare one
    // frame while the GPU finishes another.
    glClientWaitSync(last, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(last);
  }
  lastFrame_ = frame;
}

void OffscreenTarget::ReadPixels(std::vector<std::uint8_t>& rgba) const {
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  rgba.resize(row * static_cast<std::size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // Rows are a multiple of 4 bytes, so this alignment adds no padding and matches the buffer's
  // size.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's first row is the bottom one.
  for (int y = 0; y < height_ / 2; ++y) {
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * row));
  }
}

}  // namespace ink
