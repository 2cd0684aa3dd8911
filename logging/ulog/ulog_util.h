#pragma once
// Scales the in-game console from its reference screen of 854 x 480 units, and
// builds the mail link that sends a saved log.

#include <string>
#include <vector>

#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/vector2.h"

namespace ULog {

class ULogUtil {
 public:
  static engine::Vector2 resolutionScreenSize() { return {854.0f, 480.0f}; }
  // The scale from reference units to the screen, per axis.
  static engine::Vector2 screenFitScaleFactor();
  static void BeginGUIPixelPerfect();
  static void EndGUIPixelPerfect();
  static int PushedMatrixCount();
  // Opens "mailto:{address}?subject={product}&body={attachment}&attachment='{attachment}'" (escaped).
  static void SendLogCacheByEmail(const std::string& mailAddress, const std::string& attachment);
  // Escapes a URI the way the mail link needs: keeps unreserved and reserved characters.
  static std::string EscapeUriString(const std::string& text);
};

}  // namespace ULog
