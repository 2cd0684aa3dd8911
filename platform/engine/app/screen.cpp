/*
 * Holds the screen's width, height and dpi in three separate atomics, which the getters load and
 * the setters overwrite. Each value is stored on its own, and the registered reset puts back 1280
 * x 720 at 160.
 */
#include "platform/engine/app/screen.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/engine.h"

namespace engine {

namespace {
std::atomic<int> g_width{Screen::kDefaultWidth};
std::atomic<int> g_height{Screen::kDefaultHeight};
std::atomic<float> g_dpi{160.0f};
const int g_reset = RegisterReset([] {
  g_width = Screen::kDefaultWidth;
  g_height = Screen::kDefaultHeight;
  g_dpi = 160.0f;
});
}  // namespace

int Screen::width() { return g_width.load(); }
int Screen::height() { return g_height.load(); }
float Screen::dpi() { return g_dpi.load(); }
void Screen::SetResolution(int width, int height) {
  (void)g_reset;
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}
void Screen::SetDpi(float dpi) { g_dpi = dpi; }

}  // namespace engine
