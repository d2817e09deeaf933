/*
 * Prints a board window's moves as diagrams on a print target and can also record what each
 * diagram showed. ComputePageLayout turns the settings and the target's resolution into margins,
 * cell size, column count, slot rectangles and a game-info rectangle, and stores them in
 * options.Layout; the printer reads that layout, so it must be computed first. PrintDiagrams
 * builds a TDiagramPrinter whose Run saves the window's place with TWindowPlace, moves the window
 * forward stretch by stretch, and builds a fresh board per diagram from before/after snapshots. It
 * draws each board with its header and notes, then puts the window back. GameInfoText uses the
 * same save-and-restore pattern.
 */
#include "printing/PrintDiagrams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>

#include "display/Board.h"
#include "display/NullGraphics.h"
#include "records/GameFunc.h"
#include "workspace/BoardForm.h"
#include "workspace/GameComment.h"

namespace kessaro {

namespace {

// Bits of a window's point value that a diagram never shows: marks (the last-move mark among
// them), shading and blinking.
constexpr std::uint32_t kHiddenBits =
    kMarkMask | kShadedBit | kBlinkBit | (1u << 30) | kBlinkPhaseBit;

// The per-colour sequence of marks given to stones that stood before a diagram and were
// replaced in it (mark codes: kinds shifted left by 2); 0 ends it.
constexpr std::uint32_t NextMarkCode(std::uint32_t code) {
  // Traced from kFirstMarkCode the chain runs 28, 36, 44, 52, 32, 40, 48, 56, 12, 16, 20, 24, 4, 8
  // and then 0, so each colour gets fourteen mark codes; any code not in the chain also yields 0.
  switch (code) {
    case 28:
      return 36;
    case 36:
      return 44;
    case 44:
      return 52;
    case 52:
      return 32;
    case 32:
      return 40;
    case 40:
      return 48;
    case 48:
      return 56;
    case 56:
      return 12;
    case 12:
      return 16;
    case 16:
      return 20;
    case 20:
      return 24;
    case 24:
      return 4;
    case 4:
      return 8;
    default:
      return 0;
  }
}
// Both colour counters in markCode_ start here and advance through NextMarkCode.
constexpr std::uint32_t kFirstMarkCode = 28;
// Drawn between the two stones of each note in DrawNotes.
constexpr int kArrowMark = 15;

// std::nearbyint follows the current rounding mode, round-to-nearest-even by default: 2.5 gives 2,
// 3.5 gives 4.
int RoundHalfEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

// a * b / c rounded half away from zero, as the platform's multiply-divide does.
int MulDiv(int a, int b, int c) {
  // A zero divisor yields -1 instead of dividing; the product is formed in 64 bits so it cannot
  // overflow before the division. Example: MulDiv(-5, 3, 2) gives p = -15 and q = (15 + 1) / 2 =
  // 8, so the result is -8.
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const bool negative = (p < 0) != (c < 0);
  const long long q = (std::llabs(p) + half) / std::llabs(c);
  return static_cast<int>(negative ? -q : q);
}

TPageFont GameInfoFont(const TDiagramSettings& s, int language, const TPrintTarget& target) {
  TPageFont font;
  // Scales the screen font height to the target's vertical resolution and negates it: height 12 at
  // 600 target dpi and 96 screen dpi gives (7200 + 48) / 96 = 75, so Height is -75.
  font.Height = -MulDiv(s.GameInfoFont.Height, target.DpiY(), target.ScreenDpiY());
  font.Weight = s.GameInfoFont.Weight;
  font.Italic = s.GameInfoFont.Italic != 0;
  font.Face = s.GameInfoFont.Face();
  font.Language = language;
  return font;
}

TBoardPoint PointOf(const TSequence* node) {
  // Masking with kPointMask drops whatever other bits share the Point field.
  return static_cast<TBoardPoint>(node->Point & kPointMask);
}

int TenukiState(const TSequence* node) {
  // sfAlternate is tested first, so a node carrying both flags counts one extra move, not two;
  // CollectPath adds this count after the node.
  if (node->Flags & sfAlternate) return 1;
  if (node->Flags & sfDoubleTenuki) return 2;
  return 0;
}

// Elements of the order that are not listed here are skipped by GameInfoText.
bool IsPrintableElement(TGameInfoElement e) {
  switch (e) {
    case GI_Analysis:
    case GI_GameName:
    case GI_GameComment:
    case GI_BlackPlayer:
    case GI_WhitePlayer:
    case GI_BlackRank:
    case GI_WhiteRank:
    case GI_BlackCombyRank:
    case GI_WhiteCombyRank:
    case GI_Players:
    case GI_Black:
    case GI_White:
    case GI_BlackTeam:
    case GI_WhiteTeam:
    case GI_Result:
    case GI_Event:
    case GI_Place:
    case GI_Round:
    case GI_Rules:
    case GI_Sources:
    case GI_Date:
    case GI_GameTime:
    case GI_SpentTime:
    case GI_OverTime:
    case GI_Komi:
    case GI_Handicap:
    case GI_BoardSize:
    case GI_NumberOfMoves:
    case GI_CopyRight:
      return true;
    default:
      return false;
  }
}

// The window's line from its root to the current node, kept as plain copies of what finding
// it again needs, so that the window can be put back after printing moved it around (even
// where walking released and rebuilt nodes).
class TWindowPlace {
 public:
  // Copies only Point, Kind and Flags, root first. A deque keeps earlier elements in place as it
  // grows, so each copy's ParentNode can point at the previous copy.
  explicit TWindowPlace(const TBoardForm& window) : moveNumber_(window.MoveNumber()) {
    std::vector<const TSequence*> line;
    for (const TSequence* n = window.Current(); n != nullptr; n = n->ParentNode) line.push_back(n);
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
      TSequence& copy = chain_.emplace_back();
      copy.Point = (*it)->Point;
      copy.Kind = (*it)->Kind;
      copy.Flags = (*it)->Flags;
      copy.ParentNode = chain_.size() > 1 ? &chain_[chain_.size() - 2] : nullptr;
    }
  }
  // Follows the copied line from the state Back(0) leaves. If the move number then differs, the
  // window is moved by count alone to the saved number.
  void Restore(TBoardForm& window) const {
    window.Back(0);
    if (!chain_.empty()) window.FollowLine(&chain_.back());
    // A line the window cannot follow again (it changed): at least the move number.
    if (window.MoveNumber() != moveNumber_) {
      window.Back(0);
      if (moveNumber_ > 0) window.Forward(moveNumber_);
    }
  }

 private:
  int moveNumber_;
  std::deque<TSequence> chain_;
};

const TGame* GameOfLine(const TSequence* node) {
  // The nearest node upward with game data wins; a line without any yields nullptr.
  for (const TSequence* n = node; n != nullptr; n = n->ParentNode)
    if (n->Data != nullptr)
      if (const TGame* game = n->Data->Game()) return game;
  return nullptr;
}

}  // namespace

void ComputePageLayout(TPrintOptions& options, const TBoardForm& window, TPrintTarget& target) {
  // The settings are taken by reference: a diagram size shrunk below and a MaxDiagrams raised to 1
  // are written back into options.
  TDiagramSettings& s = options.Current();
  TPageLayout& l = options.Layout;
  l = TPageLayout{};
  l.PageWidth = target.PageWidth();
  l.PageHeight = target.PageHeight();
  l.DpiX = target.DpiX();
  l.DpiY = target.DpiY();
  // Margins and spacing are multiplied by dots per inch, so they are in inches; RoundHalfEven
  // turns them into whole pixels.
  l.LeftPx = RoundHalfEven(s.MarginLeft * l.DpiX);
  l.RightPx = RoundHalfEven(s.MarginRight * l.DpiX);
  l.TopPx = RoundHalfEven(s.MarginTop * l.DpiY);
  l.BottomPx = RoundHalfEven(s.MarginBottom * l.DpiY);
  l.SpaceXPx = RoundHalfEven(s.SpaceX * l.DpiX);
  l.SpaceYPx = RoundHalfEven(s.SpaceY * l.DpiY);
  // Margins that leave less than a third of the page are replaced by 5% on each side. Example:
  // width 4800 with margins 2000 and 1500 leaves 1300, below 1600, so both become 240.
  if (l.PageWidth - l.LeftPx - l.RightPx < l.PageWidth / 3)
    l.LeftPx = l.RightPx = RoundHalfEven(l.PageWidth * 0.05);
  if (l.PageHeight - l.TopPx - l.BottomPx < l.PageHeight / 3)
    l.TopPx = l.BottomPx = RoundHalfEven(l.PageHeight * 0.05);
  // Zero height until the game info is measured below.
  l.InfoRect = {l.LeftPx, l.TopPx, l.PageWidth - l.RightPx, l.TopPx};

  const TRegionWord region = window.Board().Region();
  // At least one cell each way, so the diagram size stays positive.
  const int w = std::max(1, RegionWidth(region)), h = std::max(1, RegionHeight(region));
  const int printableX = l.PageWidth - l.LeftPx - l.RightPx;
  const int printableY = l.PageHeight - l.TopPx - l.BottomPx;
  for (;;) {
    // DiagramSize is the width of 19 cells: 4.75 inches at 600 dpi gives 150-pixel cells, and a
    // 19-wide region gives 150 * 19 + 37 = 2887 pixels. The loop shrinks by 0.1 until both sides
    // fit strictly inside the printable area.
    l.CellX = static_cast<int>(s.DiagramSize * l.DpiX / 19);
    l.CellY = static_cast<int>(s.DiagramSize * l.DpiY / 19);
    l.DiagramWidth = l.CellX * w + l.CellX / 4;
    l.DiagramHeight = l.CellY * h + l.CellY / 4;
    if (l.DiagramWidth < printableX && l.DiagramHeight < printableY) break;
    // A page too small for any diagram ends the shrinking with cells of no size.
    if (s.DiagramSize <= 0) break;
    s.DiagramSize -= 0.1;
  }
  s.HeaderHeight = l.CellY;

  // Adds a column while one more diagram plus its gap still fits. Example: printable 4000, diagram
  // 1200, gap 100: 2500 fits, 3800 fits, 4900 does not, so there are 3 columns.
  int n = 1;
  while (n < kLayoutSlots &&
         (n + 1) * l.DiagramWidth + n * l.SpaceXPx < l.PageWidth - l.LeftPx - l.RightPx)
    ++n;
  l.Columns = n;
  if (s.MaxDiagrams < 1) s.MaxDiagrams = 1;

  if (s.ShowGameInfo) {
    // GameInfoText walks the window and puts it back: the window ends as it was.
    auto [text, language] = GameInfoText(const_cast<TBoardForm&>(window), options.GameInfoOrder);
    if (!text.empty()) {
      const TPageFont font = GameInfoFont(s, language, target);
      TTextSize size;
      // Compact info is wrapped to one diagram width. If that is taller than 1.5 widths (1800 for
      // width 1200) and there is a second column, it is measured again at two widths.
      if (s.CompactGameInfo) {
        size = target.MeasureWrapped(text, font, l.DiagramWidth);
        if (l.Columns > 1 && size.Height > l.DiagramWidth + l.DiagramWidth / 2)
          size = target.MeasureWrapped(text, font, 2 * l.DiagramWidth);
      } else {
        size = target.MeasureWrapped(text, font, l.InfoRect.Width());
      }
      l.InfoRect.Right = l.InfoRect.Left + size.Width;
      l.InfoRect.Bottom = l.InfoRect.Top + size.Height;
    }
  }
  l.Columns = std::min(l.Columns, kLayoutSlots);

  // The first row starts below the info block (plus spacing when info is shown) and below a header
  // if one is shown. Each next slot lies one diagram width plus SpaceX to the right, and all
  // kLayoutSlots slots are filled even past Columns.
  TRect slot;
  slot.Left = l.InfoRect.Left;
  slot.Top = l.InfoRect.Bottom + (s.ShowGameInfo ? l.SpaceYPx : 0);
  slot.Bottom = slot.Top + l.DiagramHeight;
  if (s.ShowHeader) {
    slot.Top += s.HeaderHeight;
    slot.Bottom += s.HeaderHeight;
  }
  slot.Right = slot.Left + l.DiagramWidth;
  for (int i = 0; i < kLayoutSlots; ++i) {
    l.Slots[static_cast<std::size_t>(i)] = slot;
    slot.Left = slot.Right + l.SpaceXPx;
    slot.Right = slot.Left + l.DiagramWidth;
  }

  // Counts the columns whose left edge falls within the info block plus spacing; if that covers
  // every column, the info simply sits above all diagrams.
  l.InfoSlots = 0;
  if (s.CompactGameInfo)
    for (int i = 0; i < l.Columns; ++i)
      if (l.Slots[static_cast<std::size_t>(i)].Left < l.InfoRect.Right + l.SpaceXPx) ++l.InfoSlots;
  if (l.InfoSlots == l.Columns) l.InfoSlots = 0;
  // Compact info beside the first row: every slot moves up by the info height plus spacing, and
  // the info is placed half a cell below the first slot's top. Run then starts counting slots at
  // InfoSlots, so the first diagrams skip those columns.
  if (l.InfoSlots > 0 && s.ShowGameInfo && s.CompactGameInfo) {
    const int up = l.InfoRect.Height() + l.SpaceYPx;
    for (TRect& r : l.Slots) {
      r.Top -= up;
      r.Bottom -= up;
    }
    const int height = l.InfoRect.Height();
    l.InfoRect.Top = l.Slots[0].Top + l.CellY / 2;
    l.InfoRect.Bottom = l.InfoRect.Top + height;
  }
}

std::pair<std::string, int> GameInfoText(TBoardForm& window, const TGameInfoElementOrder& order) {
  // The window's place is saved first, so any walking done here is undone by the Restore at the
  // end.
  const TWindowPlace place(window);
  window.Forward(0);
  // Forward(0) sets the current node, then the game is searched from it upward to the root.
  const TGame* game = GameOfLine(window.Current());
  std::string text;
  int language = 0;
  if (game != nullptr) {
    language = MainLanguage(*game);
    // Elements appear in the given order, one "name: value" per line joined with CRLF; an element
    // listed twice is printed twice, and no game gives empty text with language 0.
    for (const auto element : order) {
      const auto e = static_cast<TGameInfoElement>(element);
      if (!IsPrintableElement(e)) continue;
      const std::string name = GameInfoDisplayName(e);
      if (name.empty()) continue;
      // The text in the preferred language: names kept only in the game's own language (most
      // SGF files) would otherwise be lost, leaving a composite line with the rank alone.
      const std::string value = ElementText(*game, e).Text;
      if (value.empty()) continue;
      if (!text.empty()) text += "\r\n";
      text += name + ": " + value;
    }
  }
  place.Restore(window);
  return {text, language};
}

namespace {

// One printout of a window: the state the diagrams share.
class TDiagramPrinter {
 public:
  // One printout of a window. The move-number tables, mark counters and tree-walking flags persist
  // across every diagram of a single Run, so a mark code is not reused within a printout. The
  // region and its size are fixed at construction.
  TDiagramPrinter(TPrintOptions& options, TBoardForm& window, TBoardProperties& properties,
                  TPrintTarget& target, TPrintRecord* record)
      : o_(options),
        s_(options.Current()),
        l_(options.Layout),
        w_(window),
        properties_(properties),
        target_(target),
        record_(record),
        region_(window.Board().Region()),
        width_(RegionWidth(region_)),
        height_(RegionHeight(region_)) {}

  bool Run(int& pageY, TJobPhase phase);

 private:
  using TValues = std::vector<std::uint32_t>;
  // Column-major index: with height 19, cell (2, 3) is 41.
  std::size_t Cell(int x, int y) const { return static_cast<std::size_t>(x * height_ + y); }
  // Snapshot of the window's board with kHiddenBits cleared from every point.
  TValues WindowValues() {
    TValues v(static_cast<std::size_t>(width_ * height_));
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y) v[Cell(x, y)] = w_.Board().GetValue(x, y) & ~kHiddenBits;
    return v;
  }
  // Only the upper bounds against the region's width and height are tested.
  bool Inside(TBoardPoint p) const { return PointColumn(p) < width_ && PointRow(p) < height_; }
  std::unique_ptr<TBoard> NewBoard(bool numbers);
  bool NewPage();
  // Zero-based index of the page being drawn, never below 0.
  int Page() const { return std::max(0, target_.PageCount() - 1); }
  void Draw(TBoard& board, const TRect& rect);
  void RecordCells(TBoard& board, TPrintedDiagram& d);
  void DrawHeader(const TBoard& board, const TRect& rect, int n, int per, int counter,
                  TPrintedDiagram* d);
  int DrawNotes(const TRect& rect, int n, int per, int noteOffset, TPrintedDiagram* d);
  void CollectPath();
  bool TreeAdvance(int& per, TValues& before, int& j);
  bool StepInto(TSequence* child);
  int NoteColour(int w) const;

  TPrintOptions& o_;
  TDiagramSettings& s_;
  const TPageLayout& l_;
  TBoardForm& w_;
  TBoardProperties& properties_;
  TPrintTarget& target_;
  TPrintRecord* record_;
  TRegionWord region_;
  int width_, height_;
  TNullGraphics boardGraphics_;
  // Move number when Run started; TreeAdvance stops once backing up would go before it.
  int n0_ = 0;
  std::vector<TSequence*> nodeOfMove_;  // per move number on the current path; null: a tenuki
  // Per move number, the cell value a note shows as the point the move landed on; 0 means no note.
  std::vector<std::uint32_t> secondary_;
  std::vector<bool> passes_;  // per move number of the diagram: a tenuki or a move off the region
  // Index 0 holds the next mark for replaced black stones, index 1 for white ones; 0 means none
  // are left.
  std::uint32_t markCode_[2] = {kFirstMarkCode, kFirstMarkCode};
  // Variations-tree walking.
  bool started_ = false, first_ = true, pending_ = false;
};

std::unique_ptr<TBoard> TDiagramPrinter::NewBoard(bool numbers) {
  // A fresh board per diagram: the board keeps its first number and offset only upwards.
  auto b = std::make_unique<TBoard>(boardGraphics_);
  b->Properties = &properties_;
  b->BorderLines = s_.ThickBorders;
  b->ShowLetters = s_.ShowLetters;
  b->ShowNumbers = numbers;
  b->SetBoardSize(w_.Board().BoardSize());
  b->SetRegion(region_);
  b->PlayRules = false;
  b->ApplySymmetry(w_.Board().Symmetry());
  return b;
}

bool TDiagramPrinter::NewPage() {
  return target_.NewPage();
}

void TDiagramPrinter::Draw(TBoard& board, const TRect& rect) {
  // Cells are square in the board's own layout; with unequal resolutions the diagram keeps the
  // rectangle's height as its side.
  if (l_.DpiX == l_.DpiY || l_.DpiX <= 0 || l_.DpiY <= 0) {
    board.DrawTo(target_.Canvas(), rect);
  } else {
    // Example: a 1000-wide, 1200-tall rectangle is drawn as 1200 by 1200 from its left edge.
    board.DrawTo(target_.Canvas(), {rect.Left, rect.Top, rect.Left + rect.Height(), rect.Bottom});
  }
}

void TDiagramPrinter::RecordCells(TBoard& board, TPrintedDiagram& d) {
  // Only stone points are recorded, in display coordinates after symmetry and counted from 1. A
  // letter drops the mark. A number shown on the board, at or after FirstNumber, is recorded less
  // the offset (157 with offset 100 gives 57) and also drops the mark.
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y) {
      const std::uint32_t v = board.GetValue(x, y);
      if (!IsStoneValue(v)) continue;
      TPrintedCell c;
      const TBoardPoint display = board.CallerToDisplay(MakeBoardPoint(x, y));
      c.X = PointColumn(display) + 1;
      c.Y = PointRow(display) + 1;
      c.Colour = static_cast<int>(ColourCode(v));
      bool suppressMark = false;
      if (v & kTextBits) {
        if (v & kLetterFlag) {
          suppressMark = true;
        } else {
          const int n = GetMoveNumber(v);
          if (board.ShowNumbers && n != 0 && n >= board.FirstNumber()) {
            suppressMark = true;
            c.Number = n - board.NumberOffset();
          }
        }
      }
      if (!suppressMark) c.Mark = MarkKind(v);
      d.Cells.push_back(c);
    }
}

// Maps each move number on the path to its node; tenuki numbers stay null.
void TDiagramPrinter::CollectPath() {
  std::vector<TSequence*> line;
  for (TSequence* n = w_.Current(); n != nullptr; n = n->ParentNode) line.push_back(n);
  const int last = w_.MoveNumber();
  nodeOfMove_.assign(static_cast<std::size_t>(std::max(0, last) + 1), nullptr);
  // Move numbers count each node and each tenuki after a node.
  int number = 0;
  std::vector<std::pair<int, TSequence*>> numbered;
  // The root gets no number; each later node takes the next one, and tenuki states add 1 or 2
  // empty numbers after it. Example: root, A, B with sfAlternate, C gives A 1, B 2, a tenuki at 3,
  // and C 4.
  for (auto it = line.rbegin(); it != line.rend(); ++it) {
    if (it != line.rbegin()) {
      ++number;
      numbered.emplace_back(number, *it);
    }
    number += TenukiState(*it);
  }
  // The window may count from another start (a position set up before its root): align ends.
  const int shift = last - number;
  for (const auto& [k, node] : numbered) {
    const int at = k + shift;
    if (at >= 0 && at <= last) nodeOfMove_[static_cast<std::size_t>(at)] = node;
  }
}

int TDiagramPrinter::NoteColour(int w) const {
  // A tenuki is the move of the player who did not play the move before it.
  for (int k = w - 1; k >= 1; --k)
    if (k < static_cast<int>(nodeOfMove_.size()) && nodeOfMove_[static_cast<std::size_t>(k)]) {
      const TSequence* n = nodeOfMove_[static_cast<std::size_t>(k)];
      const bool black = NodeIsBlack(n) != ((n->Flags & sfInverted) != 0);
      const bool same = (w - k) % 2 == 0;
      return (black == same) ? 1 : 2;
    }
  for (int k = w + 1; k < static_cast<int>(nodeOfMove_.size()); ++k)
    if (const TSequence* n = nodeOfMove_[static_cast<std::size_t>(k)]) {
      const bool black = NodeIsBlack(n) != ((n->Flags & sfInverted) != 0);
      const bool same = (k - w) % 2 == 0;
      return (black == same) ? 1 : 2;
    }
  return 1;
}

bool TDiagramPrinter::StepInto(TSequence* child) {
  const int before = w_.MoveNumber();
  // A non-pass child of the colour to play is tried as a played move; success needs PlayMove to
  // return 1 and the window to end on that very child.
  if (NodeIsBlack(child) == BlackToPlay(w_.Current()) && PointOf(child) != kPassPoint) {
    if (w_.PlayMove(PointOf(child)) == 1 && w_.Current() == child) return true;
  }
  // If the move attempt changed the move number, its direction decides; otherwise one plain step
  // forward is tried. The result is only whether the move number grew.
  if (w_.MoveNumber() != before) return w_.MoveNumber() > before;
  w_.Forward(1);
  return w_.MoveNumber() > before;
}

// Walks the variation tree depth first, one stretch per call. per returns the moves in the
// stretch, before the position it starts from, and j counts consecutive stretches on an unbranched
// line, which Run uses to pick a MovesPerDiagram entry.
bool TDiagramPrinter::TreeAdvance(int& per, TValues& before, int& j) {
  const auto depthReached = [&] { return s_.ToMove > 0 && w_.MoveNumber() - n0_ >= s_.ToMove; };
  if (!started_) {
    started_ = true;
    j = 0;
    per = 0;
    // The first call moves nothing. Per 0 shows the current position, but with
    // NumbersOnFirstDiagram the start is blanked and every move so far is numbered.
    if (first_ && s_.NumbersOnFirstDiagram) {
      std::fill(before.begin(), before.end(), 0u);
      per = w_.MoveNumber();
    }
    first_ = false;
    return true;
  }
  TSequence* current = w_.Current();
  // At a leaf or at the ToMove depth, backs up toward the root looking for a later sibling to
  // start the next variation from.
  if (current->FirstChild == nullptr || depthReached()) {
    TSequence* found = nullptr;
    for (;;) {
      TSequence* node = w_.Current();
      if (node->ParentNode == nullptr) break;
      if (TenukiState(node) != 0) {
        const int m = w_.MoveNumber();
        w_.Back(1);
        // Backing over a tenuki that does not lower the move number ends the search.
        if (w_.MoveNumber() >= m) break;
        continue;
      }
      TSequence* sibling = nullptr;
      for (TSequence* c = node->NextSibling; c != nullptr && sibling == nullptr;
           c = c->NextSibling) {
        // Siblings of the other colour are skipped, and so is a sibling repeating the colour and
        // point of an earlier child.
        if (NodeIsBlack(c) != NodeIsBlack(node)) continue;
        bool repeats = false;
        for (TSequence* e = node->ParentNode->FirstChild; e != c; e = e->NextSibling)
          if (NodeIsBlack(e) == NodeIsBlack(c) && PointOf(e) == PointOf(c)) repeats = true;
        if (!repeats) sibling = c;
      }
      w_.Back(1);
      if (sibling != nullptr) {
        found = sibling;
        break;
      }
    }
    // Stops when no variation is left or backing up went before the starting move.
    if (found == nullptr || w_.MoveNumber() < n0_) return false;
    // The stretch begins with the variation's first move: the position before it is the one
    // the diagram starts from.
    before = WindowValues();
    if (!StepInto(found)) return false;
    pending_ = true;
    j = 0;
    if (s_.MovesPerDiagram.size() > 0 && s_.MovesPerDiagram[0] > 0) per = s_.MovesPerDiagram[0];
  }
  // Otherwise the line continues with the first child.
  if (!pending_) {
    TSequence* child = w_.Current()->FirstChild;
    if (child == nullptr || !StepInto(child)) return false;
  }
  int count = 1;
  // Follows the line only while it has a single child, up to per moves, so a branch point ends the
  // stretch.
  while (count < per && !depthReached() && w_.Current()->FirstChild != nullptr &&
         w_.Current()->FirstChild->NextSibling == nullptr) {
    if (!StepInto(w_.Current()->FirstChild)) break;
    ++count;
  }
  per = count;
  pending_ = false;
  const TSequence* now = w_.Current();
  // j resets at a leaf or branch and otherwise grows by one.
  j = (now->FirstChild == nullptr || now->FirstChild->NextSibling != nullptr) ? 0 : j + 1;
  return true;
}

void TDiagramPrinter::DrawHeader(const TBoard& board, const TRect& rect, int n, int per,
                                 int counter, TPrintedDiagram* d) {
  const int hh = s_.HeaderHeight;
  // The header sits above the diagram, one header height tall, with a gap of a quarter height.
  const TRect r{rect.Left, rect.Top - hh - hh / 4 - 1, rect.Right, rect.Top - hh / 4 + 1};
  TPageFont font;
  font.Height = hh;
  font.Weight = properties_.Letters.Font().Weight;
  font.Face = properties_.Letters.Font().Face();
  const int f = board.FirstNumber(), off = board.NumberOffset();
  const auto str = [](int v) { return std::to_string(v); };
  const auto range = [&](int a, int b) { return str(a) + " - " + str(b); };
  std::string text;
  const TDiagramNumbering numbering = s_.Numbering;
  if (per <= 0) {
    text = str(n);
  } else if (per == 1) {
    if (numbering == dnEachFromOne)
      text = "1 (" + str(n) + ")";
    else if (numbering == dnMinus100)
      text = f - off == n ? str(n) : str(f - off) + " (" + str(n) + ")";
    else
      text = str(n);
  } else {
    // Example: n 157, per 20. dnEachFromOne gives "1 - 20 (138 - 157)". dnMinus100 with
    // FirstNumber 138 and offset 100 gives "38 - 57 (138 - 157)"; with offset 0 the two ranges
    // match and only "138 - 157" is shown.
    if (numbering == dnEachFromOne)
      text = range(1, per) + " (" + range(n - per + 1, n) + ")";
    else if (numbering == dnMinus100)
      text = (f - off == n - per + 1 && f + per - off == n + 1)
                 ? range(n - per + 1, n)
                 : range(f - off, f + per - off - 1) + " (" + range(n - per + 1, n) + ")";
    else
      text = range(n - per + 1, n);
  }
  target_.DrawLine(r, text, font, kColorBlack, taCenter);
  if (d) d->Header = text;
  if (s_.ShowDiagramNumbers) {
    TPageFont bold = font;
    bold.Weight = 700;
    target_.DrawLine(r, "#" + std::to_string(counter), bold, kColorBlack, taLeft);
  }
  // In a variations tree with extra info, a branching node gets a stone at the header's right
  // showing the first child's colour.
  if (o_.DiagramType == dtVariationsTree && s_.AdditionalInfo) {
    const TSequence* node = w_.Current();
    if (node->FirstChild != nullptr && node->FirstChild->NextSibling != nullptr) {
      const TSequence* c = node->FirstChild;
      const bool black = NodeIsBlack(c) != ((c->Flags & sfInverted) != 0);
      const TRect stone{r.Right - l_.CellX, r.Top, r.Right, r.Top + l_.CellY};
      if (black)
        properties_.BlackStone.Draw(stone, target_.Canvas());
      else
        properties_.WhiteStone.Draw(stone, target_.Canvas());
    }
  }
}

int TDiagramPrinter::DrawNotes(const TRect& rect, int n, int per, int noteOffset,
                               TPrintedDiagram* d) {
  // Note cells are 5/6 of a board cell and start half a note below the diagram.
  const int v = l_.CellX * 5 / 6, h = l_.CellY * 5 / 6;
  int x = rect.Left + v, y = rect.Bottom + h / 2;
  bool lineUsed = false, any = false;
  TCanvas& canvas = target_.Canvas();
  const auto stone = [&](int colour, const TRect& cell) {
    if (colour == 1)
      properties_.BlackStone.Draw(cell, canvas);
    else
      properties_.WhiteStone.Draw(cell, canvas);
  };
  const auto textColour = [](int colour) { return colour == 1 ? kColorWhite : kColorBlack; };
  for (int w = n - per + 1; w <= n; ++w) {
    const auto i = static_cast<std::size_t>(w);
    if (w < 1 || i >= secondary_.size()) continue;
    const bool pass = passes_[i];
    if (secondary_[i] == 0 && !pass) continue;
    // The test reduces to rect.Right < x + 4v: a line wraps once a further note would run past the
    // right edge. Each note takes 5v: a stone, an arrow, a stone or "Pass", and a gap of 2v.
    if (lineUsed && rect.Right < x - rect.Left + rect.Left + 4 * v) {
      x = rect.Left + v;
      y += h;
    }
    lineUsed = any = true;
    TPrintedNote note;
    const TSequence* node = nodeOfMove_[i];
    note.Colour =
        node ? ((NodeIsBlack(node) != ((node->Flags & sfInverted) != 0)) ? 1 : 2) : NoteColour(w);
    note.Number = w - noteOffset;
    TRect cell{x, y, x + v, y + h};
    stone(note.Colour, cell);
    properties_.Letters.DrawNumber(std::to_string(note.Number), textColour(note.Colour), canvas,
                                   cell);
    x += v;
    DrawMark(kArrowMark, 0, canvas, {x, y, x + v, y + h}, kColorBlack);
    x += v;
    if (pass) {
      note.Pass = true;
      TPageFont font;
      font.Height = h;
      font.Face = properties_.Letters.Font().Face();
      target_.DrawLine({x - v / 5, y - h / 5, x + v + v / 5, y + h + h / 5}, "Pass", font,
                       kColorBlack, taCenter);
      x += v;
    } else {
      const std::uint32_t t = secondary_[i];
      note.OnColour = static_cast<int>(ColourCode(t));
      cell = {x, y, x + v, y + h};
      stone(note.OnColour, cell);
      // Example: n 157, per 20. A stone numbered 130 gives 130 + 20 - 157 = -7, before this
      // diagram, so its mark is shown; 140 gives 3, so its number less the offset is shown.
      if (GetMoveNumber(t) + per - n < 1) {
        note.OnMark = MarkKind(t);
        if (note.OnMark != 0) DrawMark(note.OnMark, t, canvas, cell, textColour(note.OnColour));
      } else {
        note.OnNumber = GetMoveNumber(t) - noteOffset;
        properties_.Letters.DrawNumber(std::to_string(note.OnNumber), textColour(note.OnColour),
                                       canvas, cell);
      }
    }
    x += 2 * v;
    if (d) d->Notes.push_back(note);
  }
  // Returns how far the notes reach below the diagram, or 0 when none were drawn.
  return any ? y + h - rect.Bottom : 0;
}

bool TDiagramPrinter::Run(int& pageY, TJobPhase phase) {
  // A new page per game also treats this call as a whole job.
  if (s_.NewPagePerGame) {
    pageY = 0;
    phase = jpSingle;
  } else if (l_.PageHeight > 0) {
    // Otherwise the incoming y is reduced to a position on its page, measured from the top margin:
    // page height 6600, top 300 and pageY 7000 give 100.
    pageY = ((pageY - l_.TopPx) % l_.PageHeight + l_.PageHeight) % l_.PageHeight;
  }
  // Only the first or single phase begins a job and only the last or single phase ends it, so
  // several calls can share one job.
  if ((phase == jpSingle || phase == jpFirst) && !target_.BeginJob()) return false;
  const bool continuing = phase == jpFurther || phase == jpLast;
  int p = continuing ? pageY : 0;
  int lastY = 0;
  bool ok = true;
  const TWindowPlace place(w_);
  n0_ = w_.MoveNumber();

  if (o_.DiagramType == dtGame && s_.ShowGameInfo) {
    const auto [text, language] = GameInfoText(w_, o_.GameInfoOrder);
    if (!text.empty()) {
      TRect r = l_.InfoRect;
      r.Top += p;
      r.Bottom += p;
      if (r.Bottom > l_.PageHeight - l_.BottomPx) {
        ok = NewPage();
        p = 0;
        r = l_.InfoRect;
      }
      target_.DrawWrapped(r, text, GameInfoFont(s_, language, target_), kColorBlack);
      lastY = r.Bottom;
      if (record_) record_->GameInfo = text;
    }
  }
  // Changes the shared properties' number font; it is not set back after printing.
  if (properties_.Letters.Font().Face() != s_.NumbersFont && !s_.NumbersFont.empty()) {
    TLogFont font = properties_.Letters.Font();
    SetFaceName(font, s_.NumbersFont);
    properties_.Letters.SetFont(font);
  }

  // A position prints one unnumbered diagram of the current board at the top-left margin.
  if (o_.DiagramType == dtPosition) {
    auto b = NewBoard(false);
    const TValues values = WindowValues();
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y) b->SetValue(x, y, values[Cell(x, y)]);
    const TRect rect{l_.LeftPx, l_.TopPx, l_.LeftPx + l_.DiagramWidth, l_.TopPx + l_.DiagramHeight};
    Draw(*b, rect);
    if (record_) {
      TPrintedDiagram d;
      d.Page = Page();
      d.Rect = rect;
      d.Counter = 1;
      d.FirstMove = d.LastMove = n0_;
      RecordCells(*b, d);
      record_->Diagrams.push_back(std::move(d));
    }
  } else if (ok) {
    const bool game = o_.DiagramType == dtGame;
    // The tree case has no end move, so these act as large defaults.
    int last = 1000, per = 100;
    if (game) {
      // In game mode, last is the move at ToMove, or at the end of the line, and printing starts
      // just after FromMove - 1. Example: last 200 and 3 diagrams give 66 moves each.
      if (s_.ToMove > 0) {
        w_.Back(0);
        w_.Forward(s_.ToMove);
      } else {
        w_.Forward(0);
      }
      last = w_.MoveNumber();
      w_.Back(0);
      if (s_.FromMove > 1) w_.Forward(s_.FromMove - 1);
      per = 0;
      if (last > 0 && s_.MaxDiagrams > 0) per = last / s_.MaxDiagrams;
      if (per == 0) per = 100;
    }
    // rowExtra accumulates the height by which earlier rows outgrew their diagrams, yOffset shifts
    // rows onto later pages, and rowHeight first holds how far compact info overhangs the first
    // row.
    int rowExtra = 0, pageOffset = 0, yOffset = continuing ? p : 0, rowHeight = 0;
    if (l_.InfoSlots > 0 && s_.ShowGameInfo && s_.CompactGameInfo)
      rowHeight = l_.InfoRect.Height() - l_.DiagramHeight - (s_.ShowHeader ? s_.HeaderHeight : 0);
    int counter = 0, j = 0;
    const int columns = std::max(1, l_.Columns);
    for (int i = 0; i < s_.MaxDiagrams && ok; ++i) {
      // Entries below kMovesPerDiagramEntries are indexed by diagram (game) or by j (tree), and
      // later ones reuse entry 100. An entry of 0 or less keeps the previous count.
      const int k = game ? i : j;
      const auto& moves = s_.MovesPerDiagram;
      if (k < static_cast<int>(kMovesPerDiagramEntries)) {
        if (k < static_cast<int>(moves.size()) && moves[static_cast<std::size_t>(k)] > 0)
          per = moves[static_cast<std::size_t>(k)];
      } else if (moves.size() > 100 && moves[100] > 0) {
        per = moves[100];
      }
      const int startN = w_.MoveNumber();
      // The last diagram takes every remaining move: last 200, start 132 gives 68.
      if (game && (i == s_.MaxDiagrams - 1 || last < startN + per)) per = last - startN;
      // Starting a new row adds the previous row's overhang.
      if ((l_.InfoSlots + i) % columns == 0) {
        rowExtra += rowHeight;
        rowHeight = 0;
      }
      TValues before = WindowValues();
      if (game) {
        if (per > 0) w_.Forward(per);
      } else if (!TreeAdvance(per, before, j)) {
        break;
      }
      const int n = w_.MoveNumber();
      if (game) per = std::min(per, n - startN);
      per = std::max(0, std::min(per, n));
      ++counter;
      CollectPath();

      TValues after = WindowValues();
      // Stones present before the stretch keep their old look, even if captured or replaced during
      // it.
      for (std::size_t c = 0; c < after.size(); ++c)
        if (IsStoneValue(before[c]) && after[c] != before[c]) after[c] = before[c];
      secondary_.assign(static_cast<std::size_t>(n) + 1, 0u);
      passes_.assign(static_cast<std::size_t>(n) + 1, false);
      for (int w = n - per + 1; w <= n; ++w) {
        TSequence* node = nodeOfMove_[static_cast<std::size_t>(w)];
        if (node == nullptr || PointOf(node) == kPassPoint || !Inside(PointOf(node))) {
          // Passes and moves off the region show as notes, so that no move goes missing.
          passes_[static_cast<std::size_t>(w)] = true;
          continue;
        }
        const std::uint32_t colour =
            (NodeIsBlack(node) != ((node->Flags & sfInverted) != 0)) ? kColourBlack : kColourWhite;
        const TBoardPoint point = PointOf(node);
        std::uint32_t& cell = after[Cell(PointColumn(point), PointRow(point))];
        const std::uint32_t was = before[Cell(PointColumn(point), PointRow(point))];
        // On an empty point the earliest move of the stretch keeps the number there. A later
        // stone, at m > w, is renumbered w, and when m's own turn comes it finds w there and
        // becomes a note.
        if (!IsStoneValue(was)) {
          const int m = GetMoveNumber(cell);
          if (m == w) continue;
          if (m == 0 || m > w)
            cell = SetMoveNumber(colour, w);
          else
            secondary_[static_cast<std::size_t>(w)] = cell;
        } else if ((cell & kMarkMask) != 0 || GetMoveNumber(cell) > n - per) {
          // The point already shows a replaced stone's mark or a move of this diagram.
          secondary_[static_cast<std::size_t>(w)] = cell;
        } else {
          // A replaced stone gets its colour's next mark and the move becomes a note onto that
          // mark. Once the fourteen marks are used up, the move's number replaces the old stone on
          // the board.
          std::uint32_t& mark = markCode_[ColourCode(was) == kColourBlack ? 0 : 1];
          if (mark == 0) {
            // Every mark of that colour is taken: the move is shown on the point itself.
            cell = SetMoveNumber(colour, w);
          } else {
            cell = was | mark;
            mark = NextMarkCode(mark);
            secondary_[static_cast<std::size_t>(w)] = cell;
          }
        }
      }

      auto b = NewBoard(true);
      for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) b->SetValue(x, y, after[Cell(x, y)]);
      // With dnMinus100 the offset rounds down to hundreds: n - per = 137 gives 100. Notes never
      // use a negative offset.
      b->SetFirstNumber(n - per + 1);
      int offset = 0;
      if (s_.Numbering == dnEachFromOne)
        offset = n - per;
      else if (s_.Numbering == dnMinus100)
        offset = ((n - per) / 100) * 100;
      b->SetNumberOffset(offset);
      const int noteOffset = std::max(0, offset);

      // Example: 3 columns, InfoSlots 1, i = 4 gives index 5, so slot 2 in row 1; each row adds a
      // diagram height, the spacing and any header.
      const int slotIndex = (l_.InfoSlots + i) % columns;
      TRect rect = l_.Slots[static_cast<std::size_t>(slotIndex)];
      for (int row = 0; row < (l_.InfoSlots + i) / columns; ++row) {
        rect.Top = rect.Bottom + l_.SpaceYPx + (s_.ShowHeader ? s_.HeaderHeight : 0);
        rect.Bottom = rect.Top + l_.DiagramHeight;
      }
      // When a diagram would pass the bottom margin, yOffset is chosen so that, after the modulo
      // below, its top lands at TopPx plus the header on the next page.
      if (pageOffset + l_.PageHeight - l_.BottomPx < rect.Bottom + yOffset + rowExtra) {
        yOffset = pageOffset + l_.PageHeight + l_.TopPx - rect.Top +
                  (s_.ShowHeader ? s_.HeaderHeight : 0);
        rowExtra = 0;
        pageOffset += l_.PageHeight;
        if (!NewPage()) {
          ok = false;
          break;
        }
      }
      // Page-absolute y is mapped onto the current page.
      if (l_.PageHeight > 0) {
        rect.Top = (rect.Top + yOffset + rowExtra) % l_.PageHeight;
        rect.Bottom = rect.Top + l_.DiagramHeight;
      }
      Draw(*b, rect);
      lastY = rect.Bottom;
      TPrintedDiagram d;
      TPrintedDiagram* dp = record_ ? &d : nullptr;
      if (dp) {
        d.Page = Page();
        d.Rect = rect;
        d.Counter = counter;
        d.FirstNumber = b->FirstNumber();
        d.NumberOffset = b->NumberOffset();
        d.FirstMove = n - per + 1;
        d.LastMove = n;
        RecordCells(*b, d);
      }
      if (s_.ShowHeader) DrawHeader(*b, rect, n, per, counter, dp);
      if (s_.ShowCaptured) rowHeight = std::max(rowHeight, DrawNotes(rect, n, per, noteOffset, dp));
      if (record_) record_->Diagrams.push_back(std::move(d));
      if (n >= last) break;
    }
    // The next game continues below the last diagram, its overhang and two spacings.
    pageY = lastY + rowHeight + 2 * l_.SpaceYPx;
  }
  if (record_) record_->Pages = target_.PageCount();
  if (!ok) {
    // A failed page or job start aborts the job; the window is still put back below.
    target_.AbortJob();
  } else if (phase == jpSingle || phase == jpLast) {
    ok = target_.EndJob();
  }
  place.Restore(w_);
  return ok;
}

}  // namespace

bool PrintDiagrams(TPrintOptions& options, TBoardForm& window, TBoardProperties& properties,
                   int& pageY, TJobPhase phase, TPrintTarget& target, TPrintRecord* record) {
  // A new printer per call, so mark counters and tree state start fresh for each printout.
  TDiagramPrinter printer(options, window, properties, target, record);
  return printer.Run(pageY, phase);
}

}  // namespace kessaro
