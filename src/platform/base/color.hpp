#pragma once

namespace ink {

// A colour as four floats from 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  friend bool operator==(Color, Color) = default;
  // The game's equality: the sum of the squared component differences is below 1e-10.
  static bool Approx(Color p, Color q) {
    const float dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b, da = p.a - q.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
  }
  // An 8-bit colour (0..255 per channel) as floats.
  static Color FromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static Color Lerp(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
};

}  // namespace ink
