/*
 * Builds the game lists a window shows from a base. It chooses a sort index, turns a search text
 * into ranges of index entries, pages a sub base's games in index or chain order, and lists the
 * games that reached a joseki position. SearchRanges feeds both TGamesListQuery and
 * GamesReachingPosition. The query keeps the ids of listed entries and reads game info only when
 * Page asks for rows, caching each row it reads. Index entries are checked as they are used, bad
 * ones are reported through NoteBadEntry, and unreadable games become flagged rows.
 */
#include "lists/GamesQuery.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <limits>

#include "bases/BaseHolder.h"
#include "bases/PositionGames.h"
#include "bases/SubBase.h"
#include "bases/SubNety.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "strings/StringBase.h"

namespace kessaro {
namespace {

// A sub base enumerated without an index stops here: a hostile chain cannot run away.
constexpr std::size_t kMaxEnumerated = 0x1000000;
// Markers in rowOf_ beside real row indexes (0 up) and -1, which stands for an entry with no
// record.
constexpr int kNotRead = -2;
constexpr int kUnreadable = -3;

}  // namespace

// The sortings of every holder slot whose sub base is subBase, in slot order.
std::vector<TBaseSorting*> SortIndexesOf(const TBaseHolder& holder, const TSubBase* subBase) {
  std::vector<TBaseSorting*> indexes;
  for (std::size_t i = 0; i < holder.SubBaseCount(); ++i)
    if (holder.SubBaseAt(i) == subBase)
      for (TBaseSorting* sorting : holder.SortingsOf(i)) indexes.push_back(sorting);
  return indexes;
}

// A named index must match exactly, else UnknownName is set and no index is given. Without a name
// the first index keyed by preferred wins, then the first index at all, and nullptr when there is
// none.
TIndexChoice ChooseSortIndex(const std::vector<TBaseSorting*>& indexes, const std::string& name,
                             TGameInfoElement preferred) {
  if (!name.empty()) {
    for (TBaseSorting* s : indexes)
      if (s->Name() == name) return {s, false};
    return {nullptr, true};
  }
  if (preferred != GI_Empty)
    for (TBaseSorting* s : indexes)
      if (s->KeyElement(0) == preferred) return {s, false};
  return {indexes.empty() ? nullptr : indexes.front(), false};
}

namespace {

// The range of one language for a word, or with a `to` text for the range of words.
TSortRange LanguageRange(TBaseSorting& index, TLanguage language, const std::string& fromUtf8,
                         const std::string& toUtf8) {
  const TGameInfoElement element = index.KeyElement(0);
  const std::string k = TBaseSorting::FormatKey(element, FromUtf8(language, fromUtf8), language);
  TSortRange from = index.FindRange(k);
  if (toUtf8.empty()) return from;
  const std::string t = TBaseSorting::FormatKey(element, FromUtf8(language, toUtf8), language);
  TSortRange to = index.FindRange(t);
  // When an end has no entries of its own, its neighbouring keys stand in: the key above the from
  // text and the key below the to text.
  std::string lower, above, below, higher;
  if (from.Empty()) index.FindNeighbours(k, lower, above);
  if (to.Empty()) index.FindNeighbours(t, below, higher);
  // A neighbour on no side is no key: FindRange would read the empty key as the whole index.
  const std::string& toKey = to.Empty() ? below : t;
  // The neighbours are used only when the key above from does not pass the to end, compared in
  // English. Take keys "Cho" and "Go": from "D" to "E" gives "Go" above and "Cho" below. Since
  // "Go" is after "Cho", nothing is found.
  if (!from.Empty() ||
      (!above.empty() && !toKey.empty() && CompareInLanguage(kEnglish, above, toKey, true) <= 0)) {
    if (from.Empty() && !above.empty()) from = index.FindRange(above);
    if (to.Empty() && !below.empty()) to = index.FindRange(below);
  }
  if (from.Empty()) return to;
  if (to.Empty()) return from;
  // Both ends found: the span from the lower entry of either to the higher.
  return {std::min(from.First, to.First), std::max(from.Last, to.Last)};
}

}  // namespace

std::vector<TSortRange> SearchRanges(TBaseSorting& index, const std::string& utf8,
                                     const std::string& toUtf8) {
  if (utf8.empty()) {
    // An empty text takes the whole index.
    const TSortRange all = index.FindRange("");
    return all.Empty() ? std::vector<TSortRange>{} : std::vector<TSortRange>{all};
  }
  std::vector<TLanguage> languages;
  if (IsPlainAscii(utf8) && IsPlainAscii(toUtf8)) {
    // A plain ASCII text is tried under the key format of every language in the table from entry 1
    // on; other text only under English.
    for (int i = 1; i < kLanguageTableSize; ++i) languages.push_back(LanguageTable()[i].LangID);
  } else {
    languages.push_back(kEnglish);
  }
  std::vector<TSortRange> ranges;
  for (TLanguage language : languages) {
    const TSortRange r = LanguageRange(index, language, utf8, toUtf8);
    if (!r.Empty()) ranges.push_back(r);
  }
  // Sorted by start, then overlapping or adjacent ranges are merged so that no entry is listed
  // twice. [5,9] and [10,12] become [5,12]; [5,9] and [7,8] stay [5,9].
  std::sort(ranges.begin(), ranges.end(),
            [](const TSortRange& a, const TSortRange& b) { return a.First < b.First; });
  std::vector<TSortRange> merged;
  for (const TSortRange& r : ranges) {
    if (!merged.empty() && r.First <= merged.back().Last + 1)
      merged.back().Last = std::max(merged.back().Last, r.Last);
    else
      merged.push_back(r);
  }
  return merged;
}

// ---------------------------------------------------------------------------------------------
// The games list of a sub base

TGamesListSource GamesListSource(const TBaseHolder& holder, bool joseki) {
  // Joseki lists, and holders without a game base sub base, fall back to the joseki net's sub
  // base; SubBase stays null when neither exists.
  TGamesListSource source;
  TSubNety* net = holder.JosekiNet();
  source.SubBase = joseki ? nullptr : holder.GameBaseSubBase();
  if (source.SubBase == nullptr && net != nullptr) source.SubBase = net->SubBase();
  if (source.SubBase != nullptr) source.Indexes = SortIndexesOf(holder, source.SubBase);
  return source;
}

TGamesListQuery::TGamesListQuery(TSubBase& subBase, TBaseSorting* index,
                                 const std::optional<std::string>& find, std::size_t maxCount)
    : subBase_(subBase), columns_(ShortElementOrder()) {
  // A maxCount of 0 means no limit.
  const std::size_t limit = maxCount == 0 ? std::numeric_limits<std::size_t>::max() : maxCount;
  if (index == nullptr) {
    // Without an index the chain is walked to its end or kMaxEnumerated, whichever comes first.
    // Every game is counted in total_, but only up to limit ids are kept, and these are not
    // checked here.
    for (std::uint32_t id = subBase.FirstGame(); id != 0 && total_ < kMaxEnumerated;
         id = subBase.NextGame(id), ++total_)
      if (ids_.size() < limit) ids_.push_back(id);
    rowOf_.assign(ids_.size(), kNotRead);
    return;
  }
  // Only the entries listed are read: a range is counted by its bounds.
  const std::vector<TSortRange> ranges = SearchRanges(*index, find ? *find : std::string());
  std::vector<std::uint32_t> entries;
  for (const TSortRange& r : ranges) {
    // total_ counts whole ranges, even past the limit; the size_t sum cannot overflow for Last
    // 0xFFFFFFFF.
    total_ += std::size_t{r.Last} - r.First + 1;
    // p != 0 ends the loop when p wraps after 0xFFFFFFFF.
    for (std::uint32_t p = r.First; p != 0 && p <= r.Last && ids_.size() < limit; ++p) {
      ids_.push_back(index->EntryAt(p));
      entries.push_back(p);
    }
  }
  // The entries listed are checked as they are read: each names a game of the sub base,
  // none a game another listed entry names. A bad one is an unreadable row.
  std::vector<std::size_t> order(ids_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorted by id, then by list position, so equal ids sit next to each other with the earliest
  // listed first.
  std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return ids_[a] != ids_[b] ? ids_[a] < ids_[b] : a < b;
  });
  rowOf_.assign(ids_.size(), kNotRead);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    // The earliest entry of each id passes if the sub base has the game; repeats and ids the sub
    // base lacks are marked. For ids [7,3,7], order is [1,0,2], and entry 2, the second 7, becomes
    // unreadable.
    if (subBase.HasGame(ids_[i]) && (k == 0 || ids_[order[k - 1]] != ids_[i])) continue;
    index->NoteBadEntry(entries[i]);
    rowOf_[i] = kUnreadable;
  }
}

std::vector<TGamesListRow> TGamesListQuery::Page(std::size_t first, std::size_t count) {
  std::vector<TGamesListRow> rows;
  // end is clamped to Count(); a first past the end yields no rows.
  const std::size_t end = first + std::min(count, Count() - std::min(first, Count()));
  TGame game;  // reused: a read fills every field it shows
  InitGame(game);
  for (std::size_t i = first; i < end; ++i) {
    // Each entry is read at most once; its items stay in rows_ for later pages.
    if (rowOf_[i] == kNotRead) {
      game.GameNo = static_cast<std::int32_t>(ids_[i]);
      subBase_.LoadGameInfo(game);
      if (game.GameNo != 0) {
        rows_.push_back(GameRow(game, columns_));
        rowOf_[i] = static_cast<int>(rows_.size() - 1);
      } else {
        // A variation has no record; a record whose read failed leaves errors behind.
        rowOf_[i] = subBase_.TakeErrors() != 0 ? kUnreadable : -1;
      }
    }
    // Unreadable entries and entries without a record have no items, so all their cells are empty.
    const TLangListItems* items = rowOf_[i] < 0 ? nullptr : &rows_[rowOf_[i]];
    TGamesListRow row{i + 1, ids_[i], items != nullptr, rowOf_[i] == kUnreadable, {}};
    row.Cells.reserve(columns_.size());
    for (TGameInfoElement c : columns_) {
      const TLangListItem* cell = items == nullptr ? nullptr : items->Find(c);
      row.Cells.push_back(cell == nullptr ? std::nullopt : std::optional(*cell));
    }
    rows.push_back(std::move(row));
  }
  FreeGame(game);
  return rows;
}

std::vector<TGamesListRow> TGamesListQuery::PageBefore(std::size_t end, std::size_t count) {
  end = std::min(end, Count());
  // The rows just before end: end 50 and count 20 give Page(30, 20); end 10 gives Page(0, 10).
  const std::size_t first = end - std::min(end, count);
  return Page(first, end - first);
}

// ---------------------------------------------------------------------------------------------
// The games that reached a position

std::string GameListsFileOf(const std::string& netFile) {
  return ChangeFileExt(netFile, kGameListExt);
}

// Finds a symmetry code, and whether colours are swapped, under which the game after moveNumber
// matches the shown stones inside the corner rectangle that holds them. Both plain and swapped
// colours are tried over all 8 codes.
std::optional<TBoardTurn> TurnToPosition(const TGame& game, int moveNumber,
                                         const std::vector<TMoveWord>& shown, int cornerSize) {
  constexpr int n = 19;
  if (shown.empty() || (game.Flags & kGameHasMoves) == 0 || moveNumber < 1 ||
      static_cast<std::size_t>(moveNumber) >= game.Moves.size())
    return std::nullopt;
  // The corner rectangle that holds the shown stones.
  int left = n, right = -1, top = n, bottom = -1;
  TMatrix want(n * n, kCellEmpty);
  for (TMoveWord m : shown) {
    const int x = MoveX(m), y = MoveY(m);
    // A shown stone off the 19 by 19 board makes the match fail.
    if (x >= n || y >= n) return std::nullopt;
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
    want[static_cast<std::size_t>(x + y * n)] = (m & kWhiteBit) ? kCellWhite : kCellBlack;
  }
  // Column and row 9 count for either side. Stones in columns 3 and 12 are neither west nor east,
  // and the match fails.
  const bool west = right < n / 2 + 1, north = bottom < n / 2 + 1;
  if (!west && left < n / 2) return std::nullopt;
  if (!north && top < n / 2) return std::nullopt;
  // The rectangle reaches at least square lines from its corner. With square 7 and west stones up
  // to column 4, x runs from 0 to 6.
  const int square = std::clamp(cornerSize, 0, n / 2 + 1);
  const int x0 = west ? 0 : std::min(left, n - square);
  const int x1 = west ? std::max(right, square - 1) : n - 1;
  const int y0 = north ? 0 : std::min(top, n - square);
  const int y1 = north ? std::max(bottom, square - 1) : n - 1;

  TMatrix played(n * n, kCellEmpty);
  // Moves 1 to moveNumber are placed, black on odd moves and white on even ones; entry 0 is
  // skipped.
  for (int j = 1; j <= moveNumber; ++j) {
    const std::uint16_t p = game.Moves[static_cast<std::size_t>(j)].Point;
    const int x = p & 0xFF, y = p >> 8;
    if (x >= n || y >= n) continue;  // a pass or a point off the board
    PlaceStone(played, rkWholeBoard, n, j % 2 == 1 ? kCellBlack : kCellWhite, y, x, n);
  }
  for (bool inverted : {false, true})
    for (int code = 0; code < 8; ++code) {
      bool fits = true;
      // Every played stone that maps into the rectangle must match the wanted cell. An empty
      // wanted cell inside it therefore refuses a stone.
      for (int y = 0; y < n && fits; ++y)
        for (int x = 0; x < n && fits; ++x) {
          std::uint8_t cell = played[static_cast<std::size_t>(x + y * n)];
          if (cell == kCellEmpty) continue;
          if (inverted) cell = cell == kCellBlack ? kCellWhite : kCellBlack;
          int tx = x, ty = y;
          TransformXY(tx, ty, static_cast<TSymmetry>(code), n, n);
          if (tx >= x0 && tx <= x1 && ty >= y0 && ty <= y1)
            fits = want[static_cast<std::size_t>(tx + ty * n)] == cell;
        }
      // Every shown stone must be there too.
      for (TMoveWord m : shown) {
        if (!fits) break;
        int x = MoveX(m), y = MoveY(m);
        // A shown stone is mapped back to the game's own coordinates to find the played cell
        // there.
        const TSymmetry back = InverseSymmetry(static_cast<TSymmetry>(code));
        TransformXY(x, y, back, n, n);
        std::uint8_t cell = played[static_cast<std::size_t>(x + y * n)];
        if (inverted && cell != kCellEmpty) cell = cell == kCellBlack ? kCellWhite : kCellBlack;
        fits = cell == want[static_cast<std::size_t>(MoveX(m) + MoveY(m) * n)];
      }
      // The first fit wins, so unswapped colours take precedence over swapped ones.
      if (fits) return TBoardTurn{code, inverted};
    }
  return std::nullopt;
}

TPositionGamesList GamesReachingPosition(const TBaseHolder& holder,
                                         const TPositionGamesRequest& request) {
  TPositionGamesList result;
  auto fail = [&](TPositionGamesStatus status) {
    result.Status = status;
    return result;
  };
  TSubNety* net = holder.JosekiNet();
  TGameBase* gameBase = holder.GameBase();
  TSubBase* subBase = holder.GameBaseSubBase();
  if (net == nullptr || gameBase == nullptr || subBase == nullptr)
    return fail(TPositionGamesStatus::NoGameBase);
  result.ListsFile = GameListsFileOf(net->Net()->FileName());
  TGameLists lists;
  // errno is cleared so that UnreadDetail sees only the error of this Open.
  errno = 0;
  if (!lists.Open(result.ListsFile)) {
    result.Error = UnreadDetail(result.ListsFile, errno);
    return fail(TPositionGamesStatus::ListsUnreadable);
  }
  result.RegionWidth = lists.RegionWidth();
  result.RegionHeight = lists.RegionHeight();
  // The lists must belong to this net and this game base.
  if (lists.NetIdentity() != net->Net()->Identity() ||
      lists.GameBaseIdentity() != gameBase->Identity())
    return fail(TPositionGamesStatus::ListsMismatch);

  const TIndexChoice choice =
      ChooseSortIndex(SortIndexesOf(holder, subBase), request.IndexName, GI_Date);
  if (choice.UnknownName) return fail(TPositionGamesStatus::UnknownIndex);
  TBaseSorting* index = result.Index = choice.Index;
  // A search text needs an index to give its ranges.
  if (request.Find && index == nullptr) return fail(TPositionGamesStatus::FindNeedsIndex);

  TPositionGames found = GamesAtPosition(lists, request.Moves);
  if (!found.Error.empty()) {
    result.Error = found.Error;
    return fail(TPositionGamesStatus::BadMoves);
  }
  result.Records = std::move(found.Records);
  // Damaged starts as the lists' damage; rows that fail to read set it later.
  result.Damaged = result.ListsDamaged = found.Damaged;

  // With a search text only the games in the index's ranges.
  const std::uint32_t count = gameBase->GameCount();
  std::vector<char> allowed;
  if (request.Find) {
    // Flags indexed by game number, 1 to count; entries outside that are ignored.
    allowed.assign(std::size_t{count} + 1, 0);
    for (const TSortRange& r : SearchRanges(*index, *request.Find))
      for (std::uint32_t p = r.First; p != 0 && p <= r.Last; ++p) {
        const std::uint32_t id = index->EntryAt(p);
        if (id >= 1 && id <= count) allowed[id] = 1;
      }
  }
  TGameList games;  // in ascending game number, as united
  for (const TGameListEntry& e : found.Games)
    if (e.Game <= count && (allowed.empty() || allowed[e.Game])) games.push_back(e);
  const std::size_t first = std::min(request.First, games.size());
  // shown is an end index. With 100 games, First 90 and Limit 20, it is 100, so rows 90 to 99 are
  // listed.
  const std::size_t shown =
      request.Limit == 0 ? games.size() : std::min(first + request.Limit, games.size());
  result.Total = games.size();
  // The corners are summed over all the listed games, not only the rows shown.
  for (const TGameListEntry& e : games)
    result.Corners += static_cast<std::size_t>(std::popcount(e.Corners));
  // The rows shown in the order of the index: its entries are read from the first until the
  // rows are found (a common position needs few), each checked as it is read (it names a
  // game of the game base, once); games the index does not hold follow by number.
  if (index != nullptr && shown > 0) {
    TGameList ordered;
    ordered.reserve(shown);
    // Marks ids already met in the index: an id out of range or met before is a bad entry.
    std::vector<bool> seen(std::size_t{count} + 1, false);
    const auto listed = [&games](std::uint32_t id) {
      const auto at =
          std::lower_bound(games.begin(), games.end(), id,
                           [](const TGameListEntry& e, std::uint32_t g) { return e.Game < g; });
      return at != games.end() && at->Game == id ? &*at : nullptr;
    };
    // Reads index entries from the first, not from First, until there are shown games, since rows
    // before First need their places too.
    for (std::uint32_t p = 1; p <= index->EntryCount() && ordered.size() < shown; ++p) {
      const std::uint32_t id = index->EntryAt(p);
      if (id < 1 || id > count || seen[id]) {
        index->NoteBadEntry(p);
        continue;
      }
      seen[id] = true;
      if (const TGameListEntry* e = listed(id)) ordered.push_back(*e);
    }
    // The games the index never named fill up the rest, in game number order.
    for (const TGameListEntry& e : games) {
      if (ordered.size() >= shown) break;
      if (!seen[e.Game]) ordered.push_back(e);
    }
    // ordered holds exactly shown games, so only the front of games is replaced.
    std::copy(ordered.begin(), ordered.end(), games.begin());
  }

  for (std::size_t i = first; i < shown; ++i) {
    TPositionGameRow row;
    row.Number = i + 1;
    row.Entry = games[i];
    row.Corners = std::popcount(games[i].Corners);
    TGame game;
    InitGame(game);
    // The second TakeErrors clears the errors that a failed LoadGame leaves, since the && skips
    // the first call.
    row.Loaded = gameBase->LoadGame(games[i].Game, game) && gameBase->TakeErrors() == 0;
    gameBase->TakeErrors();
    // The fields are taken whether or not the load succeeded.
    for (TGameInfoElement element : kPositionGameColumns)
      row.Fields.push_back(ElementText(game, element));
    // The origin's file name is a text of the string base too: a failed read is damage.
    if (!gameBase->ReadOrigin(games[i].Game, row.Origin) || gameBase->TakeErrors() != 0)
      row.Loaded = false;
    if (!row.Loaded) result.Damaged = true;
    FreeGame(game);
    result.Rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace kessaro
