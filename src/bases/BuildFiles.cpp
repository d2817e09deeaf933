#include "bases/BuildFiles.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "bases/BaseSorting.h"
#include "bases/GameBase.h"
#include "bases/GameLists.h"
#include "bases/HomeFolders.h"
#include "bases/Nety.h"
#include "bases/Statistic.h"
#include "bases/SubBase.h"
#include "bases/SubNety.h"
#include "bases/VarsBase.h"
#include "platform/DateTime.h"

namespace kessaro {

namespace fs = std::filesystem;

namespace {

const std::string kVarsBase = HomeFile(kVarsBaseDir, "Vars");

// The steps of the writing stage, in the order they run; each returns false with the error
// set. The variations base may be written on a thread of its own, joined before the sub base
// reads it back and at the latest when the writer goes.
class TFileWriter {
 public:
  TFileWriter(const std::string& folder, const TBuildContents& contents)
      : folder_(folder),
        c_(contents),
        name_(contents.Options.Name),
        netFile_(HomeFile(kNetDir, name_ + ".net")),
        sbsFile_(HomeFile(kSubBaseDir, name_ + ".sbs")),
        snsFile_(HomeFile(kSubBaseDir, name_ + ".sns")),
        stcFile_(HomeFile(kSubBaseDir, name_ + ".stc")) {}
  ~TFileWriter() {
    JoinVars();
    JoinIndexes();
  }
  TFileWriter(const TFileWriter&) = delete;
  TFileWriter& operator=(const TFileWriter&) = delete;

  bool Write(const std::string& homeText, TWrittenFiles& written) {
    if (!CreateFolders(homeText)) return false;
    now_ = Now();
    StartVars();
    if (!WriteNet() || !WriteStatistic()) return false;
    JoinVars();
    if (!varsError_.empty()) return Fail(varsError_);
    const bool gameBase = c_.Options.GameBase;
    if (!WriteSubBaseAndSubNet() || !CloseStatistic()) return false;
    TakeListInputs(gameBase);
    if (gameBase && !WriteGameSubBase()) return false;
    // The sort indexes need only the keys and the identities: with more than one job they are
    // written beside the game lists.
    StartIndexes();
    const bool lists = !gameBase || WriteGameListsFile();
    JoinIndexes();
    if (!lists) return false;
    if (!indexError_.empty()) return Fail(indexError_);
    written.Files = {netFile_, sbsFile_, snsFile_, stcFile_};
    for (const char* ext : {".vpb", ".vim", ".vdm"}) written.Files.push_back(kVarsBase + ext);
    written.Files.insert(written.Files.end(), indexFiles_.begin(), indexFiles_.end());
    if (gameBase) {
      for (const char* ext : {kGameBaseExt, ".str", ".sid"})
        written.Files.push_back(kBuildGameBase + ext);
      written.Files.push_back(gameSbsFile_);
      written.Files.push_back(gameListsFile_);
      written.Files.insert(written.Files.end(), gameIndexFiles_.begin(), gameIndexFiles_.end());
    }
    written.NetRecords = netRecords_;
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& text) {
    error_ = text;
    return false;
  }

  bool CreateFolders(const std::string& homeText) {
    std::error_code ec;
    for (const char* dir : kHomeDirs) {
      fs::create_directories(folder_ + dir, ec);
      if (ec) return Fail("cannot write into " + homeText + ": " + ec.message());
    }
    return true;
  }

  void StartIndexes() {
    if (c_.Options.Jobs > 1)
      indexWriter_ = std::thread([this] { WriteAllSortIndexes(); });
    else
      WriteAllSortIndexes();
  }
  void JoinIndexes() {
    if (indexWriter_.joinable()) indexWriter_.join();
  }
  // Sets indexError_ only: it may run on the thread of its own.
  void WriteAllSortIndexes() {
    if (WriteSortIndexes() && c_.Options.GameBase) WriteGameSortIndexes();
  }

  void StartVars() {
    if (c_.Options.Jobs > 1)
      varsWriter_ = std::thread([this] { WriteVars(); });
    else
      WriteVars();
  }
  void JoinVars() {
    if (varsWriter_.joinable()) varsWriter_.join();
  }
  // Sets varsError_ only: it may run on the thread of its own.
  void WriteVars() {
    TVarsBase vars;
    vars.SetReadOnly(false);
    if (!vars.Open(folder_ + kVarsBase)) {
      varsError_ = "cannot create the variations base";
      return;
    }
    const TMatrix empty(361, kCellEmpty);
    TVarMoves moves;
    for (std::uint32_t g : c_.Layout.Referenced) {
      const TKeptGame& game = c_.Games[g];
      moves.resize(game.MoveCount);
      if (!c_.GameMoves.ReadAt(game.MovesAt, moves.data(), moves.size() * sizeof(TVarMove))) {
        varsError_ = "cannot read back the moves of the games";
        return;
      }
      if (vars.AppendVariation(empty, MakeRegion(rkWholeBoard, 19, 19), moves) == 0) {
        varsError_ = "cannot write the variations base";
        return;
      }
    }
    vars.Close();
  }

  bool WriteNet() {
    const int w = c_.Options.RegionWidth, h = c_.Options.RegionHeight;
    TNetyFile net;
    net.SetReadOnly(false);
    if (!net.CreateNew(folder_ + netFile_)) return Fail("cannot create " + netFile_);
    net.Header().SetCreated(now_);
    net.Header().SetRegion(rkCorner, w, h);
    net.Header().SetStartPosition(TMatrix(static_cast<std::size_t>(w * h), kCellEmpty));
    net.Header().SetNetFlags(netOffered | netColourInversion);
    net.Header().SetDescription("Corner joseki of " + std::to_string(c_.Counts.GamesUsed) +
                                " games (" + std::to_string(c_.Counts.Corners) + " corners of " +
                                std::to_string(w) + " x " + std::to_string(h) + ") from " +
                                std::to_string(c_.Counts.FilesRead) +
                                " SGF files; followed while at least " +
                                std::to_string(c_.Options.MinGames) + " games play on");
    net.ComputeStartSymmetry();
    for (const NetRecord& n : c_.Layout.Nodes) net.WriteNode(n);
    for (const auto& [record, kind] : c_.Layout.Extra) net.WriteRecord(record, kind);
    c_.Layout.ReleaseRecords();
    netRecords_ = net.NodeCount();
    const std::uint32_t errors = net.TakeErrors();
    net.Close();
    if (errors != 0) return Fail("cannot write " + netFile_);
    return true;
  }

  // The statistic stays open until the sub-net, its owner, exists.
  bool WriteStatistic() {
    stats_.SetReadOnly(false);
    stats_.Open(folder_ + stcFile_);
    if (!stats_.Active()) return Fail("cannot create " + stcFile_);
    stats_.SetCounterCount(kStatCategories);
    // Written through a mapping: a record is a few bytes and there is one per move record.
    stats_.SetMapped(true);
    stats_.WriteRecord(0, c_.Graph.RootStats());
    const std::uint32_t moveNodes = c_.Layout.MoveNodes();
    for (std::uint32_t r = 1; r <= moveNodes; ++r)
      stats_.WriteRecord(r, c_.Graph.Stats(c_.Layout.RecordEdge[r - 1]));
    // Junctions and game references count nothing, but every record has its entry.
    if (netRecords_ > moveNodes) stats_.WriteRecord(netRecords_, StatRecord{});
    return true;
  }

  bool CloseStatistic() {
    stats_.SetOwnerIdentity(subNetIdentity_);
    const std::uint32_t errors = stats_.TakeErrors();
    stats_.Close();
    if (errors != 0) return Fail("cannot write " + stcFile_);
    return true;
  }

  // The sub base over the variations base and the sub-net over it and the net, each created,
  // closed and read back for its identity.
  bool WriteSubBaseAndSubNet() {
    TVarsBase vars;
    TNetyFile net;
    if (!vars.Open(folder_ + kVarsBase) || !net.Open(folder_ + netFile_))
      return Fail("cannot read back the net and the variations base");
    {
      TSubBase sub;
      sub.SetReadOnly(false);
      if (!sub.CreateNew(folder_ + sbsFile_) || !sub.Bind(nullptr, nullptr, &vars))
        return Fail("cannot create " + sbsFile_);
      sub.SetMenuName("Variations\\" + name_);
      sub.Close();
    }
    TSubBase sub;
    if (!sub.Open(folder_ + sbsFile_)) return Fail("cannot read back " + sbsFile_);
    subBaseIdentity_ = sub.Identity();
    netIdentity_ = net.Identity();
    const auto totalMoves = static_cast<std::int64_t>(c_.Graph.TotalSteps());
    {
      TSubNety subNet;
      subNet.SetReadOnly(false);
      if (!subNet.CreateNew(folder_ + snsFile_) || !subNet.Attach(&sub, &net, nullptr))
        return Fail("cannot create " + snsFile_);
      subNet.DropSelection();
      subNet.SetMenuPath("Joseki\\" + name_);
      subNet.SetNetName(name_);
      subNet.SetTotals(static_cast<std::int64_t>(c_.Graph.SequenceCount()),
                       static_cast<std::int64_t>(c_.Counts.GamesUsed), totalMoves);
      subNet.Close();
    }
    TSubNety subNet;
    if (!subNet.Open(folder_ + snsFile_)) return Fail("cannot read back " + snsFile_);
    subNetIdentity_ = subNet.Identity();
    return true;
  }

  // The games of the variations base in key order (the same keys in the order of their
  // variation numbers).
  bool WriteSortIndexes() {
    const auto referenced = static_cast<std::uint32_t>(c_.Layout.Referenced.size());
    const auto slotOf = [&](std::uint32_t g) { return c_.Games[g].VarNumber - 1; };
    for (std::size_t i = 0; i < kBuildSortIndexes; ++i) {
      indexFiles_.push_back(BuildSortIndexFile(name_, i));
      if (!WriteSortIndex(c_.GameKeys, i, slotOf, referenced, kVarGameIdFirst + 1, subBaseIdentity_,
                          indexFiles_.back()))
        return false;
    }
    return true;
  }

  // One sort index over `count` games whose keys `slotOf` picks from `keys`: entry ids from
  // `firstId` in slot order, entries in key order (equal keys in slot order).
  bool WriteSortIndex(TSortKeySpill& keys, std::size_t i,
                      const std::function<std::uint32_t(std::uint32_t)>& slotOf,
                      std::uint32_t count, std::uint32_t firstId, std::uint32_t owner,
                      const std::string& file) {
    TKeyColumn column;
    const auto fail = [this](const std::string& text) {
      indexError_ = text;
      return false;
    };
    if (!keys.Load(i, slotOf, count, column)) return fail("cannot read back the sort keys");
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t k = 0; k < count; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return column.Key(a) < column.Key(b);
    });
    TBaseSorting index;
    index.SetReadOnly(false);
    if (!index.Open(folder_ + file)) return fail("cannot create " + file);
    index.SetKeyElements(BuildSortIndexElements(i));
    index.SetOrderKey(static_cast<std::uint32_t>(i + 1));
    index.SetSubBaseIdentity(owner);
    for (std::uint32_t k : order) index.AddEntry(firstId + k, column.Key(k));
    index.Close();
    if (index.TakeErrors() != 0) return fail("cannot write " + file);
    return true;
  }

  // The sub base over the game base alone, every game selected.
  bool WriteGameSubBase() {
    TGameBase games;
    if (!games.Open(folder_ + kBuildGameBase)) return Fail("cannot read back the game base");
    {
      TSubBase sub;
      sub.SetReadOnly(false);
      if (!sub.CreateNew(folder_ + gameSbsFile_) || !sub.Bind(&games, nullptr, nullptr))
        return Fail("cannot create " + gameSbsFile_);
      for (std::uint32_t g = 1; g <= games.GameCount(); ++g) sub.SelectGame(spGame, g);
      sub.SetMenuName("Games\\" + name_);
      sub.Close();
    }
    gameBaseIdentity_ = games.Identity();
    TSubBase sub;
    if (!sub.Open(folder_ + gameSbsFile_) || !sub.Bind(&games, nullptr, nullptr))
      return Fail("cannot read back " + gameSbsFile_);
    gameSubBaseIdentity_ = sub.Identity();
    return true;
  }

  // The sort indexes of the game sub base, over every game of the game base.
  bool WriteGameSortIndexes() {
    const std::uint32_t count = c_.BaseKeys.Games();
    const auto slotOf = [](std::uint32_t g) { return g; };
    for (std::size_t i = 0; i < kBuildSortIndexes; ++i) {
      gameIndexFiles_.push_back(BuildSortIndexFile(name_ + " Games", i));
      if (!WriteSortIndex(c_.BaseKeys, i, slotOf, count, 1, gameSubBaseIdentity_,
                          gameIndexFiles_.back()))
        return false;
    }
    return true;
  }

  // What the game lists need of the net graph, taken so that the graph can go before the
  // sort indexes and the game lists are written: per move record the hash of the position
  // it reaches and its number of passes, per edge its record.
  void TakeListInputs(bool gameBase) {
    TNetGraph& graph = c_.Graph;
    if (gameBase) {
      const std::uint32_t moveNodes = c_.Layout.MoveNodes();
      recordHashes_.reserve(moveNodes);
      recordPasses_.reserve(moveNodes);
      for (std::uint32_t r = 1; r <= moveNodes; ++r) {
        const std::uint32_t e = c_.Layout.RecordEdge[r - 1];
        recordHashes_.push_back(PositionKeyHash(graph.Key(graph.To(e))));
        recordPasses_.push_back(graph.Count(e));
      }
      edgeRecords_.resize(graph.EdgeCount());
      for (std::uint32_t e = 0; e < graph.EdgeCount(); ++e) edgeRecords_[e] = graph.Record(e);
    }
    graph.Release();
  }

  // Per move record the games whose corner sequences passed it, and the position it reaches.
  // The passes come from their file in runs of records that fit a budget: with more than one
  // run they are first sorted into a file per run, so that each is read whole once.
  bool WriteGameListsFile() {
    TGameListsContents lists;
    lists.NetIdentity = netIdentity_;
    lists.GameBaseIdentity = gameBaseIdentity_;
    lists.RegionWidth = c_.Options.RegionWidth;
    lists.RegionHeight = c_.Options.RegionHeight;
    const std::uint32_t moveNodes = c_.Layout.MoveNodes();
    lists.PositionHashes = std::move(recordHashes_);
    // The runs, planned by the edges' counts: bounds holds the first record of each, then
    // moveNodes + 1.
    std::uint64_t total = 0;
    for (std::uint32_t r = 1; r <= moveNodes; ++r) total += recordPasses_[r - 1];
    const std::uint64_t runPasses =
        std::max({c_.Options.ListRunEntries, total / 128 + 1, std::uint64_t{1}});
    std::vector<std::uint32_t> bounds{1};
    std::uint64_t inRun = 0;
    for (std::uint32_t r = 1; r <= moveNodes; ++r) {
      const std::uint64_t n = recordPasses_[r - 1];
      if (inRun > 0 && inRun + n > runPasses) {
        bounds.push_back(r);
        inRun = 0;
      }
      inRun += n;
    }
    bounds.push_back(moveNodes + 1);
    const std::size_t runs = bounds.size() - 1;
    TSpillFile& passes = *c_.Passes;
    std::vector<TEdgePass> buffer(std::size_t{1} << 16);
    // Calls `each` with the record of every pass of `file` that has one.
    auto scan = [&](TSpillFile& file, auto&& each) {
      if (!file.Rewind()) return false;
      while (const std::size_t n = file.Read(buffer.data(), buffer.size()))
        for (std::size_t i = 0; i < n; ++i) {
          const std::uint32_t e = buffer[i].Edge;
          const std::uint32_t r = e < edgeRecords_.size() ? edgeRecords_[e] : 0;
          if (r != 0 && r <= moveNodes) each(r, buffer[i]);
        }
      return file.Good();
    };
    std::vector<std::unique_ptr<TSpillFile>> parts;
    if (runs > 1) {
      for (std::size_t k = 0; k < runs; ++k) {
        parts.push_back(std::make_unique<TSpillFile>());
        if (!parts.back()->Create(folder_ + "passes-" + std::to_string(k) + ".tmp"))
          return Fail("cannot write " + gameListsFile_);
      }
      const bool read = scan(passes, [&](std::uint32_t r, const TEdgePass& p) {
        const auto k = std::upper_bound(bounds.begin(), bounds.end(), r) - bounds.begin() - 1;
        parts[static_cast<std::size_t>(k)]->Append(p);
      });
      passes.Remove();
      if (!read || !std::all_of(parts.begin(), parts.end(), [](auto& f) { return f->Good(); }))
        return Fail("cannot write " + gameListsFile_);
    }
    // The passes of the current run grouped by record (a counting sort), in file order.
    std::vector<TGameListEntry> grouped;
    std::vector<std::uint64_t> start;
    std::size_t run = 0;
    bool loaded = false, failed = false;
    auto load = [&](std::size_t k) {
      TSpillFile& file = runs > 1 ? *parts[k] : passes;
      const std::uint32_t first = bounds[k], last = bounds[k + 1];
      auto inRange = [&](std::uint32_t r) { return r >= first && r < last; };
      start.assign(std::size_t{last - first} + 1, 0);
      failed |= !scan(file, [&](std::uint32_t r, const TEdgePass&) {
        if (inRange(r)) ++start[r - first + 1];
      });
      for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
      std::vector<TGameListEntry>().swap(grouped);
      grouped.resize(start.back());
      std::vector<std::uint64_t> fill(start.begin(), start.end() - 1);
      failed |= !scan(file, [&](std::uint32_t r, const TEdgePass& p) {
        if (inRange(r)) grouped[fill[r - first]++] = {p.Game, p.MoveNumber, p.Corners};
      });
      if (runs > 1) parts[k]->Remove();
    };
    const auto listOf = [&](std::uint32_t r, TGameList& list) {
      if (r > moveNodes || failed) return;  // junctions and game references have no games
      if (!loaded || r >= bounds[run + 1]) {
        if (loaded) ++run;
        while (r >= bounds[run + 1]) ++run;
        load(run);
        loaded = true;
      }
      const std::uint32_t first = bounds[run];
      auto from = grouped.begin() + static_cast<std::ptrdiff_t>(start[r - first]);
      auto to = grouped.begin() + static_cast<std::ptrdiff_t>(start[r - first + 1]);
      // The walks mostly pass a record in game order already.
      const auto byGame = [](const TGameListEntry& a, const TGameListEntry& b) {
        return a.Game != b.Game ? a.Game < b.Game : a.MoveNumber < b.MoveNumber;
      };
      if (!std::is_sorted(from, to, byGame)) std::sort(from, to, byGame);
      for (auto it = from; it != to; ++it) {
        if (it->Game == 0) continue;  // a game the game base could not take
        if (!list.empty() && list.back().Game == it->Game)
          list.back().Corners = static_cast<std::uint8_t>(list.back().Corners | it->Corners);
        else
          list.push_back(*it);
      }
    };
    const bool wrote = WriteGameLists(folder_ + gameListsFile_, lists, netRecords_, listOf, now_);
    passes.Remove();
    if (!wrote || failed) return Fail("cannot write " + gameListsFile_);
    return true;
  }

  const std::string& folder_;
  const TBuildContents& c_;
  const std::string& name_;
  const std::string netFile_, sbsFile_, snsFile_, stcFile_;
  std::vector<std::string> indexFiles_, gameIndexFiles_;
  const std::string gameSbsFile_ = HomeFile(kSubBaseDir, name_ + " Games.sbs");
  const std::string gameListsFile_ = HomeFile(kNetDir, name_ + kGameListExt);
  std::uint32_t netIdentity_ = 0, gameBaseIdentity_ = 0;
  TDateTime now_{};
  std::thread varsWriter_, indexWriter_;
  std::string varsError_, indexError_;
  std::string error_;
  std::uint32_t netRecords_ = 0;
  std::vector<std::uint64_t> recordHashes_;
  std::vector<std::uint32_t> recordPasses_, edgeRecords_;
  std::uint32_t subBaseIdentity_ = 0, subNetIdentity_ = 0, gameSubBaseIdentity_ = 0;
  TStatistic stats_;
};

}  // namespace

bool WriteBuildFiles(const std::string& folder, const std::string& homeText,
                     const TBuildContents& contents, TWrittenFiles& written, std::string& error) {
  TFileWriter writer(folder, contents);
  if (writer.Write(homeText, written)) return true;
  error = writer.Error();
  return false;
}

}  // namespace kessaro
