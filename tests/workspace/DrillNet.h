#pragma once
// A small hand-made joseki net for the drill tests (10 x 10 corner, Black first):
//   1 B dc  pro 6, strong 1           -> 5 W ce pro 4 -> 7 B fc pro 3
//                                     -> 6 W ec pro 2
//   2 B ed  pro/semi-pro 1, strong 5
//   3 B cc  played by nobody, annotated "Joseki"
//   4 B fd  pro 3, annotated "Bad Move"
#include <map>

#include "workspace/NetWindowFixture.h"

namespace kessaro::test {

inline StatRecord CategoryStat(std::map<int, std::uint32_t> games) {
  StatRecord r;
  for (const auto& [category, n] : games)
    r.Triples[static_cast<std::size_t>(category)].MoverWins = n;
  return r;
}

inline bool BuildDrillNet(TNetWindowFixture& f, const std::string& name) {
  TNetSpec shape;
  shape.Width = shape.Height = 10;
  shape.Flags = netOffered;
  constexpr std::uint8_t kJoseki = 9 * 13, kBadMove = 3 * 13;
  shape.Items = {
      Node(1, 0, 2, 5, MakeMove(3, 2)),
      Node(2, 0, 3, 0, MakeMove(4, 3)),
      Node(3, 0, 4, 0, MakeMove(2, 2), 0, kJoseki),
      Node(4, 0, 0, 0, MakeMove(5, 3), 0, kBadMove),
      Node(5, 1, 6, 7, MakeMove(2, 4, true)),
      Node(6, 1, 0, 0, MakeMove(4, 2, true)),
      Node(7, 5, 0, 0, MakeMove(5, 2)),
  };
  return f.Build(name, shape,
                 {{1, CategoryStat({{scPro, 6}, {scStrongAma, 1}})},
                  {2, CategoryStat({{scProSemiPro, 1}, {scStrongAma, 5}})},
                  {3, CategoryStat({})},
                  {4, CategoryStat({{scPro, 3}})},
                  {5, CategoryStat({{scPro, 4}})},
                  {6, CategoryStat({{scPro, 2}})},
                  {7, CategoryStat({{scPro, 3}})}});
}

}  // namespace kessaro::test
