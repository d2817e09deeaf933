/*
 * Turns a position's candidate rows into the drill's answers and the opponent's reply. A band
 * becomes a category bit mask, and BandGames sums a row's per-category games over that mask.
 * GoodAnswers and DrawReply both weigh rows by those sums. DrawReply draws through
 * TDrillRandom::Below, so a given seed always gives the same replies. ParseBand and BandName
 * compare names after Folded strips them.
 */
#include "workspace/DrillAnswers.h"

#include <algorithm>
#include <cctype>

#include "bases/Statistic.h"

namespace kessaro {

namespace {

// Keeps only letters and digits, lowercased, so "Ama Dan", "ama-dan" and "AMADAN" all compare
// equal.
std::string Folded(const std::string& text) {
  std::string s;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)))
      s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// A Category band with an index outside the categories gets mask 0, so every row then counts zero
// band games.
std::uint8_t TBandChoice::Mask() const {
  switch (Band) {
    case TDrillBand::Pro:
      return (1u << scPro) | (1u << scProSemiPro);
    case TDrillBand::Strong:
      return 1u << scStrongAma;
    case TDrillBand::All:
      return (1u << kStatCategories) - 1;
    case TDrillBand::Category:
      return Category >= 0 && Category < static_cast<int>(kStatCategories) ? 1u << Category : 0;
  }
  return 0;
}

// The three fixed names are tried before the category names, so they win over any category whose
// name folds the same.
std::optional<TBandChoice> ParseBand(const std::string& text) {
  const std::string f = Folded(text);
  if (f == "pro") return TBandChoice{TDrillBand::Pro, 0};
  if (f == "strong") return TBandChoice{TDrillBand::Strong, 0};
  if (f == "all") return TBandChoice{TDrillBand::All, 0};
  for (std::uint32_t c = 0; c < kStatCategories; ++c)
    if (f == Folded(kStatCategoryNames[c]))
      return TBandChoice{TDrillBand::Category, static_cast<int>(c)};
  return std::nullopt;
}

std::string BandName(const TBandChoice& band) {
  switch (band.Band) {
    case TDrillBand::Pro:
      return "pro";
    case TDrillBand::Strong:
      return "strong";
    case TDrillBand::All:
      return "all";
    case TDrillBand::Category:
      break;
  }
  return band.Category >= 0 && band.Category < static_cast<int>(kStatCategories)
             ? kStatCategoryNames[band.Category]
             : "";
}

TAnnotationVerdict VerdictOfMoveAnnotation(std::uint8_t a) {
  if (a >= 1 && a <= 6) return TAnnotationVerdict::Bad;
  if (a == 9 || (a >= 12 && a <= 16)) return TAnnotationVerdict::Good;
  return TAnnotationVerdict::None;
}

// Only the point bits are compared, so colour or other flag bits on either side do not matter.
bool TAnswerSet::Counts(TBoardPoint point) const {
  return std::any_of(Good.begin(), Good.end(), [&](const TGoodAnswer& g) {
    return (g.Point & kPointMask) == (point & kPointMask);
  });
}

// A row without statistics counts zero games for every band.
std::uint64_t BandGames(const TCandidateRow& row, std::uint8_t mask) {
  if (!row.HasStats) return 0;
  std::uint64_t n = 0;
  for (std::uint32_t c = 0; c < kStatCategories; ++c)
    if ((mask >> c) & 1) n += row.ByCategory[c];
  return n;
}

// Shares use the band's games over all rows, bad-marked ones included. Example: 7 of 30 games
// gives (7000 + 15) / 30 = 233 per mille, which passes the default 100 with 3 games. A MinGames of
// 0 acts as 1, so an unplayed move counts only by a good annotation. The stable sort keeps row
// order among equal game counts.
TAnswerSet GoodAnswers(const std::vector<TCandidateRow>& rows, const TAnswerRules& rules) {
  TAnswerSet set;
  const std::uint8_t mask = rules.Band.Mask();
  for (const TCandidateRow& r : rows) set.BandGames += BandGames(r, mask);
  for (const TCandidateRow& r : rows) {
    const TAnnotationVerdict mark = VerdictOfMoveAnnotation(r.MoveAnnotation);
    if (mark == TAnnotationVerdict::Bad) continue;
    const std::uint64_t games = BandGames(r, mask);
    const int share = set.BandGames == 0
                          ? 0
                          : static_cast<int>((1000 * games + set.BandGames / 2) / set.BandGames);
    const bool played =
        games >= std::max<std::uint64_t>(rules.MinGames, 1) && share >= rules.SharePerMille;
    if (!played && mark != TAnnotationVerdict::Good) continue;
    // One answer per point: a user move on a net move's point adds nothing.
    if (set.Counts(r.Point)) continue;
    set.Good.push_back({r.Point, r.Move, games, share, !played});
  }
  std::stable_sort(set.Good.begin(), set.Good.end(),
                   [](const TGoodAnswer& a, const TGoodAnswer& b) { return a.Games > b.Games; });
  return set;
}

// n of 0 or 1 returns 0 without drawing. The limit is a multiple of n, so each remainder is
// equally likely below it.
std::uint64_t TDrillRandom::Below(std::uint64_t n) {
  if (n <= 1) return 0;
  // Rejects the top partial block of the engine's range.
  const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % n);
  std::uint64_t v = engine_();
  while (v >= limit) v = engine_();
  return v % n;
}

// Walks the cumulative weights. For games 5, 0 and 3 with pick 6: row 0 leaves 1, row 1 is
// skipped, and row 2 is chosen. A row with zero band games is never drawn.
int DrawReply(const std::vector<TCandidateRow>& rows, std::uint8_t mask, TDrillRandom& random) {
  std::uint64_t total = 0;
  for (const TCandidateRow& r : rows) total += BandGames(r, mask);
  if (total == 0) return -1;
  std::uint64_t pick = random.Below(total);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint64_t g = BandGames(rows[i], mask);
    if (pick < g) return static_cast<int>(i);
    pick -= g;
  }
  return -1;
}

}  // namespace kessaro
