#pragma once
// InputField: a selectable that edits a single- or multi-line text.
//
// Selecting it (a press on it, or moving the selection to it) focuses it;
// while focused, each frame's update-selected reads the engine's typed text
// (Input::inputString): characters are appended when the content type's
// validation and characterLimit (UTF-16 units, 0 for none; a character is
// never split) let them in, "\b" removes the last character, a return ends
// the edit on single-line and multi-line-submit fields and adds a line on
// multi-line-newline ones, and Escape ends the edit restoring the text it
// had when focused. Ending the edit (also by deselecting or disabling it)
// invokes onEndEdit with the text. Each change of the text invokes
// onValueChanged, typed or set; SetTextWithoutNotify does not.
// The text component shows the text (asterisks for passwords); the
// placeholder is enabled while the text is empty. The caret is always at
// the end of the text.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/ui/controls.h"

namespace engine {

class Text;

class InputField : public Selectable, public IUpdateSelectedHandler, public ISubmitHandler {
 public:
  enum class ContentType : int32_t {
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
  };
  enum class LineType : int32_t { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
  enum class CharacterValidation : int32_t {
    None = 0,
    Integer = 1,
    Decimal = 2,
    Alphanumeric = 3,
    Name = 4,
    EmailAddress = 5,
  };
  enum class InputType : int32_t { Standard = 0, AutoCorrect = 1, Password = 2 };

  const std::string& text() const { return text_; }
  // Line breaks are dropped on single-line fields, characters the validation
  // refuses are dropped, and the result is cut at characterLimit.
  void set_text(std::string_view v) { SetText(v, true); }
  void SetTextWithoutNotify(std::string_view v) { SetText(v, false); }
  int characterLimit() const { return character_limit_; }
  // Negative reads as 0; a shorter limit cuts the text.
  void set_characterLimit(int v);
  ContentType contentType() const { return content_type_; }
  // Sets the line type, input type and validation that go with it (Custom keeps them).
  void set_contentType(ContentType t);
  LineType lineType() const { return line_type_; }
  void set_lineType(LineType t);
  bool multiLine() const { return line_type_ != LineType::SingleLine; }
  CharacterValidation characterValidation() const { return validation_; }
  void set_characterValidation(CharacterValidation v);
  InputType inputType() const { return input_type_; }
  void set_inputType(InputType t);
  bool readOnly() const { return read_only_; }
  void set_readOnly(bool v) { read_only_ = v; }
  Text* textComponent() const { return text_component_.Get(); }
  void set_textComponent(Text* t);
  Graphic* placeholder() const { return placeholder_.Get(); }
  void set_placeholder(Graphic* g);
  UIEvent<std::string>& onValueChanged() { return on_value_changed_; }
  UIEvent<std::string>& onEndEdit() { return on_end_edit_; }

  bool isFocused() const { return focused_; }
  // Focuses it (keeping the text to restore on cancel); nothing when focused.
  void ActivateInputField();
  // Ends the edit: onEndEdit with the text; nothing when not focused.
  void DeactivateInputField();
  // The typed character as it would be entered at the end of `text`, or 0 when refused.
  char32_t Validate(std::string_view text, char32_t ch) const;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnUpdateSelected(BaseEventData& eventData) override;
  // Focuses it when it is not.
  void OnSubmit(BaseEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;

  static const TypeInfo& RegisterType();

 private:
  void SetText(std::string_view v, bool notify);
  // Appends one character when allowed; true when the text changed.
  bool Append(char32_t ch);
  bool Backspace();
  void UpdateLabel();
  std::string text_;
  int character_limit_ = 0;
  ContentType content_type_ = ContentType::Standard;
  LineType line_type_ = LineType::SingleLine;
  CharacterValidation validation_ = CharacterValidation::None;
  InputType input_type_ = InputType::Standard;
  bool read_only_ = false;
  Ref<Text> text_component_;
  Ref<Graphic> placeholder_;
  UIEvent<std::string> on_value_changed_;
  UIEvent<std::string> on_end_edit_;
  bool focused_ = false;
  bool canceled_ = false;
  std::string original_;
};

}  // namespace engine
