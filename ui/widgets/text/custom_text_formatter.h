#pragma once
// CustomTextFormatter rewrites a tagged text into plain engine text: per tag
// name an ordered list of formatters, each returning the text that stands in
// the tag's place. Tags without a formatter are dropped from the tree (their
// raw characters stay; the tags nested inside them are examined in turn); each
// kept tag's raw span becomes its formatters' output followed by its
// formatted content. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/base/delegate.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/base/value.h"
#include "ui/widgets/text/tag_generator.h"

namespace engine {
class TypeInfo;
}

namespace LanternbrookUI {

class CustomTextFormatter : public engine::HostObject {
 public:
  using TagInfo = TagGenerator::TagInfo;
  using TagFormatter = engine::Delegate<std::string(std::shared_ptr<TagInfo>)>;

  // Appends a formatter for tagName (the same one twice runs twice).
  void AddTagFormatter(const std::string& tagName, TagFormatter formatter);

  // Parses text, drops the tags without formatters, appends the remaining
  // top-level tags to outTags (when given) and returns the rewritten text; the
  // text itself when no tag remains. Parse errors are logged by the parser;
  // a formatter's exception passes to the caller.
  std::string Format(std::string_view text, TagGenerator::TagList* outTags = nullptr);

  // "<quad size={height} width={width/height}/>" ("" without a positive height).
  static std::string QuadGenerater(const TagInfo& tag);

  bool HasFormatter(const std::string& tagName) const { return _formatters.Contains(tagName); }

  const engine::TypeInfo* GetTypeInfo() const override;
  static const engine::TypeInfo& RegisterType();

 private:
  void FilteUnusedTags(TagGenerator::TagList& tags) const;
  std::string FormatByTags(std::string_view raw, TagGenerator::TagList& tags) const;

  engine::OrderedMap<std::string, std::vector<TagFormatter>> _formatters;
};

}  // namespace LanternbrookUI
