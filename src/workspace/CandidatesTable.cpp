/*
 * Builds the candidates table of a net window's node and its text form. MakeCandidatesTable
 * gathers the node's letters, the net's by rank and then the user's, and turns each into a row
 * with the child's annotations and, for net children, its statistics summed over categories. When
 * a TCandidateGames is open, it also counts the distinct games per year that reach each played
 * candidate's position. That count uses the position's game lists and a per-game year table built
 * once in Open. CandidatesTableLines lays the table out as fixed-width text.
 */
#include "workspace/CandidatesTable.h"

#include <algorithm>
#include <cstdio>

#include "bases/GameBase.h"
#include "bases/NetNodeData.h"
#include "bases/PositionGames.h"
#include "bases/SubNety.h"
#include "display/Board.h"
#include "lists/GamesQuery.h"
#include "platform/DateTime.h"
#include "records/BoardFormFunc.h"
#include "records/GameFunc.h"
#include "workspace/Annotation.h"
#include "workspace/NetyForm.h"

namespace kessaro {

namespace {

// Years outside this range are taken for faults of the record and count as unknown.
constexpr int kFirstYear = 1000;
constexpr int kLastYear = 2999;

// Gives 0, the unknown year, for a date without a numeric part or a year outside the range: 2999
// counts, 3000 gives 0.
std::uint16_t YearOfDate(TDateTime date) {
  if (!HasNumericDate(date)) return 0;
  const int year = DecodeDateTime(date).date.year;
  return year >= kFirstYear && year <= kLastYear ? static_cast<std::uint16_t>(year) : 0;
}

// Sums the games of every category triple of a record.
std::uint64_t GamesOf(const StatRecord& r) {
  std::uint64_t n = 0;
  for (const StatTriple& t : r.Triples) n += t.Games();
  return n;
}

// Only net node kinds that carry data have statistics to read.
bool IsNetChild(const TSequence* node) {
  return node != nullptr && node->Data != nullptr &&
         (node->Kind == skNetNode || node->Kind == skNetGameNode);
}

// False both for no move and for a pass, so neither enters a path or a year lookup.
bool IsPlayed(TMoveWord point) {
  return !IsNoMove(point) && (point & kPointMask) != kPassPoint;
}

TMoveWord MoveOf(const TSequence* node) {
  return MakeMove(MoveX(node->Point), MoveY(node->Point), !NodeIsBlack(node));
}

// The moves from the root to `node`, tenuki left out.
std::vector<TMoveWord> PathMoves(const TSequence* node) {
  // Walks the parents up to, but not including, the root, then reverses so the first move comes
  // first.
  std::vector<TMoveWord> moves;
  for (const TSequence* n = node; n != nullptr && n->ParentNode != nullptr; n = n->ParentNode)
    if (IsPlayed(n->Point)) moves.push_back(MoveOf(n));
  std::reverse(moves.begin(), moves.end());
  return moves;
}

// Chooses the legend text of a colour index; any index not listed falls back to the plain legend.
const char* LegendTextOf(int colourIndex, const TStringsHolder& s) {
  switch (colourIndex) {
    case 10:
      return s.Output(outLegendPro).c_str();
    case 13:
      return s.Output(outLegendStrong).c_str();
    case 3:
      return s.Output(outLegendBadMove).c_str();
    case kUserLetterPlain:
    case kUserLetterColoured:
      return s.Output(outLegendUserMove).c_str();
    default:
      return s.Output(outLegendPlain).c_str();
  }
}

// Any key not listed is named as net order.
TOutputID SortKeyName(std::uint8_t key) {
  switch (key) {
    case skWinRate:
      return outSortWinRate;
    case skDecidedWinRate:
      return outSortDecidedWinRate;
    case skGames:
      return outSortGames;
    case skWinsAndRate:
      return outSortScore;
    case skStrongest:
      return outSortStrongest;
    case skAnnotation:
      return outSortAnnotation;
    default:
      return outSortNetOrder;
  }
}

// Pads with spaces on the right, or on the left when `right` is set, up to width; for example,
// Pad("K10", 5) gives "K10  ". Longer text is kept whole and pushes the rest of the line.
std::string Pad(std::string text, std::size_t width, bool right = false) {
  if (text.size() >= width) return text;
  return right ? std::string(width - text.size(), ' ') + text
               : text + std::string(width - text.size(), ' ');
}

}  // namespace

// Games of unknown year plus every per-year count.
std::uint32_t TCandidateYears::Games() const {
  std::uint32_t n = Unknown;
  for (const auto& [year, count] : PerYear) n += count;
  return n;
}

// Derives the lists file name from the net's file and passes the net's identity for the check;
// without a net, nothing is left open.
bool TCandidateGames::Open(const TSubNety* net, TGameBase* base) {
  Close();
  if (net == nullptr || net->Net() == nullptr) return false;
  return Open(GameListsFileOf(net->Net()->FileName()), net->Net()->Identity(), base);
}

bool TCandidateGames::Open(const std::string& listsFile, std::uint32_t netIdentity,
                           TGameBase* base) {
  Close();
  if (base == nullptr || base->GameCount() == 0 || !lists_.Open(listsFile)) return false;
  // Lists made for another net or another game base are refused and closed.
  if (lists_.NetIdentity() != netIdentity || lists_.GameBaseIdentity() != base->Identity()) {
    lists_.Close();
    return false;
  }
  // Every game's year once: a date is eight bytes of its record, so the whole base is read
  // in one pass of record reads. The records read are let go block by block, so that the
  // pass leaves only the two bytes a game of the years resident.
  constexpr std::uint32_t kBlock = 8192;  // games: 1 MiB of records
  const std::uint32_t count = base->GameCount();
  // Indexed by game number from 1, with slot 0 unused; a game whose date cannot be read keeps year
  // 0.
  years_.assign(std::size_t{count} + 1, 0);
  for (std::uint32_t g = 1; g <= count; ++g) {
    TDateTime date = 0;
    if (base->ReadDate(g, date)) years_[g] = YearOfDate(date);
    // Releases the block just finished. With 10000 games, g = 8192 releases 1..8192, and g = 10000
    // releases (9999 / 8192) * 8192 + 1 = 8193 up to 10000.
    if (g % kBlock == 0 || g == count) base->ReleaseRecords((g - 1) / kBlock * kBlock + 1, g);
  }
  base->TakeErrors();
  // seen_ keeps, per game, the number of the last YearsAt call that counted it. A game listed in
  // several records of one position is then counted once without clearing the array on each call.
  seen_.assign(years_.size(), 0);
  call_ = 0;
  base_ = base;
  active_ = true;
  return true;
}

void TCandidateGames::Close() {
  if (lists_.Active()) lists_.Close();
  lists_.TakeErrors();
  years_.clear();
  seen_.clear();
  base_ = nullptr;
  active_ = false;
}

bool TCandidateGames::YearsAt(const std::vector<TMoveWord>& moves, TCandidateYears& years) {
  years = TCandidateYears{};
  if (!active_) return false;
  const TPositionGames at = RecordsAtPosition(lists_, moves);
  // A lookup error gives empty years and false. A damaged position or an unreadable list still
  // counts what could be read, but then returns false.
  if (!at.Error.empty()) return false;
  bool whole = !at.Damaged;
  if (++call_ == 0) {  // the stamps wrapped: start them again
    std::fill(seen_.begin(), seen_.end(), 0);
    call_ = 1;
  }
  // One counter per year of the allowed range, cleared on each call.
  counts_.assign(kLastYear - kFirstYear + 1, 0);
  TGameList list;
  for (const std::uint32_t record : at.Records) {
    if (!lists_.ReadList(record, list)) whole = false;
    for (const TGameListEntry& e : list) {
      // Game 0, numbers beyond the years table and games already counted in this call are skipped.
      if (e.Game == 0 || e.Game >= seen_.size() || seen_[e.Game] == call_) continue;
      seen_[e.Game] = call_;
      const std::uint16_t year = years_[e.Game];
      if (year == 0)
        ++years.Unknown;
      else
        ++counts_[static_cast<std::size_t>(year - kFirstYear)];
    }
  }
  lists_.TakeErrors();
  // The lists near the empty board hold nearly every game: keep none of them resident.
  lists_.ReleasePages();
  // Counts are indexed by year minus kFirstYear, so PerYear comes out in ascending year order;
  // years from kMarkedYear on are also summed apart.
  for (std::size_t i = 0; i < counts_.size(); ++i) {
    if (counts_[i] == 0) continue;
    const int year = kFirstYear + static_cast<int>(i);
    years.PerYear.emplace_back(year, counts_[i]);
    if (year >= kMarkedYear) years.FromMarkedYear += counts_[i];
  }
  return whole;
}

// Per mille of the games won by the mover, rounded to nearest: 2 wins of 3 games give (2000 + 1) /
// 3 = 667. No games gives 0.
int TCandidateRow::MoverShare() const {
  return Games == 0 ? 0 : static_cast<int>((1000 * MoverWins + Games / 2) / Games);
}

int TCandidateRow::OpponentShare() const {
  return Games == 0 ? 0 : static_cast<int>((1000 * OpponentWins + Games / 2) / Games);
}

// Only for 19 by 19: a pass or an off-board point gives empty text. Columns from 8 on skip the
// letter I, and rows count up from the bottom, so column 8, row 0 reads "J19".
std::string GoCoordinate(TBoardPoint display) {
  const int column = PointColumn(display), row = PointRow(display);
  if ((display & kPointMask) == kPassPoint || column < 0 || column >= 19 || row < 0 || row >= 19)
    return {};
  const char letter = static_cast<char>('A' + column + (column >= 8 ? 1 : 0));
  return std::string(1, letter) + std::to_string(19 - row);
}

// The low seven bits hold the level, and for levels from 119 up the top bit chooses "p" or "d".
// Level 119 reads "1d", level 120 with the top bit reads "2p", level 118 reads "1k", 1 reads "NR"
// and 0 gives empty text.
std::string ShortBaseRank(std::uint8_t code) {
  const int level = code & 0x7F;
  if (level == 0) return {};
  if (level == 1) return "NR";
  if (level >= 119) return std::to_string(level - 118) + ((code & 0x80) ? "p" : "d");
  return std::to_string(119 - level) + "k";
}

std::string SortOrderText(const TNetySortOrder& order, const TStringsHolder& strings) {
  std::string text = strings.Output(outCandidateSortedBy);
  bool first = true;
  for (const TNetySortItem& item : order) {
    // The first key follows the heading after a space, and each later key follows a comma and the
    // localized "then".
    text += first ? " " : ", " + strings.Output(outCandidateThen) + " ";
    text += strings.Output(SortKeyName(item.Key));
    // A key that counts only some categories names them.
    if (item.Key != skStrongest && item.Key != skAnnotation && item.Key != skNetOrder &&
        item.Mask != 0 && item.Mask != 0x3F) {
      std::string names;
      for (std::uint32_t c = 0; c < kStatCategories; ++c)
        if ((item.Mask >> c) & 1)
          names += (names.empty() ? "" : "+") + std::string(kStatCategoryNames[c]);
      text += " (" + names + ")";
    }
    first = false;
  }
  return text;
}

// Per mille as a percent with one decimal: 667 gives "66.7%".
std::string PerMilleText(int perMille) {
  char s[16];
  std::snprintf(s, sizeof s, "%d.%d%%", perMille / 10, perMille % 10);
  return s;
}

TCandidatesTable MakeCandidatesTable(const TNetyForm& form, TCandidateGames* games,
                                     const TStringsHolder& strings) {
  TCandidatesTable table;
  table.SortOrder = SortOrderText(form.SortOrder, strings);
  const TSequence* node = form.Current();
  // Without a current node the table holds only its sort order text.
  if (node == nullptr) return table;
  const bool alternate = (node->Flags & sfAlternate) != 0;
  const TBoard& board = form.Board();
  const bool years = games != nullptr && games->Active();
  table.YearsKnown = years;
  std::vector<TMoveWord> path;
  if (years) path = PathMoves(node);

  // The net's letters in rank order, then the user's in list order.
  std::vector<TNetyLetter> letters;
  // Transpositions and letters without a child are dropped.
  for (TNetyLetter& l : TNetyForm::Letters(node, alternate))
    if (!l.Transposition && l.Child != nullptr) letters.push_back(std::move(l));
  // Net letters come first, by ascending Rank. The comparator never orders two user letters, so
  // the stable sort keeps their list order.
  std::stable_sort(letters.begin(), letters.end(), [](const TNetyLetter& a, const TNetyLetter& b) {
    if (a.UserMove != b.UserMove) return !a.UserMove;
    return !a.UserMove && a.Rank < b.Rank;
  });

  // Records which colour indexes the rows use, by their low four bits, so the legend lists the
  // optional entries only when a row shows them.
  bool colours[16] = {};
  for (const TNetyLetter& l : letters) {
    TCandidateRow row;
    row.Letter = l.Text;
    row.ColourIndex = l.ColourIndex;
    row.UserMove = l.UserMove;
    row.Point = l.Point;
    row.Move = GoCoordinate(board.CallerToDisplay(l.Point));
    // The stone colour shown is exchanged while the window is inverted.
    row.Black = NodeIsBlack(l.Child) != form.Inverted();
    row.Child = l.Child;
    row.MoveAnnotation = l.Child->Annotations[2];
    row.PositionAnnotation = l.Child->Annotations[3];
    colours[l.ColourIndex & 0xF] = true;
    if (IsNetChild(l.Child)) {
      const auto* data = static_cast<const TNetNodeData*>(l.Child->Data);
      row.HasStats = true;
      row.Own = data->Stats;
      row.Summed = data->SumStats;
      row.Games = GamesOf(row.Own);
      row.SummedGames = GamesOf(row.Summed);
      for (std::size_t c = 0; c < kStatCategories; ++c) {
        const StatTriple& t = row.Own.Triples[c];
        row.ByCategory[c] = t.Games();
        row.MoverWins += t.MoverWins;
        row.OpponentWins += t.OpponentWins;
        row.UnknownResults += t.Unknown;
      }
      row.StrongestMover = ShortBaseRank(row.Own.Strongest[0]);
      row.StrongestOpponent = ShortBaseRank(row.Own.Strongest[1]);
    }
    // The path of the node gets the candidate's move pushed and popped again, so one path serves
    // every row; a pass candidate gets no years.
    if (years && IsPlayed(l.Child->Point)) {
      path.push_back(MoveOf(l.Child));
      // Years count as known when the lookup was whole or found any dated game, even from damaged
      // lists.
      row.YearsKnown = games->YearsAt(path, row.Years) || !row.Years.PerYear.empty();
      path.pop_back();
      if (!row.Years.PerYear.empty()) {
        // The table's span is the union of the rows' spans, and a FirstYear of 0 means no row has
        // set it yet.
        table.FirstYear =
            table.FirstYear == 0 ? row.Years.First() : std::min(table.FirstYear, row.Years.First());
        table.LastYear = std::max(table.LastYear, row.Years.Last());
        table.MarkShown = table.MarkShown || row.Years.ReachesMark();
      }
    }
    table.Rows.push_back(std::move(row));
  }

  // The colours of the net's letters always, the others where a letter shows them.
  for (const int c : {10, 13, kLetterPlain}) table.Legend.push_back({c, LegendTextOf(c, strings)});
  for (const int c : {3, kUserLetterPlain, kUserLetterColoured})
    if (colours[c]) table.Legend.push_back({c, LegendTextOf(c, strings)});
  return table;
}

std::vector<std::string> CandidatesTableLines(const TCandidatesTable& table,
                                              const TStringsHolder& strings) {
  std::vector<std::string> lines;
  // The output is the legend, the sort order and a header, then per row a main line followed by
  // optional lines of categories, years and annotations, each indented five spaces.
  std::string legend = strings.Output(outCandidateLetters);
  for (const TLegendItem& item : table.Legend)
    legend += " [" + std::to_string(item.ColourIndex) + "] " + item.Text;
  lines.push_back(legend);
  lines.push_back(table.SortOrder);
  std::string header = "   " + Pad(strings.Output(outCandidateMove), 5) + " " +
                       Pad(strings.Output(outCandidateGames), 6, true) + " " +
                       Pad(strings.Output(outCandidateSummed), 7, true) + " " +
                       Pad(strings.Output(outCandidateMover), 10, true) + " " +
                       Pad(strings.Output(outCandidateOpponent), 13, true) + " " +
                       strings.Output(outCandidateStrongest);
  lines.push_back(header);
  const auto& moveNames = MoveAnnotationNames();
  const auto& positionNames = PositionAnnotationNames();
  for (const TCandidateRow& r : table.Rows) {
    std::string line = Pad(r.Letter, 2) + " " + Pad(r.Move, 5) + " ";
    if (r.HasStats) {
      line += Pad(std::to_string(r.Games), 6, true) + " " +
              Pad(std::to_string(r.SummedGames), 7, true) + " " +
              Pad(PerMilleText(r.MoverShare()), 10, true) + " " +
              Pad(PerMilleText(r.OpponentShare()), 13, true) + " " +
              (r.StrongestMover.empty() ? "-" : r.StrongestMover) + "/" +
              (r.StrongestOpponent.empty() ? "-" : r.StrongestOpponent);
    } else {
      // Rows without statistics show the user move legend text in place of the numbers.
      line += strings.Output(outLegendUserMove);
    }
    line += "  [" + std::to_string(r.ColourIndex) + "]";
    lines.push_back(line);
    if (r.HasStats) {
      // The line starts with five spaces, so a size above five means a category was added. That
      // test both places the separator and decides whether the line is kept.
      std::string cats = "     ";
      for (std::size_t c = 0; c < kStatCategories; ++c)
        if (r.ByCategory[c] != 0)
          cats += std::string(cats.size() > 5 ? ", " : "") + kStatCategoryNames[c] + " " +
                  std::to_string(r.ByCategory[c]);
      if (cats.size() > 5) lines.push_back(cats);
    }
    if (r.YearsKnown) {
      std::string y = "     " + strings.Output(outCandidateYears) + ":";
      if (!r.Years.PerYear.empty())
        y += " " + std::to_string(r.Years.First()) + "-" + std::to_string(r.Years.Last());
      for (const auto& [year, count] : r.Years.PerYear)
        y += " " + std::to_string(year) + ":" + std::to_string(count);
      if (r.Years.Unknown != 0)
        y += " " + strings.Output(outCandidateUnknownYear) + ":" + std::to_string(r.Years.Unknown);
      if (r.Years.ReachesMark())
        y += " (" + std::to_string(kMarkedYear) + "+: " + std::to_string(r.Years.FromMarkedYear) +
             ")";
      lines.push_back(y);
    }
    if (r.MoveAnnotation != 0 || r.PositionAnnotation != 0) {
      std::string a = "     " + strings.Output(outCandidateAnnotation) + ":";
      // Annotation codes outside the name tables are left out of the line.
      if (r.MoveAnnotation != 0 && r.MoveAnnotation < moveNames.size())
        a += std::string(" ") + moveNames[r.MoveAnnotation];
      if (r.PositionAnnotation != 0 && r.PositionAnnotation < positionNames.size())
        a += std::string(" ") + positionNames[r.PositionAnnotation];
      lines.push_back(a);
    }
  }
  return lines;
}

}  // namespace kessaro
