#include "bases/DatabaseBuilder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bases/BuildCommit.h"
#include "bases/BuildFiles.h"
#include "bases/BuildGames.h"
#include "bases/BuildNetGraph.h"
#include "bases/BuildRecords.h"
#include "bases/GameBase.h"
#include "platform/DateTime.h"

// The build runs in stages, each in a unit of its own: the games read in file order
// (BuildGames), the net graph (BuildNetGraph), the records and rings numbered (BuildRecords),
// the files written into a temporary folder (BuildFiles), and the files moved into place
// (BuildCommit).

namespace kessaro {

namespace fs = std::filesystem;

namespace {

// The temporary files of a build, in its folder.
struct TBuildSpills {
  TSpillFile GameMoves;
  TSortKeySpill GameKeys, BaseKeys;
  bool Create(const std::string& folder) {
    return GameMoves.Create(folder + "moves.tmp") && GameKeys.Create(folder + "keys.tmp") &&
           BaseKeys.Create(folder + "base-keys.tmp");
  }
  bool Good() const { return GameMoves.Good() && GameKeys.Good() && BaseKeys.Good(); }
};

bool Fail(TBuildSummary& summary, const std::string& text) {
  summary.Error = text;
  return false;
}

class TStopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }

 private:
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// The options' own faults, before anything is touched; empty when there is none.
std::string CheckOptions(const TBuildOptions& options) {
  const int w = options.RegionWidth, h = options.RegionHeight;
  if (w < 1 || h < 1 || w > 19 || h > 19 || !IsValidRegion(MakeRegion(rkCorner, w, h)))
    return "the region must be a corner of 1 to 19 lines each way";
  if (options.Name.empty() || options.Name.find_first_of("/\\") != std::string::npos ||
      options.Name == "." || options.Name == "..")
    return "the name must be a plain file name";
  return {};
}

// The games, taken into the net file by file in file order, with the reading counts of the
// summary and a progress report after every file.
void ReadIntoNet(const std::vector<std::string>& files, const TBuildOptions& options,
                 std::vector<TKeptGame>& games, TNetGraph& graph, TGameBaseWriter& gameBase,
                 TBuildSpills& spills, TBuildSummary& summary, const TStopwatch& clock) {
  TBuildProgress progress;
  progress.FilesTotal = files.size();
  auto take = [&](TFilePart& part) {
    // Every game into the game base, in file order; the used ones learn their numbers.
    std::vector<std::uint32_t> numbers(part.BaseGames.size(), 0);
    for (std::size_t i = 0; i < part.BaseGames.size(); ++i) {
      TGameBaseItem& item = part.BaseGames[i];
      numbers[i] = gameBase.Add(item.Game, item.Moves, {part.File, item.GameInFile, item.Offset});
      if (numbers[i] != 0) spills.BaseKeys.Add(item.SortKeys);
    }
    part.BaseGames.clear();
    for (TGameEntry& g : part.Games)
      g.BaseNumber = g.BaseNumber < numbers.size() ? numbers[g.BaseNumber] : 0;
    const auto offset = static_cast<std::uint32_t>(games.size());
    for (TCornerSeq& seq : part.Seqs) seq.Game += offset;
    // A game's moves and keys wait on disk until the files are written.
    for (const TGameEntry& g : part.Games) {
      TKeptGame kept;
      kept.MovesAt = spills.GameMoves.Bytes();
      kept.MoveCount = static_cast<std::uint32_t>(g.Moves.size());
      spills.GameMoves.AppendBytes(g.Moves.data(), g.Moves.size() * sizeof(TVarMove));
      spills.GameKeys.Add(g.SortKeys);
      kept.VarNumber = g.VarNumber;
      kept.BaseNumber = g.BaseNumber;
      kept.BlackRank = g.BlackRank;
      kept.WhiteRank = g.WhiteRank;
      kept.Category = static_cast<std::uint8_t>(g.Category);
      kept.Winner = static_cast<std::uint8_t>(g.Winner);
      games.push_back(kept);
    }
    part.Games.clear();
    const TBuildSummary& c = part.Counts;
    summary.FilesRejected += c.FilesRejected;
    summary.GamesRejected += c.GamesRejected;
    summary.ReaderNotes.insert(summary.ReaderNotes.end(), c.ReaderNotes.begin(),
                               c.ReaderNotes.end());
    summary.Games += c.Games;
    summary.GamesUsed += c.GamesUsed;
    for (std::size_t k = 0; k < c.GamesByCategory.size(); ++k)
      summary.GamesByCategory[k] += c.GamesByCategory[k];
    summary.GamesNotNineteen += c.GamesNotNineteen;
    summary.Corners += c.Corners;
    summary.CornersSetup += c.CornersSetup;
    summary.CornersEndedBySetup += c.CornersEndedBySetup;
    graph.AddSequences(part.Seqs);
    ++progress.FilesDone;
    progress.Games = summary.Games;
    progress.Seconds = clock.Seconds();
    if (options.Progress) options.Progress(progress);
  };
  ReadFilesInOrder(files, options.RegionWidth, options.RegionHeight, options.Jobs, take,
                   options.GameBase, options.Professional);
  summary.FilesRead = files.size();
  if (files.empty()) {
    std::vector<TCornerSeq> none;
    graph.AddSequences(none);  // the empty corner alone
  }
}

bool Build(const std::vector<std::string>& files, const std::string& homeIn,
           const TBuildOptions& options, TBuildSummary& summary) {
  const TStopwatch clock;
  summary = TBuildSummary{};
  if (std::string fault = CheckOptions(options); !fault.empty()) return Fail(summary, fault);

  // The home, locked for this build, with what earlier builds left finished first.
  const std::string home = HomeFolder(homeIn);
  std::error_code ec;
  fs::create_directories(home, ec);
  if (!fs::is_directory(home, ec)) return Fail(summary, "cannot create the home folder " + homeIn);
  // One build at a time in a home: the lock is held until the files are in place.
  const THomeLock lock(home);
  if (!lock.Held()) {
    if (errno == EWOULDBLOCK) return Fail(summary, "another build is writing into " + homeIn);
    std::string why = std::strerror(errno);
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return Fail(summary, "cannot write " + homeIn + ": " + why);
  }
  FinishBuildsLocked(home);

  // Nothing of the folder stays unless its files are complete and listed.
  TBuildFolder folder(home, options.Name);
  fs::remove_all(folder.Path(), ec);
  fs::create_directories(folder.Path() + kGameBaseDir, ec);
  TGameBaseWriter gameBase;
  if (ec || (options.GameBase && !gameBase.Create(folder.Path() + kBuildGameBase, Now())))
    return Fail(summary, "cannot write into " + homeIn);

  std::vector<TKeptGame> games;
  TBuildSpills spills;
  if (!spills.Create(folder.Path())) return Fail(summary, "cannot write into " + homeIn);
  TNetGraph graph(options.RegionWidth, options.RegionHeight, options.MinGames, games);
  // The steps of the walks, a dozen bytes each and hundreds a game, wait on disk for the game
  // lists.
  TSpillFile passes, sequences;
  if (!sequences.Create(folder.Path() + "sequences.tmp"))
    return Fail(summary, "cannot write into " + homeIn);
  graph.SetSequenceFile(&sequences);
  if (options.GameBase) {
    if (!passes.Create(folder.Path() + "passes.tmp"))
      return Fail(summary, "cannot write into " + homeIn);
    graph.SetPassFile(&passes);
  }
  ReadIntoNet(files, options, games, graph, gameBase, spills, summary, clock);
  if (!spills.Good() || !sequences.Good()) return Fail(summary, "cannot write into " + homeIn);
  sequences.Remove();
  // Input of which the reader kept no game would replace the database with an empty one.
  if (!files.empty() && summary.Games == 0)
    return Fail(summary, "no game could be read from the input (" +
                             std::to_string(summary.FilesRejected) + " files and " +
                             std::to_string(summary.GamesRejected) +
                             " games rejected by the reader)");
  summary.GameBaseGames = gameBase.Count();
  if (options.GameBase && !gameBase.Finish()) return Fail(summary, "cannot write the game base");
  TNetLayout layout = LayOutNet(graph, games);

  TWrittenFiles written;
  std::string error;
  if (!WriteBuildFiles(folder.Path(), homeIn,
                       {options, graph, layout, games, summary, spills.GameMoves, spills.GameKeys,
                        spills.BaseKeys, &passes},
                       written, error) ||
      !MoveIntoPlace(home, homeIn, folder, written.Files, error))
    return Fail(summary, error);
  for (const std::string& f : written.Files)
    summary.Files.emplace_back(f, fs::file_size(home + f, ec));

  summary.NetRecords = written.NetRecords;
  summary.MoveNodes = layout.MoveNodes();
  summary.Positions = layout.Expanded;
  summary.Transpositions = layout.Rings;
  summary.GameReferences = layout.GameRefs;
  summary.Variations = layout.Referenced.size();
  summary.Seconds = clock.Seconds();
  return true;
}

}  // namespace

bool BuildDatabase(const std::vector<std::string>& files, const std::string& homeIn,
                   const TBuildOptions& options, TBuildSummary& summary) {
  std::error_code ec;
  const std::string home = HomeFolder(homeIn);
  const bool existed = fs::exists(home, ec);
  const bool built = Build(files, homeIn, options, summary);
  // A failed build leaves no home of its own making: it is empty once its lock and temporary
  // folder are gone, and removing a folder that is not empty does nothing.
  if (!built && !existed) fs::remove(home, ec);
  return built;
}

}  // namespace kessaro
