/*
 * Ranks the candidate moves of a net node and turns the ranks into letters and colours.
 * SortKeyValue reads one key from a candidate's statistics, summed over the categories of a mask.
 * RankCandidates runs the passes of a sort order, each re-ranking only inside the groups of equal
 * rank the previous pass left, and ends with a net-order pass. RankLetter, LetterColourIndex and
 * LetterValue then give the text, the colour and the board value of each letter, and the two
 * predicates recognise the separator and transposition marks when a list is read back.
 */
#include "workspace/NetyLetters.h"

#include <algorithm>
#include <cmath>

#include "display/Board.h"

namespace kessaro {

// The strongest-player key never reads its mask, because it takes the record's first strongest
// value rather than summed categories; ties on it fall through to the wins-and-rate key over all
// six categories.
TNetySortOrder DefaultSortOrder() {
  return {{0x00, skStrongest}, {0x3F, skWinsAndRate}};
}

namespace {

struct TSums {
  std::uint64_t Wins = 0, Losses = 0, Unknown = 0;
  std::uint64_t Total() const { return Wins + Losses + Unknown; }
};

// Only categories whose bit is set contribute, so a mask of 0 gives all zeros and the rate keys
// then return 0 for every candidate.
TSums SumCategories(const StatRecord& r, std::uint8_t mask) {
  TSums s;
  for (std::uint32_t c = 0; c < kStatCategories; ++c) {
    if (!((mask >> c) & 1)) continue;
    s.Wins += r.Triples[c].MoverWins;
    s.Losses += r.Triples[c].OpponentWins;
    s.Unknown += r.Triples[c].Unknown;
  }
  return s;
}

// Nearest integer of a value that is never negative, halves to even (without a rounding-mode
// call, which costs more than the whole key).
std::int64_t Round(long double v) {
  auto whole = static_cast<std::int64_t>(v);
  const long double rest = v - static_cast<long double>(whole);
  if (rest > 0.5L || (rest == 0.5L && (whole & 1) != 0)) ++whole;
  return whole;
}

}  // namespace

// The net order value, 100000 minus the index, makes earlier list positions larger, and larger
// values rank first.
std::int64_t SortKeyValue(std::uint8_t key, std::uint8_t mask, const TLetterCandidate& candidate,
                          std::size_t index) {
  // The net order also ranks moves without statistics, so that the last pass leaves no tie.
  if (key == skNetOrder) return 100000 - static_cast<std::int64_t>(index);
  // Candidates without statistics score 0 on every statistical key, so they tie with each other
  // and with any candidate whose key also computes to 0; only a later pass separates them.
  if (!candidate.HasStats) return 0;
  const TSums s = SumCategories(candidate.Stats, mask);
  const long double w = static_cast<long double>(s.Wins);
  const long double t = static_cast<long double>(s.Total());
  // Worked example with 30 wins, 10 losses and 10 unknown over the mask: win rate 600, decided win
  // rate 750, games 50, wins and rate round(100·ln 30 + 600) = 940.
  switch (key) {
    case skWinRate:
      return s.Total() == 0 ? 0 : Round(1000.0L * w / t);
    case skDecidedWinRate:
      return s.Wins + s.Losses == 0
                 ? 0
                 : Round(1000.0L * w / static_cast<long double>(s.Wins + s.Losses));
    case skGames:
      return static_cast<std::int64_t>(s.Total());
    case skWinsAndRate:
      return s.Wins == 0 ? 0 : Round(100.0L * std::log(w) + 1000.0L * w / t);
    case skStrongest:
      return candidate.Stats.Strongest[0];
    case skAnnotation:
      return candidate.MoveAnnotation;
    default:
      return 0;
  }
}

std::vector<int> RankCandidates(const std::vector<TLetterCandidate>& candidates,
                                const TNetySortOrder& order) {
  const std::size_t n = candidates.size();
  std::vector<int> rank(n, 0);
  std::vector<std::int64_t> value(n);
  std::vector<std::size_t> byRank(n), sorted;
  TNetySortOrder passes = order;
  // Every index has a distinct net-order value, so this last pass splits every remaining tie and
  // the final ranks are all distinct.
  passes.push_back({0, skNetOrder});
  for (const TNetySortItem& pass : passes) {
    for (std::size_t i = 0; i < n; ++i)
      value[i] = SortKeyValue(pass.Key, pass.Mask, candidates[i], i);
    // Candidates grouped by their old rank (in list order inside a group).
    for (std::size_t i = 0; i < n; ++i) byRank[i] = i;
    // Stable, so each group of equal old rank keeps list order before its values are sorted.
    std::stable_sort(byRank.begin(), byRank.end(),
                     [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
    std::vector<int> next(n, 0);
    for (std::size_t start = 0; start < n;) {
      std::size_t end = start;
      const int g = rank[byRank[start]];
      while (end < n && rank[byRank[end]] == g) ++end;
      // Largest first; equal values keep their list order.
      sorted.assign(byRank.begin() + static_cast<std::ptrdiff_t>(start),
                    byRank.begin() + static_cast<std::ptrdiff_t>(end));
      std::stable_sort(sorted.begin(), sorted.end(),
                       [&](std::size_t a, std::size_t b) { return value[a] > value[b]; });
      for (std::size_t j = 0; j < sorted.size(); ++j) {
        const std::size_t c = sorted[j];
        // A tied value takes the rank of the first of its run, and a distinct one takes g plus its
        // position. A group of k candidates at rank g therefore keeps ranks g..g+k-1 and never
        // overlaps the next group. Example: values 5, 7, 5 all at rank 0 give ranks 1, 0, 1, and
        // the net-order pass then makes them 1, 0, 2.
        next[c] = j > 0 && value[c] == value[sorted[j - 1]] ? next[sorted[j - 1]]
                                                            : g + static_cast<int>(j);
      }
      start = end;
    }
    rank = std::move(next);
  }
  return rank;
}

std::string RankLetter(int rank) {
  if (rank < 0 || rank >= kLetterRanks) return {};
  if (rank < 26) return std::string(1, static_cast<char>('a' + rank));
  if (rank < 52) return std::string(1, static_cast<char>('A' + rank - 26));
  // Past the two alphabets a digit row is appended: rank 52 gives "a1", 77 gives "z1", 78 gives
  // "a2" and 129 gives "z3".
  const int row = (rank - 52) / 26;
  return std::string{static_cast<char>('a' + (rank - 52) % 26), static_cast<char>('1' + row)};
}

int LetterRank(const std::string& text) {
  // Linear search through the whole scheme, so "b2" yields 79 after comparing against up to 130
  // generated texts.
  for (int r = 0; r < kLetterRanks; ++r)
    if (RankLetter(r) == text) return r;
  return -1;
}

int LetterColourIndex(const TLetterCandidate& candidate) {
  if (!candidate.HasStats) return kLetterPlain;
  const int g = candidate.Stats.Strongest[0];
  // The strongest value is checked first; the annotation decides only when it is below 1. For
  // example, 126 gives 13 whatever the annotation, while 0 with annotation 5 also gives 13.
  if (g >= 128) return 10;
  if (g >= 125) return 13;
  if (g >= 1) return kLetterPlain;
  const int a = candidate.MoveAnnotation;
  if (a >= 1 && a <= 4) return 3;
  if (a == 5 || a == 6) return 13;
  if (a >= 7 && a <= 16) return 10;
  return kLetterPlain;
}

std::uint32_t LetterValue(const std::string& text, int colourIndex) {
  // Only the low four bits of the colour index are kept, so indexes 0..15 fit.
  return kModifierMarkBit | TextLabel(text) | kColourCovered |
         (static_cast<std::uint32_t>(colourIndex & 0xF) << kColorIndexShift);
}

bool IsSeparator(const TPositionModifierItem& item) {
  // Both the point and the value must match; a letter on the same point is not a separator.
  return item.Point == kLetterSeparator.Point && item.Value == kLetterSeparator.Value;
}

bool IsTranspositionMark(std::uint32_t value) {
  // Bits outside the mark bit and the mark mask, such as a stone colour, are ignored.
  return (value & (kModifierMarkBit | kMarkMask)) == kTranspositionMark;
}

}  // namespace kessaro
