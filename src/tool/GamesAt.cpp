// The games reaching a position: the joseki net's game lists (".ngl" beside the net) give the
// games, the game base their records, and a sort index of the game base's sub base their order
// (the date index unless one is named). Moves are SGF points of the board ("pd"), in any
// corner, orientation and order, colours alternating from Black unless written "B[pd]".

#include "tool/GamesAt.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "bases/BaseHolder.h"
#include "bases/BaseSorting.h"
#include "bases/DatabaseBuilder.h"
#include "bases/PositionGames.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "tool/HomeDamage.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

std::optional<TMoveWord> ParseBoardMove(const std::string& text, bool& white) {
  std::string point = text;
  if (text.size() == 5 && (text[0] == 'B' || text[0] == 'W') && text[1] == '[' && text[4] == ']') {
    white = text[0] == 'W';
    point = text.substr(2, 2);
  }
  if (point.size() != 2 || point[0] < 'a' || point[0] > 's' || point[1] < 'a' || point[1] > 's')
    return std::nullopt;
  return MakeMove(point[0] - 'a', point[1] - 'a', white);
}

std::string Text(const TGame& game, TGameInfoElement element) {
  const TLangText t = ElementText(game, element);
  return ToUtf8(t.Language, t.Text);
}

int Fail(const ToolIo& io, int status, const std::string& text) {
  io.err << "kessaro-tool games: " << text << "\n";
  return status;
}

}  // namespace

// The entry ranges whose keys start with the text: a plain ASCII text in each language of
// the language table, any other in English; overlapping ranges are merged.
std::vector<TSortRange> GamesSearchRanges(TBaseSorting& index, const std::string& utf8) {
  std::vector<TLanguage> languages;
  if (IsPlainAscii(utf8)) {
    for (int i = 1; i < kLanguageTableSize; ++i) languages.push_back(LanguageTable()[i].LangID);
  } else {
    languages.push_back(kEnglish);
  }
  std::vector<TSortRange> ranges;
  for (TLanguage language : languages) {
    const std::string text = FromUtf8(language, utf8);
    const TSortRange r =
        index.FindRange(TBaseSorting::FormatKey(index.KeyElement(0), text, language));
    if (!r.Empty()) ranges.push_back(r);
  }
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

int RunGamesAt(const ToolIo& io, const TGamesAtArgs& a) {
  std::vector<TMoveWord> moves;
  bool white = false;
  for (const std::string& m : a.Moves) {
    const auto move = ParseBoardMove(m, white);
    if (!move) return Fail(io, kExitUsage, "not a move: " + m);
    moves.push_back(*move);
    white = !(*move & kWhiteBit);
  }
  if (moves.empty()) return Fail(io, kExitUsage, "--at needs at least one move");

  TBaseHolder holder;
  holder.SetReadOnly(true);
  WatchHomeDamage(io, "games", holder);
  FinishInterruptedBuilds(a.Home);
  holder.ApplyStartDirs(DefaultHolderDirs(a.Home));
  TSubNety* net = holder.JosekiNet();
  TGameBase* gameBase = holder.GameBase();
  TSubBase* subBase = holder.GameBaseSubBase();
  if (net == nullptr || gameBase == nullptr || subBase == nullptr)
    return Fail(io, kExitCheckFailed, "no joseki net with a game base found under " + a.Home);
  std::string listsFile = net->Net()->FileName();
  listsFile = listsFile.substr(0, listsFile.size() - std::min<std::size_t>(4, listsFile.size())) +
              kGameListExt;
  TGameLists lists;
  if (!lists.Open(listsFile))
    return Fail(io, kExitCheckFailed, "cannot read the game lists " + listsFile);
  if (lists.NetIdentity() != net->Net()->Identity() ||
      lists.GameBaseIdentity() != gameBase->Identity())
    return Fail(io, kExitCheckFailed,
                "the game lists " + listsFile + " belong to another net or game base");

  // The sort index: the one named, else the first keyed by date, else the first.
  std::vector<TBaseSorting*> indexes;
  for (std::size_t i = 0; i < holder.SubBaseCount(); ++i)
    if (holder.SubBaseAt(i) == subBase) indexes = holder.SortingsOf(i);
  TBaseSorting* index = nullptr;
  for (TBaseSorting* s : indexes)
    if (a.IndexName.empty() ? s->KeyElement(0) == GI_Date : s->Name() == a.IndexName) {
      index = s;
      break;
    }
  if (index == nullptr && !a.IndexName.empty())
    return Fail(io, kExitUsage, "no index " + a.IndexName + " for the game base");
  if (index == nullptr && !indexes.empty()) index = indexes.front();
  if (a.Find != nullptr && index == nullptr)
    return Fail(io, kExitUsage, "--find needs a sort index; the game base has none");

  const TPositionGames found = GamesAtPosition(lists, moves);
  if (!found.Error.empty()) return Fail(io, kExitUsage, found.Error);

  // The games in index order (games the index does not hold last, by number); with --find
  // only those in the ranges of the text.
  const std::uint32_t count = gameBase->GameCount();
  constexpr std::uint32_t kUnranked = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> rank;
  std::vector<char> allowed;
  if (index != nullptr) {
    rank.assign(std::size_t{count} + 1, kUnranked);
    for (std::uint32_t p = 1; p <= index->EntryCount(); ++p) {
      const std::uint32_t id = index->EntryAt(p);
      if (id >= 1 && id <= count && rank[id] == kUnranked) rank[id] = p;
    }
  }
  if (a.Find != nullptr) {
    allowed.assign(std::size_t{count} + 1, 0);
    for (const TSortRange& r : GamesSearchRanges(*index, *a.Find))
      for (std::uint32_t p = r.First; p != 0 && p <= r.Last; ++p) {
        const std::uint32_t id = index->EntryAt(p);
        if (id >= 1 && id <= count) allowed[id] = 1;
      }
  }
  TGameList games;
  for (const TGameListEntry& e : found.Games)
    if (e.Game <= count && (allowed.empty() || allowed[e.Game])) games.push_back(e);
  auto rankOf = [&](std::uint32_t g) { return rank.empty() ? g : rank[g]; };
  const std::size_t shown = a.Limit == 0 ? games.size() : std::min(a.Limit, games.size());
  std::partial_sort(games.begin(), games.begin() + static_cast<std::ptrdiff_t>(shown), games.end(),
                    [&](const TGameListEntry& x, const TGameListEntry& y) {
                      const std::uint32_t rx = rankOf(x.Game), ry = rankOf(y.Game);
                      return rx != ry ? rx < ry : x.Game < y.Game;
                    });
  std::size_t corners = 0;
  for (const TGameListEntry& e : games)
    corners += static_cast<std::size_t>(std::popcount(e.Corners));

  json rows = json::array();
  if (!a.Json) {
    io.out
        << games.size() << " games (" << corners << " corners) reached the position after "
        << moves.size() << (moves.size() == 1 ? " move" : " moves") << ", "
        << (index == nullptr ? std::string("in game order") : "index " + index->Name())
        << "\n#\tgame\tmove\tcorners\tBlack\tBlack rank\tWhite\tWhite rank\tDate\tEvent\tResult\n";
  }
  bool damaged = found.Damaged;
  for (std::size_t i = 0; i < shown; ++i) {
    const TGameListEntry& e = games[i];
    TGame game;
    InitGame(game);
    const bool loaded = gameBase->LoadGame(e.Game, game);
    if (!loaded) damaged = true;
    gameBase->TakeErrors();
    const std::string fields[] = {Text(game, GI_BlackPlayer), Text(game, GI_BlackRank),
                                  Text(game, GI_WhitePlayer), Text(game, GI_WhiteRank),
                                  Text(game, GI_Date),        Text(game, GI_Event),
                                  Text(game, GI_Result)};
    const int cornerCount = std::popcount(e.Corners);
    TGameOrigin origin;
    gameBase->ReadOrigin(e.Game, origin);
    if (a.Json) {
      rows.push_back({{"number", i + 1},
                      {"game", e.Game},
                      {"move", e.MoveNumber},
                      {"corners", cornerCount},
                      {"loaded", loaded},
                      {"black", fields[0]},
                      {"blackRank", fields[1]},
                      {"white", fields[2]},
                      {"whiteRank", fields[3]},
                      {"date", fields[4]},
                      {"event", fields[5]},
                      {"result", fields[6]},
                      {"file", origin.FileName},
                      {"gameInFile", origin.GameInFile}});
    } else {
      io.out << i + 1 << "\t" << e.Game << "\t" << e.MoveNumber << "\t" << cornerCount;
      for (const std::string& f : fields) io.out << "\t" << f;
      io.out << "\n";
    }
    FreeGame(game);
  }
  if (a.Json) {
    json movesJson = json::array();
    for (const std::string& m : a.Moves) movesJson.push_back(m);
    const json report = {{"at", movesJson},
                         {"records", found.Records},
                         {"total", games.size()},
                         {"corners", corners},
                         {"index", index == nullptr ? json() : json(index->Name())},
                         {"find", a.Find == nullptr ? json() : json(*a.Find)},
                         {"damaged", damaged},
                         {"games", rows}};
    io.out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  }
  if (damaged) {
    io.err << "kessaro-tool games: some games or lists could not be read whole\n";
    return kExitCheckFailed;
  }
  return HomeDamageStatus(io, "games", holder, net, kExitOk);
}

}  // namespace kessaro::tool
