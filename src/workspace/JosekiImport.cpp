#include "workspace/JosekiImport.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "bases/PositionBase.h"
#include "bases/SubNety.h"
#include "board/SymmetryFunctions.h"
#include "display/NullGraphics.h"
#include "records/BoardFormFunc.h"
#include "records/CommentParsing.h"
#include "records/LoadSequence.h"
#include "workspace/NetyForm.h"

namespace kessaro {
namespace {

constexpr int kBoardLines = 19;
constexpr int kCornerLines = 9;  // a first move is turned within this many lines of the corner

struct TTreeRelease {
  void operator()(TSequence* root) const { ReleaseTree(root); }
};

bool IsPass(const TSequence* node) {
  return (node->Point & kPointMask) == kPassPoint;
}

bool HasGame(const TSequence* root) {
  return root->Data != nullptr && root->Data->Game() != nullptr;
}

// The set-up check: duplicates removed; a variation that sets up stones, or removes one that
// stands inside the region once the variation is turned by s, is not merged. The removal is
// judged on the whole board of the file and then turned: a variation played in another corner
// is checked against the region it will land in.
bool SetupAllowed(std::vector<TSequence*>& path, TSymmetry s, TRegionWord region) {
  const TRegionWord board = MakeRegion(rkWholeBoard, kBoardLines, kBoardLines);
  const auto inRegion = [&](std::uint16_t point) {
    const int x = MoveX(point), y = MoveY(point);
    if (x >= kBoardLines || y >= kBoardLines) return false;
    const std::uint16_t p = TransformBytePoint(point & kPointMask, s, kBoardLines);
    return MoveX(p) < RegionWidth(region) && MoveY(p) < RegionHeight(region);
  };
  // The game's own set-up (handicap stones, a problem's diagram) costs the variation only when
  // a stone of it lands in the region: the corner did not start empty.
  for (const TPositionModifierItem& item : path.front()->ParentNode->Setup)
    if (item.Value != 0 && inRegion(item.Point)) return false;
  for (TSequence* node : path) {
    RemoveDuplicateModifiers(node->Setup);
    RemoveDuplicateModifiers(node->SetupAlt);
    if (node->Setup.empty()) continue;
    for (const TPositionModifierItem& item : node->Setup)
      if (item.Value != 0) return false;
    const TMatrix position = PositionAt(node->ParentNode, board);
    for (const TPositionModifierItem& item : node->Setup) {
      const int x = MoveX(item.Point), y = MoveY(item.Point);
      if (x >= kBoardLines || y >= kBoardLines) continue;
      if (position[static_cast<std::size_t>(y * kBoardLines + x)] == kCellEmpty) continue;
      if (inRegion(item.Point)) return false;
    }
  }
  return true;
}

// The symmetry code that brings the first move within the corner, or none.
std::optional<TSymmetry> CornerOrientation(const TSequence* first) {
  if (IsPass(first)) return std::nullopt;
  for (TSymmetry s = 0; s < 8; ++s) {
    const std::uint16_t p = TransformBytePoint(first->Point & kPointMask, s, kBoardLines);
    if (MoveX(p) < kCornerLines && MoveY(p) < kCornerLines) return s;
  }
  return std::nullopt;
}

bool InsideRegion(const std::vector<TSequence*>& path, TSymmetry s, TRegionWord region) {
  for (const TSequence* node : path) {
    if (IsPass(node)) continue;
    const std::uint16_t p = TransformBytePoint(node->Point & kPointMask, s, kBoardLines);
    if (MoveX(p) >= RegionWidth(region) || MoveY(p) >= RegionHeight(region)) return false;
  }
  return true;
}

// A point of the file in the window's tree: turned into the corner by s, then by the inverse
// of the turn the window made when it found a move under a symmetry of the position. The
// window's turn is one of the region's own symmetries, taken on the region.
TBoardPoint TreePoint(const TSequence* node, TSymmetry s, TNetyForm& form) {
  if (IsPass(node)) return kPassPoint;
  const std::uint16_t p = TransformBytePoint(node->Point & kPointMask, s, kBoardLines);
  const TRegionWord region = form.Board().Region();
  return static_cast<TBoardPoint>(
      TransformMove(p, static_cast<TSymmetry>(form.Board().InverseSymmetry()), RegionWidth(region),
                    RegionHeight(region)) &
      kPointMask);
}

// The node that holds what the position base stores for node's move: a net move the user
// annotated or commented has a user move of the same point and colour beside it, which the
// window saves in its place.
TSequence* StoredTwin(TSequence* node) {
  if (node->Kind == skUserMove || node->ParentNode == nullptr) return node;
  for (TSequence* c = node->ParentNode->FirstChild; c != nullptr; c = c->NextSibling)
    if (c != node && c->Kind == skUserMove &&
        (c->Point & kPointMask) == (node->Point & kPointMask) &&
        NodeIsBlack(c) == NodeIsBlack(node))
      return c;
  return node;
}

// Adds text in language as a new comment entry of node unless an entry holds exactly that
// text in that language. The node keeps its comments unchanged when they would not fit.
bool AddComment(TSequence* node, const std::string& text, std::uint16_t language) {
  TSComments list;
  ParseComments(node->CommentSet.get(), list);
  bool present = false;
  for (const TSComment& c : list)
    if (c.Texts != nullptr && c.Texts->GetText(language) == text) present = true;
  bool added = false;
  if (!present) {
    TSComment entry;
    entry.Texts = std::make_unique<TStringSet>();
    if (entry.Texts->SetText(language, text)) {
      list.push_back(std::move(entry));
      PStringSet built = std::make_unique<TStringSet>();
      built->Assign(node->CommentSet.get());
      if (BuildComments(list, built)) {
        node->CommentSet = std::move(built);
        node->Flags |= sfModified;
        added = true;
      }
    }
  }
  FreeComments(list);
  return added;
}

}  // namespace

std::uint16_t CommentLanguage(std::uint8_t charset) {
  switch (charset) {
    case 128:
      return kJapanese;
    case 129:
      return 1042;
    case 134:
      return 1028;
    case 204:
      return 1049;
    default:
      return 1033;
  }
}

TJosekiImport::TJosekiImport(TSubNety* net, TPositionBase* positionBase,
                             TImportProgressHost* progress)
    : Clock([] { return std::chrono::steady_clock::now(); }),
      net_(net),
      positionBase_(positionBase),
      progress_(progress) {}

// The import reads every game, whatever its game information, with the moves and set-up a
// root may hold.
constexpr int kImportOptions = IgnoreGameInfo | EmptyNodeAsPass | RootMoveAsFirst | RootSetupKept;

TImportResult TJosekiImport::ImportFile(const std::string& fileName) {
  counters_ = {};
  if (net_ == nullptr || positionBase_ == nullptr) return {TImportOutcome::NoNet, counters_, {}};
  std::unique_ptr<TSequence, TTreeRelease> first(NewNodeUnder(nullptr));
  TSgfReport report;
  const bool read = Log != nullptr
                        ? LoadGamesFromFile(first.get(), fileName, kImportOptions, Log, &report)
                        : LoadGamesFromFile(first.get(), fileName, kImportOptions, report);
  if (!read) return {TImportOutcome::Unreadable, counters_, report.Lines()};
  TImportResult result = ImportTree(first.get());
  result.ReaderNotes = report.Lines();
  return result;
}

TImportResult TJosekiImport::ImportBytes(const std::uint8_t* data, std::size_t size) {
  counters_ = {};
  if (net_ == nullptr || positionBase_ == nullptr) return {TImportOutcome::NoNet, counters_, {}};
  std::unique_ptr<TSequence, TTreeRelease> first(NewNodeUnder(nullptr));
  TSgfReport report;
  if (!LoadGamesFromBytes(
          first.get(), data, size, kImportOptions, [](const std::string&, bool) {}, &report))
    return {TImportOutcome::Unreadable, counters_, report.Lines()};
  TImportResult result = ImportTree(first.get());
  result.ReaderNotes = report.Lines();
  return result;
}

TImportResult TJosekiImport::ImportTree(TSequence* first) {
  bool anyGame = false;
  for (const TSequence* r = first; r != nullptr && !anyGame; r = r->NextSibling)
    anyGame = HasGame(r);
  if (!anyGame) return {TImportOutcome::NoGame, counters_, {}};
  if (!net_->Rewind()) return {TImportOutcome::NoNet, counters_, {}};
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TNetyForm form(host, graphics, net_, positionBase_);
  form.SetEditable(true);
  form.CommentsEditable = true;
  form.Initialize();
  lastUpdate_ = Clock();
  Walk(form, first);
  if (progress_ != nullptr) {
    progress_->ShowCounters(counters_);
    progress_->ProcessMessages();
  }
  return {TImportOutcome::Imported, counters_, {}};
}

void TJosekiImport::Tick(bool force) {
  if (progress_ == nullptr) return;
  const auto now = Clock();
  if (!force && now - lastUpdate_ < kUpdateInterval) return;
  lastUpdate_ = now;
  progress_->ShowCounters(counters_);
  progress_->ProcessMessages();
}

// Depth first without recursion: down the first children to a leaf, which ends a variation,
// then on with the next sibling of the nearest ancestor that has one.
void TJosekiImport::Walk(TNetyForm& form, TSequence* first) {
  TSequence* root = first;
  while (root != nullptr && !HasGame(root)) root = root->NextSibling;
  if (root == nullptr) return;
  std::uint16_t language = CommentLanguage(root->Data->Game()->Charset);
  TSequence* node = root;
  while (node != nullptr) {
    if (node->FirstChild != nullptr) {
      node = node->FirstChild;
    } else {
      ImportVariation(form, node, language);
      while (node != nullptr && node->NextSibling == nullptr) node = node->ParentNode;
      if (node != nullptr) node = node->NextSibling;
      if (node != nullptr && node->ParentNode == nullptr) {
        // The next game: one without a game record is passed over.
        while (node != nullptr && !HasGame(node)) node = node->NextSibling;
        if (node != nullptr) language = CommentLanguage(node->Data->Game()->Charset);
      }
    }
    Tick(false);
  }
}

void TJosekiImport::ImportVariation(TNetyForm& form, TSequence* last, std::uint16_t language) {
  ++counters_.VarsLoaded;
  if (last->ParentNode == nullptr) return;
  std::vector<TSequence*> path;
  for (TSequence* n = last; n->ParentNode != nullptr; n = n->ParentNode) path.push_back(n);
  std::reverse(path.begin(), path.end());

  const TRegionWord region = form.Board().Region();
  const std::optional<TSymmetry> s = CornerOrientation(path.front());
  if (!s || !SetupAllowed(path, *s, region) || !InsideRegion(path, *s, region)) {
    ++counters_.VarsSkipped;
    return;
  }

  form.Back(0);
  bool added = false;
  for (TSequence* v : path) {
    added = false;
    const bool black = NodeIsBlack(v);
    bool toAdd = false;
    if (black != BlackToPlay(form.Current())) {
      if (form.TenukiAllowed()) {
        const int before = form.MoveNumber();
        form.PlayMove(kPassPoint);
        toAdd = form.MoveNumber() == before;
      } else {
        toAdd = true;
      }
    }
    const TBoardPoint point = TreePoint(v, *s, form);
    if (!toAdd) {
      const int before = form.MoveNumber();
      form.PlayMove(point);
      toAdd = form.MoveNumber() == before;
    }
    if (toAdd && point != kPassPoint) {
      // The edit click adds the move as a user move of the net window (with a tenuki first
      // when the colour repeats) and makes it current; the board refuses occupied points and
      // the like, and then the variation goes on from the node reached.
      const TSequence* before = form.Current();
      form.CommitNode();
      form.SetEditMode(black ? TEditMode::emAddBlack : TEditMode::emAddWhite);
      form.NetEditClick(point);
      form.SetEditMode(TEditMode::emPlay);
      const TSequence* now = form.Current();
      if (now != before && now->Kind == skUserMove && NodeIsBlack(now) == black &&
          (now->Point & kPointMask) == point) {
        ++counters_.MovesAdded;
        added = true;
      }
    }
    // Annotations and comments go to V's own move only: after a refused move they would land
    // on another move of the net.
    TSequence* current = form.Current();
    if (current->ParentNode == nullptr || NodeIsBlack(current) != black ||
        (current->Point & kPointMask) != point)
      continue;
    TSequence* data = StoredTwin(current);
    if (v->Annotations != std::array<std::uint8_t, 4>{} && data->Annotations != v->Annotations) {
      data->Annotations = v->Annotations;
      data->Flags |= sfModified;  // annotations alone are stored too
    }
    if (!v->Comment.empty() && AddComment(data, v->Comment, language)) ++counters_.CommentsAdded;
  }
  if (added) ++counters_.VarsAdded;
  form.Back(0);  // leaving each node stores the modified ones
}

}  // namespace kessaro
