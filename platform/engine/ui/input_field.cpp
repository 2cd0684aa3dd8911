/*
 * Holds the edited text as UTF-8 and filters each character on its way in, by line type,
 * validation and length limit. Typed characters come through OnUpdateSelected one at a time into
 * Append or Backspace, while assigned text goes through SetText, which rebuilds the string from
 * empty. Both paths refresh the label first and then invoke on_value_changed_, so a listener finds
 * the label up to date. An edit is framed by ActivateInputField, which keeps the text to restore,
 * and DeactivateInputField, which restores it after a cancel and reports the end. RegisterType
 * describes the class to the reflection system.
 */
#include "platform/engine/ui/input_field.h"

#include <algorithm>

#include "platform/engine/input/input.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/text.h"

namespace engine {

namespace {

// Reads one code point of UTF-8 at `i` (advancing it); broken sequences read as U+FFFD, one byte each.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  // Plain char may be signed; without the cast, bytes from 0x80 up would turn negative and the
  // shifts below would misjudge them.
  const auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xE2 >> 4 is 0xE, so 3 bytes. A continuation
  // byte such as 0x82 matches no pattern and gives 0. The caller must make sure that `i` is inside
  // `s`.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Strips the length bits from the lead byte: for 3 bytes the mask is 0xFF >> 4 = 0x0F, so 0xE2
  // leaves 2.
  char32_t c = len == 1 ? b : b & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    // Steps past the lead byte alone, so the byte that broke the sequence is read afresh and a
    // valid character there is not lost.
    if ((n & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds 6 bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (n & 0x3F);
  }
  i += static_cast<size_t>(len);
  return c;
}

// The inverse of NextCodePoint: U+00E9 becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. A U+FFFD
// read from a broken byte is written as a regular three-byte character.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Code points from 0x10000 up take a surrogate pair in UTF-16, hence two units.
int Utf16Units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

// Walks the whole string on each call. U+1F600 takes four bytes in UTF-8 but counts as 2 here.
int Utf16Length(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) n += Utf16Units(NextCodePoint(s, i));
  return n;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char32_t Upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Gives 0 for an empty string, which Validate reads as "nothing entered yet". It scans from the
// front because NextCodePoint can only go forward.
char32_t LastOf(std::string_view s) {
  char32_t last = 0;
  for (size_t i = 0; i < s.size();) last = NextCodePoint(s, i);
  return last;
}

}  // namespace

// ---- text ----

char32_t InputField::Validate(std::string_view text, char32_t ch) const {
  // `text` is what has been accepted so far, so the same character may pass at one point and be
  // refused at another. The result can differ from `ch`, so callers must store the result.
  switch (validation_) {
    case CharacterValidation::None:
      return ch;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
      if (IsDigit(ch)) return ch;
      // A minus can only come first: "-5" passes, while in "5-" the minus is refused.
      if (ch == '-' && text.empty()) return ch;
      // One point at most, at any position: ".5" and "-.5" pass, and the second point of "1.5." is
      // refused.
      if (ch == '.' && validation_ == CharacterValidation::Decimal && text.find('.') == std::string_view::npos) return ch;
      return 0;
    case CharacterValidation::Alphanumeric:
      return IsDigit(ch) || IsAsciiLetter(ch) ? ch : 0;
    case CharacterValidation::Name: {
      // Words start upper case, go on lower case; one space between words, one apostrophe in all.
      const char32_t last = LastOf(text);
      // Typing "mARY ann" gives "Mary Ann". The letter after an apostrophe counts as inside the
      // word, so "O'BRIEN" gives "O'brien". Letters outside ASCII fall through to the refusal at
      // the end.
      if (IsAsciiLetter(ch)) return (last == 0 || last == ' ') ? Upper(ch) : Lower(ch);
      if (ch == ' ') return last != 0 && last != ' ' && last != '\'' ? ch : 0;
      if (ch == '\'') return IsAsciiLetter(last) && text.find('\'') == std::string_view::npos ? ch : 0;
      return 0;
    }
    case CharacterValidation::EmailAddress: {
      if (IsDigit(ch) || IsAsciiLetter(ch)) return ch;
      if (ch == '@') return text.find('@') == std::string_view::npos ? ch : 0;
      // A dot can neither come first nor follow another dot, so "a..b" ends up as "a.b".
      if (ch == '.') {
        const char32_t last = LastOf(text);
        return last != 0 && last != '.' ? ch : 0;
      }
      constexpr std::u32string_view kSymbols = U"!#$%&'*+-/=?^_`{|}~";
      return kSymbols.find(ch) != std::u32string_view::npos ? ch : 0;
    }
  }
  // Each case above returns, so this is reached only if validation_ holds a number that is none of
  // the enumerators; the character is then refused.
  return 0;
}

bool InputField::Append(char32_t ch) {
  // Must come before the checks below, so that both kinds of return are judged, and stored, as
  // '\n'.
  if (ch == '\r') ch = '\n';
  if (ch == '\n' && line_type_ != LineType::MultiLineNewline) return false;
  if (ch != '\n' && ch < 0x20) return false;  // other control characters
  // Line breaks skip validation, so a multi-line field can take them whatever its character rules
  // are.
  if (ch != '\n') ch = Validate(text_, ch);
  if (ch == 0) return false;
  // Measured on the validated character and in UTF-16 units: with a limit of 5 and 4 units in
  // place, a two-unit character is refused whole (4 + 2 > 5).
  if (character_limit_ > 0 && Utf16Length(text_) + Utf16Units(ch) > character_limit_) return false;
  AppendUtf8(text_, ch);
  return true;
}

bool InputField::Backspace() {
  if (text_.empty()) return false;
  // UTF-8 characters vary in length, so the start of the last one is found by decoding from the
  // front. For "a" followed by the three bytes of U+20AC, `start` ends at 1 and all three bytes
  // go.
  size_t start = 0;
  for (size_t i = 0; i < text_.size();) {
    start = i;
    NextCodePoint(text_, i);
  }
  text_.erase(start);
  return true;
}

// `v` must not view text_ itself, because text_ is cleared before `v` is read; set_characterLimit
// passes a copy.
void InputField::SetText(std::string_view v, bool notify) {
  // Compared with the result at the end, so one call invokes the event at most once, and not when
  // filtering leads back to the same text.
  const std::string old = text_;
  text_.clear();
  const CharacterValidation validation = validation_;
  for (size_t i = 0; i < v.size();) {
    char32_t ch = NextCodePoint(v, i);
    if ((ch == '\n' || ch == '\r' || ch == '\t') && line_type_ == LineType::SingleLine) continue;
    if (validation != CharacterValidation::None) {
      // Judged against the part accepted so far, as if typed one by one: "1-2" under Integer
      // validation becomes "12".
      ch = Validate(text_, ch);
      if (ch == 0) continue;
    }
    // Stops instead of skipping, so no shorter character from further on slips in: with a limit of
    // 2, "a", U+1F600, "b" gives "a", not "ab".
    if (character_limit_ > 0 && Utf16Length(text_) + Utf16Units(ch) > character_limit_) break;
    AppendUtf8(text_, ch);
  }
  UpdateLabel();
  if (notify && text_ != old) on_value_changed_.Invoke(text_);
}

void InputField::set_characterLimit(int v) {
  v = std::max(v, 0);
  // Compared after clamping, so a negative value on a field without a limit changes nothing and
  // invokes nothing.
  if (v == character_limit_) return;
  character_limit_ = v;
  SetText(std::string(text_), true);
}

void InputField::set_contentType(ContentType t) {
  content_type_ = t;
  switch (t) {
    // These two leave line_type_ alone, so they suit any line type; set_lineType relies on this
    // when it keeps them.
    case ContentType::Standard:
    case ContentType::Autocorrected:
      input_type_ = t == ContentType::Standard ? InputType::Standard : InputType::AutoCorrect;
      validation_ = CharacterValidation::None;
      break;
    case ContentType::IntegerNumber:
      line_type_ = LineType::SingleLine;
      input_type_ = InputType::Standard;
      validation_ = CharacterValidation::Integer;
      break;
    case ContentType::DecimalNumber:
      line_type_ = LineType::SingleLine;
      input_type_ = InputType::Standard;
      validation_ = CharacterValidation::Decimal;
      break;
    case ContentType::Alphanumeric:
      line_type_ = LineType::SingleLine;
      input_type_ = InputType::Standard;
      validation_ = CharacterValidation::Alphanumeric;
      break;
    case ContentType::Name:
      line_type_ = LineType::SingleLine;
      input_type_ = InputType::Standard;
      validation_ = CharacterValidation::Name;
      break;
    case ContentType::EmailAddress:
      line_type_ = LineType::SingleLine;
      input_type_ = InputType::Standard;
      validation_ = CharacterValidation::EmailAddress;
      break;
    case ContentType::Password:
      line_type_ = LineType::SingleLine;
      input_type_ = InputType::Password;
      validation_ = CharacterValidation::None;
      break;
    case ContentType::Pin:
      line_type_ = LineType::SingleLine;
      input_type_ = InputType::Password;
      validation_ = CharacterValidation::Integer;
      break;
    case ContentType::Custom:
      break;
  }
  // The input type may have switched masking on or off. The text itself is not filtered again
  // here; the new validation applies to later input.
  UpdateLabel();
}

// Changing one of these by hand makes the content type Custom, unless it is what the type sets anyway.
void InputField::set_lineType(LineType t) {
  if (line_type_ == t) return;
  line_type_ = t;
  if (content_type_ != ContentType::Standard && content_type_ != ContentType::Autocorrected)
    content_type_ = ContentType::Custom;
}

// Affects later characters; text_ stays as it is, so the label needs no refresh.
void InputField::set_characterValidation(CharacterValidation v) {
  if (validation_ == v) return;
  validation_ = v;
  content_type_ = ContentType::Custom;
}

void InputField::set_inputType(InputType t) {
  if (input_type_ == t) return;
  input_type_ = t;
  content_type_ = ContentType::Custom;
  // Masking depends on the input type, so the label has to be rebuilt at once.
  UpdateLabel();
}

void InputField::set_textComponent(Text* t) {
  // The former component is not touched and keeps the last string it was given.
  text_component_ = Ref<Text>(t);
  UpdateLabel();
}

void InputField::set_placeholder(Graphic* g) {
  placeholder_ = Ref<Graphic>(g);
  UpdateLabel();
}

void InputField::UpdateLabel() {
  // Done before the label check, so the placeholder follows the text even on a field without a
  // text component.
  if (Graphic* p = placeholder()) p->SetEnabled(text_.empty());
  Text* label = textComponent();
  if (!label) return;
  if (input_type_ != InputType::Password) {
    label->set_text(text_);
    return;
  }
  std::string masked;
  for (size_t i = 0; i < text_.size();) {
    // Decoded just to step over whole characters: a two-byte letter shows as one asterisk, not
    // two.
    NextCodePoint(text_, i);
    masked += '*';
  }
  label->set_text(std::move(masked));
}

// ---- focus ----

void InputField::ActivateInputField() {
  // Leaving early when already focused also protects original_: a second call during an edit must
  // not replace the text that Escape restores.
  if (focused_ || !IsActive() || !IsInteractable()) return;
  focused_ = true;
  canceled_ = false;
  original_ = text_;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before any event goes out, so a listener that deselects or deactivates the field finds
  // nothing to end, and the end is not reported twice.
  focused_ = false;
  // Goes through SetText, so a cancel that changes the text invokes on_value_changed_ before
  // on_end_edit_.
  if (canceled_) SetText(std::string(original_), true);
  canceled_ = false;
  on_end_edit_.Invoke(text_);
}

void InputField::OnPointerDown(PointerEventData& d) {
  if (d.button == PointerEventData::InputButton::Left && IsActive() && IsInteractable()) {
    // A new selection already focuses the field through OnSelect. If the field is selected
    // already, SetSelectedGameObject returns without an event, so the direct call below is needed.
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(GetSceneObject());
    ActivateInputField();  // a press on the selection that ended its edit edits again
  }
  Selectable::OnPointerDown(d);
}

void InputField::OnSelect(BaseEventData& d) {
  Selectable::OnSelect(d);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& d) {
  // The edit ends before the base class handles the deselection, so the end-edit listeners run
  // first.
  DeactivateInputField();
  Selectable::OnDeselect(d);
}

void InputField::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& d) {
  // Without focus the event stays unused, so a field that is merely selected still lets navigation
  // and submit through.
  if (!focused_) return;
  // While editing, keys belong to the field: no navigation or submit this frame.
  d.Use();
  // Checked before the typed text, so characters that arrive in the same frame as Escape are
  // dropped.
  if (Input::GetKeyDown(KeyCode::Escape)) {
    // Must be set before the call below, which reads it to decide whether to restore.
    canceled_ = true;
    DeactivateInputField();
    return;
  }
  const std::string typed = Input::inputString();
  for (size_t i = 0; i < typed.size();) {
    const char32_t ch = NextCodePoint(typed, i);
    // Tested before read_only_, so a return ends the edit on read-only fields too. The event was
    // already marked used, so the same key press does not reach OnSubmit and reopen the edit.
    // Characters after the return are dropped.
    if ((ch == '\n' || ch == '\r') && line_type_ != LineType::MultiLineNewline) {
      DeactivateInputField();
      return;
    }
    if (read_only_) continue;
    // Backspace has to be picked out here, since Append refuses control characters. A refused
    // character gives false and so causes no event.
    const bool edited = ch == '\b' ? Backspace() : Append(ch);
    if (edited) {
      // Each change is reported, as the user made it.
      UpdateLabel();
      on_value_changed_.Invoke(text_);
      // Characters left over from this frame must not change a text that on_end_edit_ has already
      // reported.
      if (!focused_) return;  // a listener ended the edit
    }
  }
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  // Serialized values are bound straight to the members, not to the setters, so the label and
  // placeholder are brought in line here.
  UpdateLabel();
}

void InputField::OnDisable() {
  // Ends a running edit as a normal one: the current text is kept and reported, not rolled back.
  DeactivateInputField();
  Selectable::OnDisable();
}

// ---- registration ----

const TypeInfo& InputField::RegisterType() {
  detail::EnsureEngineTypes();
  // A function-local static, so the registration runs once, on the first call, and later calls
  // return the same TypeInfo.
  static const TypeInfo& t = []() -> const TypeInfo& {
    // The base class and the types used by the members are registered before the InputField entry
    // that refers to them.
    Selectable::RegisterType();
    Text::RegisterType();
    UIEvent<std::string>::RegisterType();
    // The first name joins the outer and nested type with '+', as .NET reflection does; ScriptName
    // has the dotted form of C# source.
    TypeBuilder<ContentType>("TarnEngine.UI.InputField+ContentType")
        .ScriptName("TarnEngine.UI.InputField.ContentType")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Standard", ContentType::Standard)
        .Enum("Autocorrected", ContentType::Autocorrected)
        .Enum("IntegerNumber", ContentType::IntegerNumber)
        .Enum("DecimalNumber", ContentType::DecimalNumber)
        .Enum("Alphanumeric", ContentType::Alphanumeric)
        .Enum("Name", ContentType::Name)
        .Enum("EmailAddress", ContentType::EmailAddress)
        .Enum("Password", ContentType::Password)
        .Enum("Pin", ContentType::Pin)
        .Enum("Custom", ContentType::Custom)
        .Done();
    TypeBuilder<LineType>("TarnEngine.UI.InputField+LineType")
        .ScriptName("TarnEngine.UI.InputField.LineType")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("SingleLine", LineType::SingleLine)
        .Enum("MultiLineSubmit", LineType::MultiLineSubmit)
        .Enum("MultiLineNewline", LineType::MultiLineNewline)
        .Done();
    TypeBuilder<CharacterValidation>("TarnEngine.UI.InputField+CharacterValidation")
        .ScriptName("TarnEngine.UI.InputField.CharacterValidation")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("None", CharacterValidation::None)
        .Enum("Integer", CharacterValidation::Integer)
        .Enum("Decimal", CharacterValidation::Decimal)
        .Enum("Alphanumeric", CharacterValidation::Alphanumeric)
        .Enum("Name", CharacterValidation::Name)
        .Enum("EmailAddress", CharacterValidation::EmailAddress)
        .Done();
    TypeBuilder<InputType>("TarnEngine.UI.InputField+InputType")
        .ScriptName("TarnEngine.UI.InputField.InputType")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Enum("Standard", InputType::Standard)
        .Enum("AutoCorrect", InputType::AutoCorrect)
        .Enum("Password", InputType::Password)
        .Done();
    // Property entries go through the setters, with their filtering, label updates and events.
    // Serialized entries name the data members, so writing through them does none of that.
    // focused_, canceled_ and original_ are left out, as they matter just during an edit.
    return TypeBuilder<InputField>("TarnEngine.UI.InputField")
        .Assembly(TypeRegistry::kEngineAssembly)
        .Base<Selectable>()
        .Property("text", [](const InputField& f) { return f.text(); },
                  [](InputField& f, const std::string& v) { f.set_text(v); })
        .Property("characterLimit", &InputField::characterLimit, &InputField::set_characterLimit)
        .Property("contentType", &InputField::contentType, &InputField::set_contentType)
        .Property("lineType", &InputField::lineType, &InputField::set_lineType)
        .Property("characterValidation", &InputField::characterValidation, &InputField::set_characterValidation)
        .Property("inputType", &InputField::inputType, &InputField::set_inputType)
        .Property("readOnly", &InputField::readOnly, &InputField::set_readOnly)
        .Property("textComponent", &InputField::textComponent, &InputField::set_textComponent)
        .Property("placeholder", &InputField::placeholder, &InputField::set_placeholder)
        .ReadOnly("multiLine", &InputField::multiLine)
        .ReadOnly("isFocused", &InputField::isFocused)
        .Method("SetTextWithoutNotify", [](InputField& f, const std::string& v) { f.SetTextWithoutNotify(v); },
                {"input"})
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField)
        .Method("OnUpdateSelected", &InputField::OnUpdateSelected, {"eventData"})
        .Method("OnSubmit", &InputField::OnSubmit, {"eventData"})
        .Serialized("textComponent", &InputField::text_component_)
        .Serialized("placeholder", &InputField::placeholder_)
        .Serialized("contentType", &InputField::content_type_)
        .Serialized("inputType", &InputField::input_type_)
        .Serialized("lineType", &InputField::line_type_)
        .Serialized("characterValidation", &InputField::validation_)
        .Serialized("characterLimit", &InputField::character_limit_)
        .Serialized("readOnly", &InputField::read_only_)
        .Serialized("text", &InputField::text_)
        .Serialized("onValueChanged", &InputField::on_value_changed_)
        .Serialized("onEndEdit", &InputField::on_end_edit_)
        .Done();
  }();
  return t;
}

}  // namespace engine
