/*
 * Shows a move net as a tree of candidate moves on a board window, together with the user's own
 * moves kept in a position base. Nodes grow lazily: ExpandNode prunes subtrees off the current
 * path and has the net add the children. MergeChildren then folds duplicate and symmetric
 * candidates into one orientation before the letter lists in Setup and SetupAlt are rebuilt.
 * EnterNode and SaveNode read and write the user's moves through the position base.
 * Position-setting mode parks the net tree in savedRoot_ behind a scratch root built from
 * SetupStones. Many entry points do nothing while Net is null, before Initialize, or in that mode.
 */
#include "workspace/NetyForm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "bases/PositionBase.h"
#include "bases/SubNety.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"
#include "records/BoardFormFunc.h"
#include "records/SaveSequence.h"

namespace kessaro {

namespace {

// SaveNode compares stored move words through this mask with a word built from point and colour
// alone, so bits the mask clears do not affect that comparison.
constexpr TMoveWord kMoveColourMask = 0x9F1F;

// Keeps only the kPointMask bits of the node's move word, dropping whatever other flags it
// carries.
TBoardPoint PointOf(const TSequence* node) {
  return static_cast<TBoardPoint>(node->Point & kPointMask);
}

// Only net and net-game nodes with a data pointer hold TNetNodeData; both NetData overloads test
// this before casting and return null otherwise.
bool HasNetData(const TSequence* node) {
  return (node->Kind == skNetNode || node->Kind == skNetGameNode) && node->Data != nullptr;
}
TNetNodeData* NetData(TSequence* node) {
  return HasNetData(node) ? static_cast<TNetNodeData*>(node->Data) : nullptr;
}
const TNetNodeData* NetData(const TSequence* node) {
  return HasNetData(node) ? static_cast<const TNetNodeData*>(node->Data) : nullptr;
}

// Compares point and colour only; kind, flags, annotations and statistics play no part, so a net
// node and a net-game node on the same point match.
bool SameMove(const TSequence* a, const TSequence* b) {
  return PointOf(a) == PointOf(b) && NodeIsBlack(a) == NodeIsBlack(b);
}

bool EmptyComment(const TSequence* node) {
  return node->CommentSet == nullptr || node->CommentSet->Empty();
}

// A null comment set and an empty one count as the same, so two moves that both lack text compare
// equal without dereferencing; otherwise the sets' contents are compared.
bool EqualComments(const TSequence* a, const TSequence* b) {
  if (EmptyComment(a) || EmptyComment(b)) return EmptyComment(a) && EmptyComment(b);
  return *a->CommentSet == *b->CommentSet;
}

// Ranking input for one child: the third annotation slot as its move annotation, and its
// statistics only when it carries net data, so nodes without net data rank without stats.
TLetterCandidate CandidateOf(const TSequence* child) {
  TLetterCandidate c;
  c.MoveAnnotation = child->Annotations[2];
  if (const TNetNodeData* data = NetData(child)) {
    c.HasStats = true;
    c.Stats = data->Stats;
  }
  return c;
}

// Each counter and strongest rank of `into` becomes the larger of the two records'.
void TakeMaxima(const StatRecord& other, StatRecord& into) {
  // The loop bound comes from into.Strongest, so other.Strongest must hold at least as many
  // entries.
  for (std::size_t b = 0; b < into.Strongest.size(); ++b)
    into.Strongest[b] = std::max(into.Strongest[b], other.Strongest[b]);
  for (std::size_t c = 0; c < kStatCategories; ++c) {
    StatTriple& t = into.Triples[c];
    const StatTriple& o = other.Triples[c];
    t.MoverWins = std::max(t.MoverWins, o.MoverWins);
    t.OpponentWins = std::max(t.OpponentWins, o.OpponentWins);
    t.Unknown = std::max(t.Unknown, o.Unknown);
  }
}

// Only the low three bits of the code pick the bit, so a colour-inverting code from 8 to 15 tests
// the same bit as its plain counterpart; for example code 9 tests bit 1.
bool InSet(std::uint8_t mask, TSymmetry code) {
  return ((mask >> (code & 7)) & 1) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life

TNetyForm::TNetyForm(TBoardFormHost& host, TGraphics& graphics) : TBoardForm(host, graphics) {}

// Either pointer may be null; most methods check Net or PositionBase before use and otherwise do
// nothing.
TNetyForm::TNetyForm(TBoardFormHost& host, TGraphics& graphics, TSubNety* net,
                     TPositionBase* positionBase)
    : TNetyForm(host, graphics) {
  Net = net;
  PositionBase = positionBase;
}

TNetyForm::~TNetyForm() {
  // The net tree goes back under the root, where the board window releases it.
  if (savedRoot_ != nullptr) Root() = std::move(*savedRoot_);
}

// The board is always set to 19 lines; the net header's region is used only when it fits that
// size, otherwise the whole board is shown.
void TNetyForm::Initialize() {
  TNetyFile* file = Net != nullptr ? Net->Net() : nullptr;
  Board().SetBoardSize(19);
  TRegionWord region = MakeRegion(rkWholeBoard, 19, 19);
  if (file != nullptr && RegionFitsBoard(file->Header().RegionWord(), 19))
    region = file->Header().RegionWord();
  Board().SetRegion(region);
  // SetupStones and ShadedPoints keep one byte per region cell in row-major order, y times width
  // plus x, which CellIndex, ShadowChanged, ClearModifiers and SetPositionSetting all rely on.
  const auto cells = static_cast<std::size_t>(RegionWidth(region) * RegionHeight(region));
  SetupStones.assign(cells, 0);
  ShadedPoints.assign(cells, 0);
  TSequence& root = Root();
  root.Kind = skNetRoot;
  if (file != nullptr) {
    root.Comment = file->Header().Description();
    SetInversionAllowed((file->Header().NetFlags() & netColourInversion) != 0);
  }
  if (Net != nullptr) {
    // The root is expanded here directly because ExpandNode ignores a node without a parent; it is
    // then merged, lettered and marked in the same order ExpandNode uses.
    Net->ExpandRoot(&root);
    MergeChildren(&root);
    AssignLetters(&root);
    MarkTranspositions(&root);
  }
  // Set before the base Initialize runs, so BeforeStep and UnknownClick act from this point on;
  // earlier calls are ignored.
  initialized_ = true;
  if (Net != nullptr) SetCaption(Net->NetName());
  TBoardForm::Initialize();
}

// Hook before stepping into a child: grows it from the net once Initialize has finished.
void TNetyForm::BeforeStep(TSequence* child) {
  if (initialized_) ExpandNode(child);
}

// Reports the click as handled only when it hit a transposition mark and the jump was started.
bool TNetyForm::UnknownClick(TBoardPoint point) {
  return initialized_ && TranspositionClick(point);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TNetyForm::AnswerStates(TActionAnswers& answers) const {
  TBoardForm::AnswerStates(answers);
  // Inversion is offered only with a net whose header allowed colour inversion; the checked state
  // mirrors the current inversion.
  Answer(answers, TAction::actInvert) = EnabledIf(Net != nullptr && InversionAllowed(), Inverted());
  Answer(answers, TAction::actDoMovesColoring) = EnabledIf(true, movesColouring_);
  Answer(answers, TAction::actGamesAtPosition) =
      EnabledIf(Net != nullptr && OnGamesAtPosition != nullptr);
  Answer(answers, TAction::actDrillFromHere) =
      EnabledIf(Net != nullptr && OnDrillFromHere != nullptr);
  // A position base opened read-only (it failed its checks) keeps nothing the user edits.
  if (BaseReadOnly() && !Editable()) Answer(answers, TAction::actReadOnly) = EnabledIf(false, true);
}

bool TNetyForm::BaseReadOnly() const {
  return PositionBase != nullptr && PositionBase->ReadOnly();
}

// While a read-only base keeps the form from being editable, actReadOnly is accepted without
// effect. The two callbacks are reported unhandled when absent, so the caller can fall back; every
// other action except moves colouring goes to the base form.
bool TNetyForm::Execute(TAction action, TCommandUi& ui) {
  if (action == TAction::actReadOnly && BaseReadOnly() && !Editable()) return true;
  if (action == TAction::actGamesAtPosition) {
    if (Net == nullptr || !OnGamesAtPosition) return false;
    OnGamesAtPosition(*this);
    return true;
  }
  if (action == TAction::actDrillFromHere) {
    if (Net == nullptr || !OnDrillFromHere) return false;
    OnDrillFromHere(*this);
    return true;
  }
  if (action != TAction::actDoMovesColoring) return TBoardForm::Execute(action, ui);
  SetMovesColouring(!movesColouring_);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Growing the tree

bool TNetyForm::LettersFor(const TSequence* node) const {
  // Root and net nodes always get letters, game moves and net-game nodes only when
  // IncludeGameNodes is set, and user moves and every other kind never.
  switch (node->Kind) {
    case skNetRoot:
    case skNetNode:
      return true;
    case skGameMove:
    case skNetGameNode:
      return IncludeGameNodes;
    default:
      return false;
  }
}

// Identity (0) without a net; otherwise the net's combined symmetry along the path to the node.
TSymmetry TNetyForm::PathOrientation(const TSequence* node) const {
  return Net != nullptr ? Net->CombinedSymmetry(node) : 0;
}

// With keepGameMoves a game move keeps its subtree. Each child is passed to ForgetNode before the
// whole child list is released and the link cleared.
void TNetyForm::ReleaseChildren(TSequence* node, bool keepGameMoves) {
  if (node->FirstChild == nullptr || (keepGameMoves && node->Kind == skGameMove)) return;
  for (const TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) ForgetNode(c);
  ReleaseTree(node->FirstChild);
  node->FirstChild = nullptr;
}

// Only a child not yet expanded is pruned and grown: every sibling's subtree, game moves excepted,
// is released first, then the net adds the children. Merging, lettering and marking run on each
// call, so returning to an expanded node rebuilds its lists. Nothing happens without a net, in
// position-setting mode, or for a node without parent.
void TNetyForm::ExpandNode(TSequence* child) {
  if (Net == nullptr || positionSetting_ || child == nullptr || child->ParentNode == nullptr)
    return;
  if (child->FirstChild == nullptr) {
    // Only the path and the children of its nodes stay in the tree.
    for (TSequence* s = child->ParentNode->FirstChild; s != nullptr; s = s->NextSibling)
      ReleaseChildren(s, true);
    Net->ExpandNode(child);
  }
  if (child->Kind == skNetNode || child->Kind == skNetRoot ||
      ((child->Kind == skNetGameNode || child->Kind == skGameMove) && IncludeGameNodes)) {
    MergeChildren(child);
    AssignLetters(child);
    MarkTranspositions(child);
  }
}

// Folds the children in five steps over a slot vector: drop equal moves, fold moves equal under a
// symmetry of the position, raise each SumStats to at least the move's own counts, turn candidates
// into a canonical orientation, then relink survivors in slot order. User moves never merge; only
// net and net-game nodes are turned.
void TNetyForm::MergeChildren(TSequence* node) {
  if (node == nullptr || node->FirstChild == nullptr) return;
  const TRegionWord region = Board().Region();
  const int w = RegionWidth(region), h = RegionHeight(region);
  // The node's symmetry set is cached and recomputed only when flagged dirty, as step 4 does for
  // each child whose point it turns.
  if (node->SymmetryDirty) {
    node->PositionSymmetry = SymmetryAt(node, region);
    node->SymmetryDirty = 0;
  }
  const std::uint8_t symmetries = node->PositionSymmetry;

  // The children as slots; a removed child leaves its slot empty.
  std::vector<TSequence*> slots;
  // Every NextSibling is cleared before any removal, so a child handed to ReleaseTree stands
  // alone; step 5 rebuilds the list from the slots.
  for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) slots.push_back(c);
  for (TSequence* c : slots) c->NextSibling = nullptr;
  node->FirstChild = nullptr;
  // Empties the slot, tells the form to forget the child, detaches it from the parent and releases
  // its subtree.
  const auto remove = [&](std::size_t i) {
    TSequence* c = std::exchange(slots[i], nullptr);
    ForgetNode(c);
    c->ParentNode = nullptr;
    ReleaseTree(c);
  };
  // The child at `from` replaces the one at `to`, so the survivor takes the earlier place in the
  // order and `from` is left empty.
  const auto takes = [&](std::size_t from, std::size_t to) {
    remove(to);
    slots[to] = std::exchange(slots[from], nullptr);
  };
  // User moves and empty slots take no part in merging and keep their places.
  const auto joins = [](const TSequence* c) { return c != nullptr && c->Kind != skUserMove; };

  // 1. Equal moves: the one without a game stays.
  for (std::size_t j = 1; j < slots.size(); ++j) {
    // The inner scan stops as soon as slot j has been emptied or moved away.
    for (std::size_t i = 0; i < j && joins(slots[j]); ++i) {
      TSequence *q = slots[j], *r = slots[i];
      if (!joins(r) || !SameMove(q, r)) continue;
      // The later child is dropped unless only the earlier one is a net-game node; then the later
      // node takes its slot. Example: slot 0 a net-game node on P, slot 3 a net node on P: slot 0
      // is released, the net node moves to slot 0 and slot 3 is left empty.
      if (q->Kind == skNetGameNode || r->Kind != skNetGameNode)
        remove(j);
      else
        takes(j, i);
    }
  }
  // 2. Moves equal under a symmetry of the position: one candidate with the summed statistics.
  for (TSymmetry s = 1; s < 8; ++s) {
    // Code 0, the identity, was handled by step 1; only symmetries in the node's set are tried.
    if (!InSet(symmetries, s)) continue;
    for (std::size_t j = 1; j < slots.size(); ++j) {
      for (std::size_t i = 0; i < j && joins(slots[j]); ++i) {
        TSequence *q = slots[j], *r = slots[i];
        if (!joins(r) || NodeIsBlack(q) != NodeIsBlack(r)) continue;
        // q counts as r's image when r's point turned by s lands on q's point with the same
        // colour.
        if ((TransformMove(PointOf(r), s, w, h) & kPointMask) != PointOf(q)) continue;
        TNetNodeData *qd = NetData(q), *rd = NetData(r);
        // In every branch below, the node left standing holds r's record as the merge left it: r
        // itself survives, or, when both carry data, r's record is copied into q before q takes
        // r's slot.
        if (qd != nullptr && rd != nullptr) MergeStatRecords(qd->Stats, rd->Stats);
        if (q->Kind == skNetGameNode && r->Kind == skNetGameNode) {
          remove(j);
        } else if (r->Kind == skNetGameNode) {
          if (qd != nullptr && rd != nullptr) qd->Stats = rd->Stats;
          takes(j, i);
        } else {
          remove(j);
        }
      }
    }
  }
  // 3. A move's own (merged) counts never exceed those summed over its transpositions.
  for (TSequence* c : slots)
    if (TNetNodeData* d = joins(c) ? NetData(c) : nullptr) TakeMaxima(d->Stats, d->SumStats);

  // 4. Canonical orientation: the first move that lies in one octant only fixes the octant o
  // in which the candidates are shown; each candidate turns by a symmetry of the position
  // into o (or into the first octant of its own orbit), and its children frame turns along.
  const int n = std::max(w, h);
  int o = -1;
  // o is the lowest octant of the first candidate lying in a single octant; if none does, the last
  // candidate checked that touches any octant decides.
  for (const TSequence* c : slots) {
    if (!joins(c) || PointOf(c) == kPassPoint) continue;
    const std::uint8_t octants = Octants(MoveX(c->Point), MoveY(c->Point), n);
    if (octants == 0) continue;
    o = std::countr_zero(octants);
    if (std::popcount(octants) == 1) break;
  }
  if (o >= 0) {  // no candidate that could fix it (only passes or user moves): no turn
    const auto oc = static_cast<TSymmetry>(o);
    // table[k] holds the symmetry of the position that turns octant k toward the chosen octant, or
    // 0 for no turn.
    std::array<TSymmetry, 8> table{};
    for (TSymmetry i = 0; i < 8; ++i) {
      if (i == oc && !InSet(symmetries, oc)) continue;
      const TSymmetry x = RelativeSymmetry(i, oc);
      if (InSet(symmetries, x)) table[i] = x;
    }
    // For each octant e, taken in this order from o, whose own entry is still 0, every octant with
    // a symmetry of the position toward e is pointed at e.
    static constexpr TSymmetry kOrbitOrder[8] = {0, 1, 2, 3, 5, 4, 6, 7};
    for (int j = 1; j < 8; ++j) {
      const TSymmetry e = ComposeSymmetry(kOrbitOrder[j], oc) & 7;
      if (table[e] != 0) continue;
      for (TSymmetry k = 0; k < 8; ++k) {
        const TSymmetry x = RelativeSymmetry(k, e);
        if (InSet(symmetries, x)) table[k] = x;
      }
    }
    const TSymmetry nodeFrame = PathOrientation(node);
    for (TSequence* c : slots) {
      // Only net and net-game nodes off the pass point are turned; passes, game moves and user
      // moves keep their points.
      if (c == nullptr || (c->Kind != skNetNode && c->Kind != skNetGameNode) ||
          PointOf(c) == kPassPoint)
        continue;
      const std::uint8_t octants = Octants(MoveX(c->Point), MoveY(c->Point), n);
      // m is the smallest turn over the octants the point touches; a point in no octant, or whose
      // smallest turn is the identity, stays put.
      TSymmetry m = 0xFF;
      for (int k = 0; k < 8; ++k)
        if ((octants >> k) & 1) m = std::min(m, table[static_cast<std::size_t>(k)]);
      if (m > 7 || m == 0) continue;
      TNetNodeData* data = NetData(c);
      const TSymmetry childFrame = PathOrientation(c);
      // The whole move word is turned, and the child's symmetry is marked stale because its
      // position turned with it.
      c->Point = TransformMove(c->Point, m, w, h);
      c->SymmetryDirty = 1;
      if (data != nullptr) {
        // The child's stored orientation is rebuilt from its old path frame followed by m, taken
        // relative to the parent's frame, and its low four bits replace the symmetry field while
        // the other flag bits are kept.
        const TSymmetry own = SymmetryThenInverse(ComposeSymmetry(childFrame, m), nodeFrame);
        data->Node.SetNodeFlags(
            static_cast<std::uint8_t>((data->Node.NodeFlags() & ~nfSymmetryMask) | (own & 0x0F)));
      }
    }
  }

  // 5. The survivors in their order.
  TSequence* last = nullptr;
  // Survivors are relinked in slot order and each gets its parent pointer set again.
  for (TSequence* c : slots) {
    if (c == nullptr) continue;
    c->ParentNode = node;
    if (last == nullptr)
      node->FirstChild = c;
    else
      last->NextSibling = c;
    last = c;
  }
}

// ---------------------------------------------------------------------------------------------
// Letters and marks

void TNetyForm::AssignLetters(TSequence* node) {
  // Rebuilds the letter lists from scratch for lettered nodes, clearing them even when there are
  // no children. Setup letters the children of the colour opposite the node's own move and
  // SetupAlt the node's colour. MarkTranspositions and LabelUserMoves must run afterwards, since
  // they append to lists cleared here.
  if (node == nullptr || !LettersFor(node)) return;
  node->Setup.clear();
  node->SetupAlt.clear();
  node->Marks.clear();
  node->MarksAlt.clear();
  if (node->FirstChild == nullptr) return;
  const auto fill = [&](APositionModifier& list, bool black) {
    std::vector<const TSequence*> children;
    std::vector<TLetterCandidate> candidates;
    for (const TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) {
      if (NodeIsBlack(c) != black || c->Kind == skUserMove) continue;
      children.push_back(c);
      candidates.push_back(CandidateOf(c));
    }
    const std::vector<int> ranks = RankCandidates(candidates, SortOrder);
    for (std::size_t i = 0; i < children.size(); ++i) {
      const std::string text = RankLetter(ranks[i]);
      if (text.empty()) continue;  // past the letter scheme: no letter
      // Colour coding follows the candidate only when moves colouring is on; otherwise every net
      // letter is plain.
      const int colour = movesColouring_ ? LetterColourIndex(candidates[i]) : kLetterPlain;
      list.push_back({PointOf(children[i]), LetterValue(text, colour)});
    }
  };
  fill(node->Setup, !NodeIsBlack(node));
  fill(node->SetupAlt, NodeIsBlack(node));
}

void TNetyForm::MarkTranspositions(TSequence* node) {
  // The first family entry is skipped; each other member's move gets a mark only if it lies inside
  // the region and a stone of either colour stands there in the node's position. Marks are
  // appended to Setup after the letters, and families of fewer than two members add nothing.
  if (Net == nullptr || node == nullptr || !HasNetData(node)) return;
  ANetyMoves family;
  Net->TranspositionFamily(node, family);
  if (family.size() < 2) return;
  const TRegionWord region = Board().Region();
  const int w = RegionWidth(region), h = RegionHeight(region);
  const TMatrix position = PositionAt(node, region);
  for (std::size_t i = 1; i < family.size(); ++i) {
    const TMoveWord move = Net->MemberMove(node, family[i]);
    const int x = MoveX(move), y = MoveY(move);
    if (x >= w || y >= h) continue;
    const std::uint8_t cell = position[static_cast<std::size_t>(y * w + x)];
    if (cell == kCellBlack || cell == kCellWhite)
      node->Setup.push_back({static_cast<std::uint16_t>(move & kPointMask), kTranspositionMark});
  }
}

// Everything from the separator on is dropped first, so repeated calls don't stack user letters; a
// list without a separator is kept whole. The separator is added even when no user move follows,
// and Letters treats every item after it as a user letter.
void TNetyForm::LabelUserMoves(TSequence* node) {
  if (node == nullptr) return;
  const auto label = [&](APositionModifier& list, bool black) {
    list.erase(std::find_if(list.begin(), list.end(), IsSeparator), list.end());
    // The user's letters continue after the net's highest letter (the list is in child
    // order, so its last letter may be a lower one), so that no two candidates share one.
    int rank = -1;
    // Example: net letters of ranks 0, 2 and 1 in child order give rank 2, so the user moves get
    // ranks 3, 4 and onwards.
    for (const TPositionModifierItem& item : list)
      if (item.Value & kModifierMarkBit) rank = std::max(rank, LetterRank(LabelText(item.Value)));
    list.push_back(kLetterSeparator);
    const int colour = movesColouring_ ? kUserLetterColoured : kUserLetterPlain;
    for (const TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) {
      // Deleted user moves and points that already carry a letter or mark get no letter.
      if (c->Kind != skUserMove || NodeIsBlack(c) != black || (c->Flags & sfDeleted)) continue;
      const TBoardPoint point = PointOf(c);
      if (std::any_of(list.begin(), list.end(),
                      [&](const TPositionModifierItem& i) { return i.Point == point; }))
        continue;
      const std::string text = RankLetter(++rank);
      if (text.empty()) break;  // past the letter scheme
      list.push_back({point, LetterValue(text, colour)});
    }
  };
  label(node->Setup, !NodeIsBlack(node));
  label(node->SetupAlt, NodeIsBlack(node));
}

// The order matters: AssignLetters clears the lists, transposition marks follow the net letters,
// and user letters with their separator come last, which is the layout Letters parses.
void TNetyForm::Relabel(TSequence* node) {
  AssignLetters(node);
  if (LettersFor(node)) MarkTranspositions(node);
  LabelUserMoves(node);
}

// Relabels the current node with its modifiers hidden and shown again, unless it is a user move,
// then every ancestor that isn't a user move, so the stored lists along the path all match the new
// setting.
void TNetyForm::SetMovesColouring(bool on) {
  if (on == movesColouring_) return;
  movesColouring_ = on;
  TSequence* current = Current();
  if (current != nullptr && current->Kind != skUserMove) {
    ShowModifiers(false, false);
    Relabel(current);
    current->Marks.clear();
    current->MarksAlt.clear();
    ShowModifiers(true, false);
  }
  for (TSequence* a = current != nullptr ? current->ParentNode : nullptr; a != nullptr;
       a = a->ParentNode)
    if (a->Kind != skUserMove) Relabel(a);
  Refresh();
}

// Reads a letter list back: items without the mark bit are skipped, transposition marks carry only
// their point, and items after the separator are user letters with rank -1. Each letter is paired
// with the first child of that point, colour and kind, or stays null. alternate selects SetupAlt
// and the node's own colour, as AssignLetters fills it.
std::vector<TNetyLetter> TNetyForm::Letters(const TSequence* node, bool alternate) {
  std::vector<TNetyLetter> letters;
  if (node == nullptr) return letters;
  const APositionModifier& list = alternate ? node->SetupAlt : node->Setup;
  const bool black = alternate ? NodeIsBlack(node) : !NodeIsBlack(node);
  bool user = false;
  for (const TPositionModifierItem& item : list) {
    if (IsSeparator(item)) {
      user = true;
      continue;
    }
    if (!(item.Value & kModifierMarkBit)) continue;
    TNetyLetter letter;
    letter.Point = static_cast<TBoardPoint>(item.Point & kPointMask);
    if (IsTranspositionMark(item.Value)) {
      letter.Transposition = true;
      letters.push_back(letter);
      continue;
    }
    letter.Text = LabelText(item.Value);
    letter.ColourIndex = ColorIndex(item.Value);
    letter.UserMove = user;
    letter.Rank = user ? -1 : LetterRank(letter.Text);
    for (const TSequence* c = node->FirstChild; c != nullptr && letter.Child == nullptr;
         c = c->NextSibling)
      if (PointOf(c) == letter.Point && NodeIsBlack(c) == black && (c->Kind == skUserMove) == user)
        letter.Child = c;
    letters.push_back(letter);
  }
  return letters;
}

// ---------------------------------------------------------------------------------------------
// Transpositions

bool TNetyForm::TranspositionClick(TBoardPoint point) {
  // Jumps to another move order reaching the same position: the clicked point must differ from the
  // current move and carry a transposition mark, the family member whose move lands there gives a
  // path, and the path is replayed from the root. It returns false without moving when any of
  // these fails; once replay starts it returns true even if a step finds no child.
  TSequence* current = Current();
  if (Net == nullptr || current == nullptr || positionSetting_) return false;
  point &= kPointMask;
  if (point == PointOf(current)) return false;
  const std::uint32_t value = Board().GetValueAt(point);
  Board().TakeError();
  if (!IsStoneValue(value) || !IsTranspositionMark(value)) return false;
  ANetyMoves family;
  Net->TranspositionFamily(current, family);
  const NetRecord* member = nullptr;
  for (std::size_t i = 1; i < family.size() && member == nullptr; ++i)
    if ((Net->MemberMove(current, family[i]) & kPointMask) == point) member = &family[i];
  if (member == nullptr) return false;
  APoint path;
  TSymmetry pathCode = 0;
  if (!Net->PathToRecord(member->Index, path, pathCode) || path.empty()) return false;

  const TRegionWord region = Board().Region();
  const int w = RegionWidth(region), h = RegionHeight(region);
  const TMatrix shown = PositionAt(current, region);
  const int shownSymmetry = Board().Symmetry();
  const bool shownInverted = Inverted();
  const std::uint8_t symmetries = RegionSymmetries(region);
  // The position is taken by value, so turning and inverting act on a copy; the low three code
  // bits are the geometric turn and kSymColours also swaps colours.
  const auto matchesUnder = [&](TMatrix position, const TMatrix& target, TSymmetry code) {
    TransformMatrix(position, code & 7, w, h);
    if (code & kSymColours) kessaro::InvertColours(position);
    return position == target;
  };

  // Replay the other order from the root. The window shows its candidates turned into one
  // canonical orientation, so each step plays the child that reaches the path's position
  // under some symmetry, whatever point the path names.
  Back(0);
  // target gathers the path's stones one move at a time, placed according to the region's kind.
  TMatrix target(static_cast<std::size_t>(w * h), kCellEmpty);
  for (const std::uint16_t word : path) {
    const bool white = (word & kWhiteBit) != 0;
    if ((word & kPointMask) != kPassPoint)
      kessaro::PlaceStone(target, RegionKind(region), w, white ? kCellWhite : kCellBlack,
                          MoveY(word), MoveX(word), h);
    TSequence* node = Current();
    // When the node has children and its side to move differs from the path move's colour, a pass
    // is played first.
    if (node->FirstChild != nullptr && BlackToPlay(node) == white) PlayMove(kPassPoint);
    node = Current();
    const TSequence* next = nullptr;
    for (const TSequence* c = node->FirstChild; c != nullptr && next == nullptr;
         c = c->NextSibling) {
      // Only children of the path move's colour are tried, and user moves are skipped.
      if (c->Kind == skUserMove || NodeIsBlack(c) == white) continue;
      const TMatrix reached = PositionAt(c, region);
      for (TSymmetry s = 0; s < 8 && next == nullptr; ++s)
        if (InSet(symmetries, s) && matchesUnder(reached, target, s)) next = c;
    }
    const int before = MoveNumber();
    // Replay stops at the first step with no matching child, a refused move or a move number that
    // did not advance, leaving the board at the last node reached.
    if (next == nullptr || PlayMove(PointOf(next)) < 0 || MoveNumber() <= before) break;
  }

  // Show the position as it was shown, the clicked stone where it was, then take it back.
  current = Current();
  const TMatrix reached = PositionAt(current, region);
  // All sixteen codes are tried, the upper eight adding colour inversion; the first that maps the
  // reached move onto the clicked point and the reached position onto the shown one decides, and
  // if none fits the view is left as it is.
  for (TSymmetry code = 0; code < 16; ++code) {
    if (!InSet(symmetries, code) ||
        (TransformMove(PointOf(current), code & 7, w, h) & kPointMask) != point ||
        !matchesUnder(reached, shown, code))
      continue;
    // The needed orientation is the code composed with the orientation shown before the jump; the
    // board turns only by the difference.
    const auto wanted = ComposeSymmetry(code & 7, static_cast<TSymmetry>(shownSymmetry)) & 7;
    if (wanted != Board().Symmetry())
      ApplySymmetryCode(RelativeSymmetry(static_cast<TSymmetry>(Board().Symmetry()),
                                         static_cast<TSymmetry>(wanted)));
    // Colours are inverted when the current state differs from the former one flipped by the
    // code's colour bit. Example: shown inverted, code without the colour bit, now not inverted:
    // colours are inverted once.
    if (Inverted() != (shownInverted != ((code & kSymColours) != 0))) InvertColours();
    break;
  }
  Back(1);
  Refresh();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The user's own moves

std::uint8_t TNetyForm::SourceMask() const {
  // Maps the sub-base's source flags onto position-base move flags; 0 without a net or sub-base,
  // in which case EnterNode adds no moves.
  const TSubBase* sub = Net != nullptr ? Net->SubBase() : nullptr;
  if (sub == nullptr) return 0;
  std::uint8_t mask = 0;
  if (sub->SourceFlags() & sbVarsBase) mask |= kPosMoveFromVars;
  if (sub->SourceFlags() & (sbGameBase | sbUserBase)) mask |= kPosMoveFromGames;
  return mask;
}

// Row-major index of a point inside the current region; false for points outside it. Board() is
// reached through a const_cast here.
bool TNetyForm::CellIndex(TBoardPoint point, std::size_t& index) const {
  const TRegionWord region = const_cast<TNetyForm*>(this)->Board().Region();
  const int w = RegionWidth(region), h = RegionHeight(region);
  const int x = PointColumn(point), y = PointRow(point);
  if (x >= w || y >= h) return false;
  index = static_cast<std::size_t>(y * w + x);
  return true;
}

// First user move with this point and colour, deleted or not; null when there is none.
TSequence* TNetyForm::UserChild(TSequence* parent, TBoardPoint point, bool black) const {
  for (TSequence* c = parent->FirstChild; c != nullptr; c = c->NextSibling)
    if (c->Kind == skUserMove && PointOf(c) == point && NodeIsBlack(c) == black) return c;
  return nullptr;
}

// Number 0 means no stored comment; a comment that reads back empty is dropped so EmptyComment
// sees null.
void TNetyForm::LoadUserComment(TSequence* child, std::uint32_t number) {
  if (number == 0 || PositionBase == nullptr) return;
  PositionBase->CommentBase().Read(number, child->CommentSet);
  if (child->CommentSet != nullptr && child->CommentSet->Empty()) child->CommentSet.reset();
}

// Rebuilds the user moves below a node from the position base: old user children are released, and
// moves sharing a source bit with SourceMask and lying inside the region are appended after the
// last child with their annotation and stored comment. Net children stay in place, and
// LabelUserMoves runs last.
void TNetyForm::EnterNode(TSequence* node) {
  if (PositionBase == nullptr || node == nullptr || positionSetting_) return;
  const TRegionWord region = Board().Region();
  TPosMoves moves;
  PositionBase->FindMoves(PositionAt(node, region), region, moves);

  // The user's moves below the first user move that has some are kept for the same move.
  TSequence* kept = nullptr;
  // A scratch node holding only point and flags, so PointOf and NodeIsBlack can find the matching
  // new user move later.
  TSequence keptMove;
  for (TSequence* c = node->FirstChild; c != nullptr && kept == nullptr; c = c->NextSibling) {
    if (c->Kind != skUserMove || c->FirstChild == nullptr) continue;
    kept = std::exchange(c->FirstChild, nullptr);
    keptMove.Point = c->Point;
    keptMove.Flags = c->Flags;
  }
  for (TSequence* c = node->FirstChild; c != nullptr;) {
    TSequence* next = c->NextSibling;
    if (c->Kind == skUserMove) {
      ForgetNode(c);
      ReleaseChild(c);
    }
    c = next;
  }

  const std::uint8_t sources = SourceMask();
  const int w = RegionWidth(region), h = RegionHeight(region);
  TSequence* last = node->FirstChild;
  while (last != nullptr && last->NextSibling != nullptr) last = last->NextSibling;
  for (const TPosMove& item : moves) {
    if (!(item.Flags & sources & (kPosMoveFromVars | kPosMoveFromGames))) continue;
    if (MoveX(item.Move) >= w || MoveY(item.Move) >= h) continue;  // not a point of the region
    // Only the point, colour, ladder and tenuki bits of the stored word are kept.
    const auto word =
        static_cast<TMoveWord>(item.Move & (kPointMask | kWhiteBit | kLadderFlag | kTenukiFlag));
    last = last != nullptr ? AddMoveAfter(last, word, item.Annotation, skUserMove, nullptr)
                           : AddMove(node, word, item.Annotation, skUserMove, nullptr);
    LoadUserComment(last, item.Comment);
  }
  // The kept subtree goes back under the new user move of the same point and colour only when that
  // move has no children; otherwise its parent links are cleared and it is released.
  if (kept != nullptr) {
    TSequence* owner = UserChild(node, PointOf(&keptMove), NodeIsBlack(&keptMove));
    if (owner != nullptr && owner->FirstChild == nullptr) {
      owner->FirstChild = kept;
      for (TSequence* k = kept; k != nullptr; k = k->NextSibling) k->ParentNode = owner;
    } else {
      for (TSequence* k = kept; k != nullptr; k = k->NextSibling) k->ParentNode = nullptr;
      ReleaseTree(kept);
    }
  }
  LabelUserMoves(node);
}

void TNetyForm::ReloadUserMoves() {
  TSequence* current = Current();
  if (current == nullptr || PositionBase == nullptr || positionSetting_) return;
  // Modifiers are hidden while the children change and shown again afterwards, so the board picks
  // up the new letters.
  ShowModifiers(false, false);
  EnterNode(current);
  ShowModifiers(true, false);
  Refresh();
}

// Returns the number to keep with the move: 0 for an empty comment, after deleting any old one,
// and 0 when the identifier space is used up. PositionBase must be set. Example: with MaxID 7 a
// new comment gets number 8 even if fewer than seven are live.
std::uint32_t TNetyForm::StoreComment(const TSequence* node, std::uint32_t number) {
  TStringBase& comments = PositionBase->CommentBase();
  if (EmptyComment(node)) {
    if (number != 0) comments.Delete(number);
    return 0;
  }
  if (number == 0) {
    // One past the highest identifier ever given: a count would reuse a live number after a
    // deletion and overwrite another move's comment.
    if (comments.MaxID() == std::numeric_limits<std::uint32_t>::max()) return 0;
    number = comments.MaxID() + 1;
  }
  comments.Write(number, node->CommentSet.get());
  return number;
}

// Writes one move's annotations and comment for the parent's position. A user move with the same
// point and colour is the target; when that is a different node whose annotations and comment
// already match, only both modified flags are cleared and nothing is written. Otherwise the node
// itself becomes the target.
void TNetyForm::SaveNode(TSequence* node) {
  if (PositionBase == nullptr || node == nullptr || node->ParentNode == nullptr) return;
  TSequence* parent = node->ParentNode;
  TSequence* target = UserChild(parent, PointOf(node), NodeIsBlack(node));
  if (target != nullptr && target != node) {
    if (target->Annotations == node->Annotations && EqualComments(target, node)) {
      node->Flags &= static_cast<std::uint8_t>(~sfModified);
      target->Flags &= static_cast<std::uint8_t>(~sfModified);
      return;
    }
  } else {
    target = node;  // a net move the user commented is stored as his own move
  }
  target->Flags &= static_cast<std::uint8_t>(~sfModified);
  const TRegionWord region = Board().Region();
  const TMatrix position = PositionAt(parent, region);
  TPosMoves moves;
  PositionBase->FindMoves(position, region, moves);
  const auto word = static_cast<TMoveWord>(PointOf(target) | (NodeIsBlack(target) ? 0 : kWhiteBit));
  const std::uint8_t sources = SourceMask();
  const auto same = [&](const TPosMove& m) { return (m.Move & kMoveColourMask) == word; };
  // exact requires the stored source flags to equal SourceMask, while same matches any sources.
  const auto exact = [&](const TPosMove& m) { return same(m) && m.Flags == sources; };

  // Deleting removes only the exact entry and its comment; with no exact entry nothing is written.
  if (target->Flags & sfDeleted) {
    const auto it = std::find_if(moves.begin(), moves.end(), exact);
    if (it == moves.end()) return;
    if (it->Comment != 0) PositionBase->CommentBase().Delete(it->Comment);
    moves.erase(it);
    PositionBase->StoreMoves(position, region, moves);
    return;
  }
  const auto bits = static_cast<TMoveWord>((target->Annotations[0] ? kLadderFlag : 0) |
                                           (target->Annotations[1] ? kTenukiFlag : 0));
  const std::uint8_t annotation = NodeAnnotationByte(*target);
  // An exact entry is updated in place, keeping its other move bits. Otherwise every entry of this
  // move sharing a source bit is dropped with its comment and one fresh entry is appended.
  if (const auto it = std::find_if(moves.begin(), moves.end(), exact); it != moves.end()) {
    it->Move = static_cast<TMoveWord>((it->Move & ~(kLadderFlag | kTenukiFlag)) | bits);
    it->Annotation = annotation;
    it->Comment = StoreComment(target, it->Comment);
  } else {
    for (auto i = moves.begin(); i != moves.end();) {
      if (same(*i) && (i->Flags & sources)) {
        if (i->Comment != 0) PositionBase->CommentBase().Delete(i->Comment);
        i = moves.erase(i);
      } else {
        ++i;
      }
    }
    moves.push_back(
        {static_cast<TMoveWord>(word | bits), annotation, sources, StoreComment(target, 0)});
  }
  PositionBase->StoreMoves(position, region, moves);
}

// Handles a click in an edit mode. In position setting it writes the colour into SetupStones and
// the root's setup list, replacing any entry for the point. Otherwise removing deletes the user
// move of the side to move at the point, and adding creates a user move if needed and plays it.
void TNetyForm::NetEditClick(TBoardPoint point) {
  using M = TEditMode;
  const M mode = EditMode();
  int colour;  // 0 remove, 1 black, 2 white
  switch (mode) {
    case M::emRemoveStone:
      colour = 0;
      break;
    case M::emAddBlack:
    case M::emAddBlackWhite:
      colour = 1;
      break;
    case M::emAddWhite:
    case M::emAddWhiteBlack:
      colour = 2;
      break;
    default:
      return;
  }
  // The alternating modes take turns.
  const M nextMode = mode == M::emAddBlackWhite   ? M::emAddWhiteBlack
                     : mode == M::emAddWhiteBlack ? M::emAddBlackWhite
                                                  : mode;
  point &= kPointMask;
  std::size_t cell = 0;
  // Passes and points outside the region are ignored.
  if (point == kPassPoint || !CellIndex(point, cell)) return;

  if (positionSetting_) {
    ShowModifiers(false, true);
    SetupStones[cell] = static_cast<std::uint8_t>(colour);
    APositionModifier& setup = Root().Setup;
    const auto it = std::find_if(setup.begin(), setup.end(), [&](const TPositionModifierItem& i) {
      return (i.Point & kPointMask) == point;
    });
    if (it != setup.end())
      it->Value = static_cast<std::uint32_t>(colour);
    else
      setup.push_back({point, static_cast<std::uint32_t>(colour)});
    ShowModifiers(true, true);
    SetEditModeValue(nextMode);
    UpdateStatus();
    return;
  }

  TSequence* current = Current();
  if (current == nullptr) return;
  // With a position base the deletion is saved and the user moves reloaded from it; without one
  // the child is dropped from the tree directly.
  if (colour == 0) {
    TSequence* child = UserChild(current, point, BlackToPlay(current));
    if (child == nullptr) return;
    ShowModifiers(false, false);
    child->Flags |= sfModified | sfDeleted;
    SaveNode(child);
    if (PositionBase != nullptr) {
      EnterNode(current);
    } else {
      ForgetNode(child);
      ReleaseChild(child);
      LabelUserMoves(current);
    }
    ShowModifiers(true, false);
    Refresh();
    return;
  }

  const bool black = colour == 1;
  // Clicks on occupied points do nothing.
  if (PositionAt(current, Board().Region())[cell] != kCellEmpty) return;
  TSequence* child = UserChild(current, point, black);
  // A deleted user move counts as absent, so a fresh one is appended.
  if (child != nullptr && (child->Flags & sfDeleted)) child = nullptr;
  bool added = false;
  if (child == nullptr) {
    if (!CanPlay(point, black)) return;
    TSequence* last = current->FirstChild;
    while (last != nullptr && last->NextSibling != nullptr) last = last->NextSibling;
    const auto word = static_cast<TMoveWord>(point | (black ? 0 : kWhiteBit));
    child = last != nullptr ? AddMoveAfter(last, word, 0, skUserMove, nullptr)
                            : AddMove(current, word, 0, skUserMove, nullptr);
    child->Flags |= sfModified;
    added = true;
    ShowModifiers(false, false);
    LabelUserMoves(current);
    ShowModifiers(true, false);
    UpdateStatus();
  }
  // A pass lets the chosen colour play even when it is not its turn.
  if (black != BlackToPlay(current)) PlayMove(kPassPoint);
  if (PlayMove(point) < 0 && added) {
    // The board refused the move after all: no orphan stays among the candidates.
    ShowModifiers(false, false);
    ForgetNode(child);
    ReleaseChild(child);
    LabelUserMoves(Current());
    ShowModifiers(true, false);
  }
  SetEditModeValue(nextMode);
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// Position-setting mode

void TNetyForm::ShadowChanged() {
  // Copies the board's shading into ShadedPoints, 255 for a shaded cell and 0 elsewhere; outside
  // position setting it does nothing.
  if (!positionSetting_) return;
  const TRegionWord region = Board().Region();
  const int w = RegionWidth(region), h = RegionHeight(region);
  ShadedPoints.assign(static_cast<std::size_t>(w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Board().GetValue(x, y) & kShadedBit)
        ShadedPoints[static_cast<std::size_t>(y * w + x)] = 255;
  Board().TakeError();
}

// Outside position setting nothing is cleared, not even by the base class. Inside, setup stones
// are zeroed and the shading bit is removed from each shaded cell before the base clears its own
// modifiers.
void TNetyForm::ClearModifiers() {
  if (!positionSetting_) return;
  const TRegionWord region = Board().Region();
  const int w = RegionWidth(region);
  std::fill(SetupStones.begin(), SetupStones.end(), 0);
  for (std::size_t i = 0; i < ShadedPoints.size(); ++i) {
    if (ShadedPoints[i] == 0) continue;
    const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    Board().SetValue(x, y, Board().GetValue(x, y) & ~kShadedBit);
  }
  std::fill(ShadedPoints.begin(), ShadedPoints.end(), 0);
  Board().TakeError();
  TBoardForm::ClearModifiers();
}

// Switching on remembers the move number and orientation, steps to the root, parks the net tree
// and shows a fresh board root carrying the SetupStones, shades the ShadedPoints cells and turns
// to SettingSymmetry. Switching off restores the tree, steps forward to the remembered move, keeps
// the orientation used as SettingSymmetry and turns back. Repeating the current value does
// nothing.
void TNetyForm::SetPositionSetting(bool on) {
  if (on == positionSetting_) return;
  const TRegionWord region = Board().Region();
  const int w = RegionWidth(region);
  const auto shade = [&](bool shaded) {
    Board().PlayRules = false;
    for (std::size_t i = 0; i < ShadedPoints.size(); ++i) {
      if (ShadedPoints[i] == 0) continue;
      const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
      const std::uint32_t v = Board().GetValue(x, y);
      Board().SetValue(x, y, shaded ? v | kShadedBit : v & ~kShadedBit);
    }
    Board().TakeError();
  };
  const auto turnTo = [&](std::uint8_t symmetry) {
    const auto now = static_cast<TSymmetry>(Board().Symmetry());
    if (now != (symmetry & 7)) ApplySymmetryCode(RelativeSymmetry(now, symmetry & 7));
  };
  if (on) {
    savedMoveNumber_ = MoveNumber();
    Back(0);
    ShowModifiers(false, true);
    // The net tree is moved out, which is why the destructor moves it back if the window closes in
    // this mode.
    savedRoot_ = std::make_unique<TSequence>(std::move(Root()));
    Root() = TSequence{};
    Root().Point = kPassPoint;
    Root().Kind = skBoardRoot;
    for (std::size_t i = 0; i < SetupStones.size(); ++i)
      if (SetupStones[i] != 0)
        Root().Setup.push_back(
            {MakeBoardPoint(static_cast<int>(i) % w, static_cast<int>(i) / w), SetupStones[i]});
    positionSetting_ = true;
    shade(true);
    SetEditableFlag(true);
    savedSymmetry_ = static_cast<std::uint8_t>(Board().Symmetry());
    turnTo(SettingSymmetry);
    ShowModifiers(true, true);
    ShadowAllowed = true;
  } else {
    ShowModifiers(false, true);
    Root().Setup.clear();
    Root() = std::move(*savedRoot_);
    savedRoot_.reset();
    positionSetting_ = false;
    SetEditableFlag(false);
    shade(false);
    ShowModifiers(true, true);
    // Move number 0 means the root was current, so no stepping forward is needed.
    if (savedMoveNumber_ > 0) Forward(savedMoveNumber_);
    SettingSymmetry = static_cast<std::uint8_t>(Board().Symmetry());
    turnTo(savedSymmetry_);
    ShadowAllowed = false;
  }
  Refresh();
  UpdateStatus();
}

// Hands the current node to SaveSequenceToFile with the format chosen from the file name and the
// WriteGameInfo setting; the window's file name changes only when writing succeeded.
bool TNetyForm::SaveToFile(const std::string& fileName) {
  if (!SaveSequenceToFile(Current(), fileName, SgfFormatFor(fileName, 0), WriteGameInfo))
    return false;
  SetFileName(fileName);
  return true;
}

}  // namespace kessaro
