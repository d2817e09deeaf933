// kessaro-tool games HOME [--joseki] [--index NAME] [--find TEXT] [--limit N] [--json]: loads the
// user home through the base holder and lists the games of its game base (or, with --joseki or in
// a home without a game base, the joseki sub base's variations), in the order of a sort index
// (the first of the sub base unless one is named) or of the sub base itself, optionally only
// the entries whose key starts with TEXT, only the first N with a limit; one row of the
// default games list columns per game. Only the rows printed are read.
// A variation has no game record: its row holds only its number and identifier.
// Exit status 1 when a file of the home failed its checks (each told on stderr).

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/SubBase.h"
#include "lists/GamesQuery.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "tool/GamesAt.h"
#include "tool/HomeDamage.h"
#include "tool/OpenHome.h"
#include "tool/Tool.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

std::string Hex8(std::uint32_t v) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(v));
  return buffer;
}

int RunGames(const ToolIo& io, const std::string& home, const std::string& indexName,
             const std::optional<std::string>& find, std::size_t limit, bool asJson, bool joseki) {
  TBaseHolder holder;
  OpenHome(holder, io, "games", home, THomeAccess::Look);
  TSubNety* net = holder.JosekiNet();
  const TGamesListSource source = GamesListSource(holder, joseki);
  if (source.SubBase == nullptr) {
    io.err << "kessaro-tool games: no joseki sub base found under " << home << "\n";
    return kExitCheckFailed;
  }
  const TIndexChoice choice = ChooseSortIndex(source.Indexes, indexName);
  if (choice.UnknownName) {
    io.err << "kessaro-tool games: no index " << indexName << " for the listed sub base;";
    for (TBaseSorting* s : source.Indexes) io.err << " " << s->Name();
    if (source.Indexes.empty()) io.err << " it has none";
    io.err << "\n";
    return kExitUsage;
  }
  TBaseSorting* index = choice.Index;
  if (find && index == nullptr) {
    io.err << "kessaro-tool games: --find needs a sort index; the listed sub base has none\n";
    return kExitUsage;
  }
  TGamesListQuery query(*source.SubBase, index, find, limit);
  const std::vector<TGamesListRow> rows = query.Page(0, query.Count());

  const TGameInfoElementOrder& columns = query.Columns();
  json games = json::array();
  if (!asJson) {
    io.out << "sub base " << Hex8(source.SubBase->Identity()) << ", "
           << (index == nullptr ? std::string("no index") : "index " + index->Name()) << ", "
           << query.Total() << " games";
    if (rows.size() < query.Total()) io.out << ", the first " << rows.size() << " listed";
    io.out << "\n";
    io.out << "#\tid";
    for (TGameInfoElement c : columns) io.out << "\t" << ElementName(c);
    io.out << "\n";
  }
  std::size_t unreadable = 0;
  for (const TGamesListRow& row : rows) {
    json cells = json::object();
    std::string line = std::to_string(row.Number) + "\t" + Hex8(row.Id);
    if (row.Unreadable) ++unreadable;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (row.Unreadable) {
        if (c == 0) line += std::string("\t") + kUnreadableRecord;
        continue;
      }
      const std::optional<TLangListItem>& cell = row.Cells[c];
      const std::string text = cell ? ToUtf8(cell->Language, cell->Text) : "";
      if (cell) cells[ElementName(columns[c])] = text;
      line += "\t" + text;
    }
    if (asJson)
      games.push_back({{"number", row.Number},
                       {"id", Hex8(row.Id)},
                       {"loaded", row.Loaded},
                       {"unreadable", row.Unreadable},
                       {"cells", cells}});
    else
      io.out << line << "\n";
  }
  if (asJson) {
    json names = json::array();
    for (TGameInfoElement c : columns) names.push_back(ElementName(c));
    json indexNames = json::array();
    for (TBaseSorting* s : source.Indexes) indexNames.push_back(s->Name());
    const json report = {{"subBase", Hex8(source.SubBase->Identity())},
                         {"index", index == nullptr ? json() : json(index->Name())},
                         {"indexes", indexNames},
                         {"find", find ? json(*find) : json()},
                         {"total", query.Total()},
                         {"columns", names},
                         {"games", games}};
    io.out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  }
  if (unreadable != 0)
    io.err << "kessaro-tool games: damaged: " << unreadable << " game records could not be read\n";
  return HomeDamageStatus(io, "games", holder, net, unreadable != 0 ? kExitCheckFailed : kExitOk);
}

}  // namespace

void AddGamesCommand(CLI::App& app, ToolContext& ctx) {
  auto* cmd = app.add_subcommand("games", "List the games of the game base of a user home");
  auto home = std::make_shared<std::string>();
  auto indexName = std::make_shared<std::string>();
  auto find = std::make_shared<std::string>();
  auto asJson = std::make_shared<bool>(false);
  cmd->add_option("HOME", *home, "User home with the folders Net, Sub Base, Vars Base, Index")
      ->required();
  cmd->add_option("--index", *indexName, "Name of the sort index to list in (default: the first)");
  auto* findOption =
      cmd->add_option("--find", *find, "List only the games whose index key starts with TEXT");
  cmd->add_flag("--json", *asJson, "Write the list as JSON");
  auto joseki = std::make_shared<bool>(false);
  cmd->add_flag("--joseki", *joseki,
                "List the joseki sub base's variations instead of the game base's games");
  auto at = std::make_shared<std::vector<std::string>>();
  auto* atOption = cmd->add_option("--at", *at,
                                   "List the games that reached the corner position after these "
                                   "moves (SGF points, any corner and order)");
  auto limit = std::make_shared<std::size_t>(0);
  cmd->add_option("--limit", *limit, "List only the first N games");
  cmd->callback([&ctx, home, indexName, find, asJson, findOption, joseki, at, atOption, limit] {
    const bool hasFind = findOption->count() > 0;
    if (atOption->count() > 0) {
      ctx.run = [&ctx, home, indexName, find, asJson, hasFind, at, limit] {
        return RunGamesAt(ctx.io, {*home, *indexName, *at,
                                   hasFind ? std::optional(*find) : std::nullopt, *limit, *asJson});
      };
      return;
    }
    ctx.run = [&ctx, home, indexName, find, asJson, hasFind, joseki, limit] {
      return RunGames(ctx.io, *home, *indexName, hasFind ? std::optional(*find) : std::nullopt,
                      *limit, *asJson, *joseki);
    };
  });
}

}  // namespace kessaro::tool
