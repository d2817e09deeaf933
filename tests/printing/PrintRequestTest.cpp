/*
 * Checks ParsePrintArguments with a source and options given either as two words or joined by '='.
 * Move counts are split on ';'. After "home", the remaining words form Line, and Type stays unset.
 * Each bad input yields no request and an error naming the option and its value.
 */
#include "printing/PrintRequest.h"

#include <gtest/gtest.h>

namespace kessaro {
namespace {

TEST(PrintRequest, ArgumentsOfTheDesktopsHeadlessPrint) {
  std::string error;
  auto r = ParsePrintArguments(
      {"game.sgf", "--type", "tree", "--moves=50;50,100", "--numbering", "global", "--game", "3"},
      error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->Source, "game.sgf");
  EXPECT_EQ(r->Type, dtVariationsTree);
  EXPECT_EQ(r->MovesPerDiagram, (std::vector<std::int32_t>{50, 50, 100}));
  EXPECT_EQ(r->Numbering, dnGlobal);
  EXPECT_EQ(r->Game, 3);
  r = ParsePrintArguments({"home", "dc", "W[cc]"}, error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->Line, (std::vector<std::string>{"dc", "W[cc]"}));
  EXPECT_FALSE(r->Type);

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "no SGF file or home given"},
           {{"a.sgf", "--type", "book"}, "--type must be game, tree or position: book"},
           {{"a.sgf", "--moves", "50;;100"},
            "--moves must be positive numbers separated by ';': 50;;100"},
           {{"a.sgf", "--moves", "0"}, "--moves must be positive numbers separated by ';': 0"},
           {{"a.sgf", "--numbering", "each1"}, "--numbering must be each, mod100 or global: each1"},
           {{"a.sgf", "--game", "0"}, "--game must be a number from 1: 0"},
           {{"a.sgf", "--game"}, "--game needs a value"},
           {{"a.sgf", "--colour", "red"}, "unknown option --colour"}}) {
    // The error is cleared first, so each message compared is the one this call wrote.
    error.clear();
    EXPECT_FALSE(ParsePrintArguments(c.args, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace kessaro
