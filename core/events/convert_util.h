#pragma once
// Bit conversions between a float and the int32 that stores it in serialised
// callback arguments (1.0f is stored as 1065353216).

#include <bit>
#include <cstdint>

namespace VK::Events {

class ConvertUtil {
 public:
  // A float and an int32 over the same 32 bits.
  struct UIntFloat {
    uint32_t bits = 0;

    float FloatValue() const { return std::bit_cast<float>(bits); }
    int32_t IntValue() const { return std::bit_cast<int32_t>(bits); }
    void SetFloatValue(float v) { bits = std::bit_cast<uint32_t>(v); }
    void SetIntValue(int32_t v) { bits = std::bit_cast<uint32_t>(v); }
  };

  static int32_t BitConvertFloatToInt(float value) {
    UIntFloat u;
    u.SetFloatValue(value);
    return u.IntValue();
  }
  static float BitConvertIntToFloat(int32_t value) {
    UIntFloat u;
    u.SetIntValue(value);
    return u.FloatValue();
  }
};

}  // namespace VK::Events
