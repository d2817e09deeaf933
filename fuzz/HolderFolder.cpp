// A folder of hostile database files: the input packs up to a dozen files (a kind byte, a
// 32-bit length, the bytes) that are written into the standard folders of a user home. The
// holder must load, drop or bind them without crashing, and every walk over the sub-nets it
// offers must end, also through a hidden net window that letters, marks and clicks them.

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
#include "bases/HomeFolders.h"
#include "display/NullGraphics.h"
#include "records/BoardFormFunc.h"
#include "workspace/NetyForm.h"

using namespace kessaro;

namespace {

// The files an input may write, each chosen by a byte of the input.
const std::string kNames[] = {
    HomeFile(kNetDir, "a.net"),         HomeFile(kNetDir, "b.net"),
    HomeFile(kNetDir, "deep/c.net"),    HomeFile(kSubBaseDir, "a.sns"),
    HomeFile(kSubBaseDir, "b.sns"),     HomeFile(kSubBaseDir, "a.sbs"),
    HomeFile(kSubBaseDir, "b.sbs"),     HomeFile(kSubBaseDir, "a.stc"),
    HomeFile(kNetDir, "b.stc"),         HomeFile(kVarsBaseDir, "Vars.vpb"),
    HomeFile(kVarsBaseDir, "Vars.vim"), HomeFile(kVarsBaseDir, "Vars.vdm")};
constexpr std::size_t kKinds = sizeof kNames / sizeof kNames[0];

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Expands a bounded number of nodes breadth first, game tails included.
void Walk(TSubNety* net) {
  if (net == nullptr) return;
  TSequence* root = NewNodeUnder(nullptr);
  net->ExpandRoot(root);
  std::vector<TSequence*> queue{root};
  for (std::size_t i = 0; i < queue.size() && queue.size() < 400; ++i) {
    for (TSequence* c = queue[i]->FirstChild; c != nullptr && queue.size() < 400;
         c = c->NextSibling) {
      net->ExpandNode(c);
      queue.push_back(c);
    }
  }
  ANetyMoves family;
  for (std::size_t i = 1; i < queue.size() && i < 40; ++i) {
    net->TranspositionFamily(queue[i], family);
    if (queue[i]->Data != nullptr && queue[i]->Kind == skNetNode) {
      APoint moves;
      TSymmetry code;
      net->PathToRecord(static_cast<TNetNodeData*>(queue[i]->Data)->Node.Index, moves, code);
    }
  }
  net->CollapseSiblings(root->FirstChild);
  ReleaseTree(root);
  net->TakeErrors();
}

// Plays a bounded number of letters depth first through a hidden net window, clicking the
// transposition marks on the way and turning and inverting the board.
void WalkWindow(TSubNety* net, TPositionBase* base) {
  if (net == nullptr || !net->Rewind()) return;
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TNetyForm form(host, graphics, net, base);
  form.Initialize();
  form.SetSymmetricLetters(true);
  int budget = 150;
  std::vector<std::pair<int, std::vector<TNetyLetter>>> stack;
  stack.push_back({0, TNetyForm::Letters(form.Current())});
  while (!stack.empty() && budget-- > 0) {
    auto& [next, letters] = stack.back();
    if (next >= static_cast<int>(letters.size()) || stack.size() > 6) {
      stack.pop_back();
      form.Back(1);
      continue;
    }
    const TNetyLetter letter = letters[static_cast<std::size_t>(next++)];
    if (letter.Transposition) {
      form.BoardClick(letter.Point);
      continue;
    }
    if (form.PlayMove(letter.Point) == 1) {
      if (budget % 7 == 0) form.ApplySymmetryCode(budget % 8);
      if (budget % 11 == 0) form.InvertColours();
      stack.push_back({0, TNetyForm::Letters(form.Current())});
    }
  }
  form.SetMovesColouring(false);
  form.Back(0);
  net->TakeErrors();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string& home = fuzz::ScratchFolder();
  std::error_code ec;
  for (const char* dir : {kNetDir, kSubBaseDir, kVarsBaseDir, kIndexDir, kUserGameBaseDir}) {
    fs::remove_all(home + "/" + dir, ec);
    fs::create_directories(home + "/" + dir, ec);
  }
  fs::create_directories(home + "/" + HomeFile(kNetDir, "deep"), ec);
  std::size_t at = 0;
  for (int files = 0; files < 12 && at + 5 <= size; ++files) {
    const std::size_t kind = data[at] % kKinds;
    std::size_t length = static_cast<std::size_t>(data[at + 1]) | data[at + 2] << 8 |
                         data[at + 3] << 16 | static_cast<std::size_t>(data[at + 4]) << 24;
    at += 5;
    if (length > size - at) length = size - at;
    WriteFile(home + "/" + kNames[kind], data + at, length);
    at += length;
  }
  TBaseHolder holder;
  holder.ApplyStartDirs(DefaultHolderDirs(home));
  Walk(holder.JosekiNet());
  Walk(holder.FusekiNet());
  WalkWindow(holder.JosekiNet(), holder.PositionBase());
  for (std::size_t i = 0; i < holder.SubNetCount() && i < 4; ++i) Walk(holder.SubNetAt(i));
  holder.BuildMenu({}, {});
  return 0;
}
