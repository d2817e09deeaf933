#pragma once
// Net windows over small nets written in the test: the net, its sub base (over a variations
// base, so that the user's moves from variations show), the sub-net, its statistics and a
// position base, all under one temporary folder. Windows run on the null canvas with a
// recording host.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bases/FakeSources.h"
#include "bases/HolderFixture.h"
#include "bases/PositionBase.h"
#include "display/NullGraphics.h"
#include "support/ByteFixtures.h"
#include "workspace/NetyForm.h"
#include "workspace/RecordingBoardHost.h"

namespace kessaro::test {

struct TNetWindowFixture {
  // Writes the files and opens them; false when one of them fails.
  bool Build(const std::string& name, const TNetSpec& shape,
             const std::map<std::uint32_t, StatRecord>& statistics, bool withBase = true) {
    Folder = TempPath(name);
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
    std::filesystem::create_directories(Folder);
    WriteNet(Folder + "/net.net", shape);
    if (!Net.Open(Folder + "/net.net")) return false;
    SubBase.Bind(nullptr, nullptr, &Vars);
    const std::uint32_t identity = WriteSubNet(Folder + "/net.sns", Net, SubBase, {});
    WriteStats(Folder + "/net.stc", identity, statistics);
    Stats.Open(Folder + "/net.stc");
    if (!Stats.Active() || !Sub.Open(Folder + "/net.sns") || !Sub.Attach(&SubBase, &Net, &Stats))
      return false;
    if (!withBase) return true;
    Base.SetReadOnly(false);
    return Base.Open(Folder + "/Data");
  }

  // A window as the workspace makes it: host, graphics, sub-net and position base.
  std::unique_ptr<TNetyForm> Open(TRecordingBoardHost& host, bool withBase = true) {
    auto form = std::make_unique<TNetyForm>(host, Graphics, &Sub, withBase ? &Base : nullptr);
    form->Initialize();
    return form;
  }

  // The user's moves stored at a position given by its moves from the empty region.
  TPosMoves StoredMoves(const std::vector<TMoveWord>& moves) {
    TPosMoves out;
    Base.FindMoves(Position(moves), Net.Header().RegionWord(), out);
    return out;
  }
  TMatrix Position(const std::vector<TMoveWord>& moves) const {
    const TRegionWord region = Net.Header().RegionWord();
    const int w = RegionWidth(region), h = RegionHeight(region);
    TMatrix m(static_cast<std::size_t>(w * h), 0);
    for (const TMoveWord move : moves)
      m[static_cast<std::size_t>(MoveY(move) * w + MoveX(move))] =
          (move & kWhiteBit) ? kCellWhite : kCellBlack;
    return m;
  }

  std::string Folder;
  TNetyFile Net;
  TFakeVarsSource Vars{1, 0x5151};
  TSubBase SubBase;
  TStatistic Stats;
  TSubNety Sub;
  TPositionBase Base;
  TNullGraphics Graphics;
};

// A 10 x 10 corner net with one transposition: B dc, W ce, B fd and B fd, W ce, B dc reach
// the same position, whose shared children are W ee and W gg.
//   1 B dc (root)  -> 3 W ce -> 5 B fd  (ring: 5 -> 6 -> junction 7 -> 5; children 8, 9)
//   2 B fd (root)  -> 4 W ce -> 6 B dc
inline TNetSpec TranspositionNet() {
  TNetSpec shape;
  shape.Width = shape.Height = 10;
  shape.Flags = netOffered | netColourInversion;
  shape.Items = {
      Node(1, 0, 2, 3, MakeMove(3, 2)),
      Node(2, 0, 0, 4, MakeMove(5, 3)),
      Node(3, 1, 0, 5, MakeMove(2, 4, true)),
      Node(4, 2, 0, 6, MakeMove(2, 4, true)),
      Node(5, 3, 0, 6, MakeMove(5, 3), nfLink),
      Node(6, 4, 0, 7, MakeMove(3, 2), nfLink | nfViaJunction),
      Junction(7, 5, 8),
      Node(8, 6, 9, 0, MakeMove(4, 4, true)),
      Node(9, 6, 0, 0, MakeMove(6, 6, true)),
  };
  return shape;
}

}  // namespace kessaro::test
