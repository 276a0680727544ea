// The yardstick for start-up time and memory: a bare SDL2 + OpenGL program that only opens a hidden
// 1080 x 1920 window on SDL's offscreen driver, with the same GL 3.3 core context and stencil buffer
// the game asks for, clears it and reads the frame back. bench_startup runs it beside the game.
#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_gl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  constexpr int kWidth = 1080, kHeight = 1920;
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "bare_gl: %s\n", SDL_GetError());
    return 1;
  }
  glClearColor(0.55f, 0.56f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::_Exit(pixels[0] == 0 ? 2 : 0);  // the frame is back; no teardown, as the game's child does
}
