#include "base/message_item.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morb {
namespace {

TEST(MessageItems, JoinedWithoutTrailingBlanksAndOneBlankBetween) {
  struct Case {
    const char* legend;
    std::vector<MessageItem> items;
    std::string joined;
  } cases[] = {
      {"no items", {}, ""},
      {"one item", {{"JJXX"}}, "JJXX"},
      {"trailing blanks dropped", {{"JJXX  "}, {"12345"}, {"KAOU   "}}, "JJXX 12345 KAOU"},
      {"an item of blanks keeps its joining blank", {{"JJXX"}, {"   "}}, "JJXX "},
      {"leading blanks stay", {{"  A"}, {"B"}}, "  A B"},
      {"only blanks are dropped, not other bytes", {{"A\t"}, {"B\r "}}, "A\t B\r"},
      {"the line ends of the echo are not in the text", {{"ABCD", true}, {"EFGH", true}}, "ABCD EFGH"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined_items(c.items), c.joined) << c.legend;
}

}  // namespace
}  // namespace morb
