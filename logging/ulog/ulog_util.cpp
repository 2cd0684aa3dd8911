/*
 * Fits GUI drawing to the screen and opens an escaped mail link. BeginGUIPixelPerfect saves the
 * current GUI matrix on one static stack before replacing it, and EndGUIPixelPerfect puts the
 * latest one back, so the calls must pair up but may nest. The stack has no lock, so the pairs
 * belong on one thread.
 */
#include "logging/ulog/ulog_util.h"

#include <cstdio>
#include <cstring>

#include "platform/engine/app/application.h"
#include "platform/engine/app/screen.h"
#include "platform/engine/base/format.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui/gui.h"

namespace ULog {

namespace {
std::vector<engine::Matrix4x4>& Stack() {
  static std::vector<engine::Matrix4x4> stack;
  return stack;
}
const int g_reset = engine::RegisterReset([] { Stack().clear(); });
}  // namespace

engine::Vector2 ULogUtil::screenFitScaleFactor() {
  return {static_cast<float>(engine::Screen::width()) / 854.0f, static_cast<float>(engine::Screen::height()) / 480.0f};
}

void ULogUtil::BeginGUIPixelPerfect() {
  (void)g_reset;
  engine::Vector2 scale = screenFitScaleFactor();
  Stack().push_back(engine::GUI::matrix());
  // Replaces the current matrix instead of multiplying it, so a nested pair does not scale twice.
  // A 1708 x 960 screen gives 2 on both axes.
  engine::GUI::SetMatrix(engine::Matrix4x4::Scale(engine::Vector3(scale.x, scale.y, 1.0f)));
}

void ULogUtil::EndGUIPixelPerfect() {
  if (Stack().empty()) return;
  engine::GUI::SetMatrix(Stack().back());
  Stack().pop_back();
}

int ULogUtil::PushedMatrixCount() { return static_cast<int>(Stack().size()); }

std::string ULogUtil::EscapeUriString(const std::string& text) {
  static const char* kKeep = "-_.~!*'();:@&=+$,/?#[]";
  std::string out;
  for (unsigned char c : text) {
    // strchr also finds the terminating zero, so without the test of c a zero byte would count as
    // kept.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c && std::strchr(kKeep, c))) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      // Works byte by byte: a space becomes %20, a two-byte UTF-8 character two escapes.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

void ULogUtil::SendLogCacheByEmail(const std::string& mailAddress, const std::string& attachment) {
  std::string link = engine::Format("mailto:{0}?subject={1}&body={2}&attachment='{3}'", mailAddress,
                                    engine::Application::productName(), attachment, attachment);
  engine::Application::OpenURL(EscapeUriString(link));
}

}  // namespace ULog
