#pragma once
// The letters of a net window as pure functions: the sort keys over a candidate's statistics,
// the ranking passes of a sort order, the letter scheme of the ranks and the colour index of
// a letter. The window, the tool's walk and the benchmarks all rank through these, so that
// letters are computed in one place only.
#include <cstdint>
#include <string>
#include <vector>

#include "bases/Statistic.h"
#include "records/BoardFormTypes.h"

namespace kessaro {

// One element of a sort order: the player categories it sums (bit c selects category c of a
// statistic record, 0x3F all six) and the key it ranks by.
struct TNetySortItem {
  std::uint8_t Mask = 0;
  std::uint8_t Key = 0;
  friend bool operator==(const TNetySortItem&, const TNetySortItem&) = default;
};
using TNetySortOrder = std::vector<TNetySortItem>;

// Strongest player first, then key 4 over all categories.
TNetySortOrder DefaultSortOrder();

// Sort keys: 0 net order, 1 win rate, 2 win rate without unknown results, 3 games,
// 4 log of wins plus win rate, 5 strongest player, 6 move annotation.
enum TNetySortKey : std::uint8_t {
  skNetOrder = 0,
  skWinRate = 1,
  skDecidedWinRate = 2,
  skGames = 3,
  skWinsAndRate = 4,
  skStrongest = 5,
  skAnnotation = 6,
};

// What ranking needs of one candidate move.
struct TLetterCandidate {
  bool HasStats = false;  // a net node (with or without a game); others rank by net order only
  StatRecord Stats;       // the move's own statistics
  std::uint8_t MoveAnnotation = 0;
};

// The value of a key for the candidate at `index` of the list; counters are summed over the
// categories of `mask` without overflow.
std::int64_t SortKeyValue(std::uint8_t key, std::uint8_t mask, const TLetterCandidate& candidate,
                          std::size_t index);

// Ranks 0..n-1, all distinct: every element of the order re-ranks inside the groups of equal
// rank left by the previous ones, and the net order breaks the remaining ties.
std::vector<int> RankCandidates(const std::vector<TLetterCandidate>& candidates,
                                const TNetySortOrder& order);

// "a".."z", "A".."Z", then "a1".."z1", "a2".."z2", "a3".."z3"; empty for a rank past the
// scheme (the 131st candidate on), which then shows no letter.
constexpr int kLetterRanks = 130;
std::string RankLetter(int rank);
// The rank a letter stands for; -1 for a text outside the scheme.
int LetterRank(const std::string& text);

// Colour indexes of letters: 7 plain, 13, 10 and 3 by strength or annotation, 0 and 4 the
// user's own moves without and with colouring.
constexpr int kLetterPlain = 7;
constexpr int kUserLetterPlain = 0;
constexpr int kUserLetterColoured = 4;
int LetterColourIndex(const TLetterCandidate& candidate);

// A letter on the board: the label with the mark bit, drawn over an empty point's grid.
std::uint32_t LetterValue(const std::string& text, int colourIndex);
// The stone mark of another move order that reaches the same position.
constexpr std::uint32_t kTranspositionMark = 0x40000008;
// Separates the net's letters (and marks) from the user's letters in a node's list.
constexpr TPositionModifierItem kLetterSeparator{0xFFFF, 0x40000000};
// Whether an item of a list is the separator, a transposition mark or a letter.
bool IsSeparator(const TPositionModifierItem& item);
bool IsTranspositionMark(std::uint32_t value);

}  // namespace kessaro
