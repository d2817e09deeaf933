// The builder's whole path from a hostile SGF file to a written home: read, corner sequences,
// net, statistic, variations base, game base with its sort indexes and game lists, the commit
// of the files. A build either fails whole (nothing is left behind) or writes a home that the
// holder opens without damage and whose joseki net, game lists and game base answer a walk.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "ScratchFile.h"
#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "bases/SubNety.h"
#include "lists/GamesQuery.h"
#include "records/BoardFormFunc.h"

using namespace kessaro;

namespace {

// Expands a bounded number of nodes breadth first.
void Walk(TSubNety* net) {
  if (net == nullptr) return;
  TSequence* root = NewNodeUnder(nullptr);
  net->ExpandRoot(root);
  std::vector<TSequence*> queue{root};
  for (std::size_t i = 0; i < queue.size() && queue.size() < 200; ++i)
    for (TSequence* c = queue[i]->FirstChild; c != nullptr && queue.size() < 200;
         c = c->NextSibling) {
      net->ExpandNode(c);
      queue.push_back(c);
    }
  ReleaseTree(root);
  net->TakeErrors();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string home = fuzz::ScratchFolder() + "/home";
  std::error_code ec;
  fs::remove_all(home, ec);
  fs::create_directories(home, ec);
  const std::string input = fuzz::ScratchFolder() + "/games.sgf";
  FILE* f = std::fopen(input.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  TBuildOptions options;
  options.MinGames = 1 + (size % 2);
  TBuildSummary summary;
  const bool built = BuildDatabase({input}, home, options, summary);
  // Whole or nothing: a failed build leaves no file and no temporary folder behind.
  if (!built) {
    if (!fs::is_empty(home, ec)) std::abort();
    return 0;
  }
  TBaseHolder holder;
  holder.ApplyStartDirs(DefaultHolderDirs(home));
  // What the builder wrote passes the holder's checks.
  for (const THolderDamage& damage : holder.Damage())
    if (damage.Kind != THolderDamage::dkPositionBase) std::abort();
  if (holder.JosekiNet() == nullptr) std::abort();
  Walk(holder.JosekiNet());
  // The game lists and the game base answer the games at the empty corner.
  TPositionGamesRequest request;
  request.Limit = 20;
  const TPositionGamesList games = GamesReachingPosition(holder, request);
  if (games.ListsDamaged) std::abort();
  const TGamesListSource source = GamesListSource(holder, false);
  if (source.SubBase != nullptr) {
    TGamesListQuery query(*source.SubBase, source.Indexes.empty() ? nullptr : source.Indexes[0]);
    query.Page(0, 20);
  }
  return 0;
}
