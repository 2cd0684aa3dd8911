#pragma once
// The screen's size in pixels; tests and the client set it.

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  static int width();
  static int height();
  static float dpi();
  // Sizes below 1 are raised to 1.
  static void SetResolution(int width, int height);
  static void SetDpi(float dpi);
};

}  // namespace engine
