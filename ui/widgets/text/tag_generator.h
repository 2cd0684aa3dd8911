#pragma once
// TagGenerator reads the system's angle-bracket markup ("<Image=a.png/>",
// "<Link=url>text</Link>", "<ClientContent=key P0=1/>", and any tag of the same
// shape) into a tree of TagInfo records with their positions. Every index,
// offset and length counts UTF-16 code units of the parsed text.
//
// One pass from left to right over an explicit stack of open tags: sibling tags
// never deepen it and deep nesting cannot exhaust the C++ stack. A record's
// `content` is a view into one shared copy of the parsed text, so a deeply
// nested text costs memory linear in its length. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/base/value.h"
#include "ui/widgets/text/tag_parameters.h"

namespace engine {
class TypeInfo;
}

namespace LanternbrookUI {

class CustomTextFormatter;

class TagGenerator {
 public:
  class TagInfo;
  using TagList = std::vector<std::shared_ptr<TagInfo>>;

  class TagInfo : public engine::HostObject {
   public:
    // User-provided, so a new record is not zero-filled before its members are built.
    TagInfo() {}
    // Frees deep subtrees without recursing once per level.
    ~TagInfo() override;
    TagInfo(const TagInfo&) = delete;
    TagInfo& operator=(const TagInfo&) = delete;

    std::string tagName;
    std::optional<std::string> tagValue;  // URL-unescaped; none without "="
    int32_t localStartCharIndex = 0;      // "<" in the string that holds the tag
    int32_t length = 0;                   // through "/>" or the end tag; 0 until the end is found
    int32_t contentOffset = 0;            // "<" to the first character after the opening tag
    int32_t formatedPositionIndex = -1;
    bool quad = false;
    TagList subTags;
    TagParameters parameters;
    bool isEnd = false;

    // The raw characters between the opening tag and its end tag; none for a
    // self-closing tag and for a tag whose end was not found.
    std::optional<std::string_view> content() const;
    void set_content(std::optional<std::string> value);
    // The content as a piece of a shared text (how the parser fills it).
    void SetContentView(std::shared_ptr<const std::string> source, size_t begin, size_t size);

    // What the formatter put in the tag's place: its formatters' output and
    // its formatted content. A piece of the formatter's one output buffer, so
    // nested tags share their text instead of each holding a copy.
    std::string_view formatedContent() const;
    void set_formatedContent(std::string value);

    // The parent tag, or null at the top level (or once the parent is gone).
    std::shared_ptr<TagInfo> parent() const { return _parent.lock(); }
    // Absolute index of the tag's "<" in the parsed text: through the parent
    // while it lives; a tag whose parent is gone keeps the position its parent
    // gave it, so a kept child stays right after the result list is dropped.
    int32_t globalCharIndex() const;

    void AddChild(const std::shared_ptr<TagInfo>& child);
    void RemoveChild(const std::shared_ptr<TagInfo>& child);

    // The parameter's text, or null when absent.
    const std::string* GetValue(std::string_view key) const;
    const std::string* TryGet(std::string_view key) const { return GetValue(key); }
    // Stores the value's text under key (added or replaced).
    void SetValue(const std::string& key, const engine::Value& value);

    // The parameter "text" ("" when absent).
    std::string text() const;
    void set_text(std::string value);
    // The parameters "width" and "height" as single-precision numbers, 0 when
    // absent; a present value that is no number throws FormatError.
    float width() const;
    void set_width(float value);
    float height() const;
    void set_height(float value);

    const engine::TypeInfo* GetTypeInfo() const override;
    static const engine::TypeInfo& RegisterType();

   private:
    friend class TagGenerator;
    friend class CustomTextFormatter;
    std::weak_ptr<TagInfo> _parent;
    // Absolute index of the start of the string that holds the tag, used when
    // no parent lives: 0 at the top level, set when a parent is freed and when
    // the formatter lifts the tag out of a dropped one.
    int32_t holder_start_ = 0;
    // content: [content_begin_, content_begin_ + content_size_) of *source_
    std::shared_ptr<const std::string> source_;
    size_t content_begin_ = 0;
    size_t content_size_ = 0;
    // formatedContent: [formated_begin_, formated_begin_ + formated_size_) of *formated_
    std::shared_ptr<const std::string> formated_;
    size_t formated_begin_ = 0;
    size_t formated_size_ = 0;
  };

  // Parses text; returns the result list (top-level tags in text order). A
  // parse error is logged as an exception and the tags built so far are kept.
  // The list is never cleared: a second parse appends to it.
  TagList& FetchTagsV2(std::string_view text);
  // The same parse into `tags` (appended); errors are swallowed. True when
  // `tags` holds at least one tag afterwards.
  bool FetchTagsV2(std::string_view text, TagList& tags);

  TagList& Result() { return result_; }

 private:
  TagList result_;
};

}  // namespace LanternbrookUI
