/*
 * Displays and edits a Go board. stones_ holds one value per point, indexed x * boardSize_ + y in
 * display orientation; caller points pass through CallerToDisplay (region offsets, then symmetry)
 * and back through DisplayToCaller. SetValueInternal applies the rules via HasLiberty and
 * CheckMove and records capture directions in captureFlags_ for RestoreCaptured. A background
 * image holds grid, stars and coordinates; the front image adds the points, and drawn_ lets
 * RedrawChanged repaint only the differences. Paint rebuilds both images after SetSize. The mouse
 * handlers snap a held cursor, build a shading rectangle and report clicks.
 */
#include "display/Board.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "board/SymmetryFunctions.h"
#include "display/BoardProperties.h"

namespace kessaro {

namespace {

// The last mouse position processed by any board of the process.
TPoint gLastMouse{INT_MIN, INT_MIN};

// The neighbour order is left, right, up, down; the capture flags in SetValueInternal follow the
// same order.
constexpr int kNeighbourDX[4] = {-1, 1, 0, 0};
constexpr int kNeighbourDY[4] = {0, 0, -1, 1};

// Offsets across a line k pixels thick: 0, +1, -1, +2, -2, ...
int LineOffset(int i) {
  // step is (i + 1) / 2; odd i lie to the right or below, even i to the left or above.
  const int step = (i + 1) / 2;
  return (i % 2 == 1) ? step : -step;
}

char LetterOf(int index) {
  // 0..25 "a".."z", 26..51 "A".."Z".
  return index < 26 ? static_cast<char>('a' + index) : static_cast<char>('A' + index - 26);
}

char AdvanceLetter(char c) {
  // A blank starts the sequence at 'a', and 'z' continues with 'A'; 'Z' and any other character
  // come back unchanged.
  if (c == ' ') return 'a';
  if ((c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y')) return static_cast<char>(c + 1);
  if (c == 'z') return 'A';
  return c;
}

// Thickness of a coordinate band beside cells of `size` pixels: two thirds of a cell, odd so
// that a label centres on its line, and wide enough for two digits at the smallest cell.
int CoordinateBand(int size) {
  if (size <= 0) return 0;
  // For example, size 30 gives 20 | 1 = 21, while size 9 gives 6 | 1 = 7, which is raised to the
  // minimum of 9.
  return std::max(9, (size * 2 / 3) | 1);
}

}  // namespace

std::string ColumnCoordinate(int column) {
  // Column letters skip I: column 7 is H and column 8 is J.
  return std::string(1, static_cast<char>('A' + column + (column >= 8 ? 1 : 0)));
}

std::string RowCoordinate(int row) {
  // Row numbers are 1-based.
  return std::to_string(row + 1);
}

std::string LabelText(std::uint32_t value) {
  const int letter = LabelLetter(value);
  // Letters are numbered 1 to 52; any other value gives an empty label.
  if (letter < 1 || letter > 52) return std::string();
  std::string text(1, LetterOf(letter - 1));
  // The optional digit sits in bits 14-17 and is shown only when it is 1 to 9.
  const int digit = static_cast<int>((value >> 14) & 0xF);
  if (digit >= 1 && digit <= 9) text += static_cast<char>('0' + digit);
  return text;
}

std::uint32_t TextLabel(const std::string& text) {
  if (text.empty() || text.size() > 2) return 0;
  std::uint32_t index = 0;
  const char first = text[0];
  if (first >= 'a' && first <= 'z')
    index = static_cast<std::uint32_t>(first - 'a' + 1);
  else if (first >= 'A' && first <= 'Z')
    index = static_cast<std::uint32_t>(first - 'A' + 27);
  else
    return 0;
  // 'a'..'z' map to 1-26 and 'A'..'Z' to 27-52. For example, "b3" gives 2 << 8 | 3 << 14 = 512 +
  // 49152 = 49664. A second character other than 1-9 is dropped.
  std::uint32_t result = index << 8;
  if (text.size() == 2 && text[1] >= '1' && text[1] <= '9')
    result |= static_cast<std::uint32_t>(text[1] - '0') << 14;
  return result;
}

std::string NextLabel(const std::string& text) {
  // Labels count a, b, ..., z, A, ..., Z, then a1 to a9, b1 and so on: the digit runs from 1 to 9
  // before the letter advances.
  if (text.size() == 2) {
    std::string next = text;
    if (next[1] >= '1' && next[1] <= '8') {
      ++next[1];
    } else {
      next[1] = '1';
      next[0] = AdvanceLetter(next[0]);
    }
    return next;
  }
  if (text.size() == 1) {
    if (text[0] == 'Z') return "a1";
    return std::string(1, AdvanceLetter(text[0]));
  }
  // An empty or longer text restarts at "a".
  return "a";
}

std::uint32_t SetMoveNumber(std::uint32_t value, int n) {
  // Only stone values carry a move number; other values come back unchanged.
  if (!IsStoneValue(value)) return value;
  // The number is stored in bits 9-23. Bits 8-23 are cleared first, so bit 8 is cleared too, and a
  // number wider than 15 bits is cut. For example, n = 5 gives 5 << 9 = 2560.
  return (value & ~0x00FFFF00u) | ((static_cast<std::uint32_t>(n) << 9) & 0x00FFFE00u);
}

int GetMoveNumber(std::uint32_t value) {
  // Lettered stones use these bits for their letter, so they report no move number.
  if (!IsStoneValue(value) || (value & kLetterFlag)) return 0;
  return static_cast<int>((value >> 9) & 0x7FFF);
}

// Capture flags name neighbours of the last move: 1 at y + 1, 2 at x + 1, 4 at y - 1 and 8 at x -
// 1. Bit 16, the suicide flag, has no direction and passes through unchanged.
std::uint8_t TransformCaptureFlags(std::uint8_t flags, int code) {
  auto swapBits = [&](std::uint8_t a, std::uint8_t b) {
    const bool hasA = flags & a;
    const bool hasB = flags & b;
    flags = static_cast<std::uint8_t>(flags & ~(a | b));
    if (hasA) flags |= b;
    if (hasB) flags |= a;
  };
  // The swap runs before the mirrors, the same order TransformVar uses for points, so one code
  // moves flags and points alike.
  if (code & kSymSwapXY) {
    swapBits(1, 2);
    swapBits(4, 8);
  }
  if (code & kSymMirrorX) swapBits(2, 8);
  if (code & kSymMirrorY) swapBits(1, 4);
  return flags;
}

TCustomBoard::TCustomBoard(TGraphics& graphics)
    : graphics_(graphics),
      frontImage_(graphics.CreateImage(0, 0)),
      backImage_(graphics.CreateImage(0, 0)) {
  SetBoardSize(19);
}

TCustomBoard::~TCustomBoard() = default;

void TCustomBoard::SetBoardSize(int size) {
  // Sizes outside 1 to 31, and the current size, are ignored. A new size resets every array, sets
  // the region to the whole board and clears the orientation.
  if (size == boardSize_ || size >= 32 || size < 1) return;
  boardSize_ = size;
  region_ = MakeRegion(rkWholeBoard, size, size);
  offsetX_ = offsetY_ = 0;
  const auto cells = static_cast<std::size_t>(size * size);
  stones_.assign(cells, 0);
  drawn_.assign(cells, 0);
  visited_.assign(cells, 0);
  lastMove_ = kPassPoint;
  captureFlags_ = 0;
  symmetry_ = inverseSymmetry_ = 0;
  UpdateFirst();
}

void TCustomBoard::SetRegion(TRegionWord region) {
  if (!RegionFitsBoard(region, boardSize_)) return;
  // Only the low three bytes of the region word are kept.
  region_ = region & 0x00FFFFFF;
  const int kind = RegionKind(region_);
  // Upper stretches, centres and bands start one column in from the edge, and centres also one row
  // down; caller points are shifted by these offsets.
  offsetX_ = (kind == rkUpperStretch || kind == rkCentre || kind == rkBand) ? 1 : 0;
  offsetY_ = kind == rkCentre ? 1 : 0;
  lastMove_ = kPassPoint;
  captureFlags_ = 0;
  // A new region clears the stones but keeps the current symmetry.
  std::fill(stones_.begin(), stones_.end(), 0);
  UpdateFirst();
}

void TCustomBoard::ShownRect(int& x0, int& y0, int& w, int& h) const {
  const int kind = RegionKind(region_);
  x0 = offsetX_;
  y0 = offsetY_;
  w = RegionWidth(region_);
  h = RegionHeight(region_);
  // Whole-board, upper-part and band regions take the full board size on the axes they span,
  // whatever width and height the region word carries.
  if (kind == rkWholeBoard) w = h = boardSize_;
  if (kind == rkUpperPart) w = boardSize_;
  if (kind == rkBand) h = boardSize_;
}

void TCustomBoard::VisibleCounts(int& cols, int& rows) const {
  int x0, y0, w, h;
  ShownRect(x0, y0, w, h);
  // When the axes are swapped, display columns run along the region's height.
  cols = (symmetry_ & kSymSwapXY) ? h : w;
  rows = (symmetry_ & kSymSwapXY) ? w : h;
}

void TCustomBoard::UpdateFirst() {
  // The smallest display column and row of the region's image: the image of a rectangle is
  // spanned by the images of two opposite corners.
  int x0, y0, w, h;
  ShownRect(x0, y0, w, h);
  int ax = x0, ay = y0, bx = x0 + w - 1, by = y0 + h - 1;
  TransformXY(ax, ay, static_cast<TSymmetry>(symmetry_), boardSize_, boardSize_);
  TransformXY(bx, by, static_cast<TSymmetry>(symmetry_), boardSize_, boardSize_);
  firstCol_ = std::min(ax, bx);
  firstRow_ = std::min(ay, by);
}

void TCustomBoard::ApplySymmetry(int code) {
  // Only bits 0-2 turn the board; a colour swap has no meaning for the display.
  code &= 7;
  symmetry_ = ComposeSymmetry(static_cast<TSymmetry>(symmetry_), static_cast<TSymmetry>(code)) & 7;
  // The inverse is found by trying all eight codes for the one that composes with the new symmetry
  // to the identity.
  for (int c = 0; c < 8; ++c)
    if ((ComposeSymmetry(static_cast<TSymmetry>(symmetry_), static_cast<TSymmetry>(c)) & 7) == 0) {
      inverseSymmetry_ = c;
      break;
    }
  // The last move, capture flags and cells are turned by code alone, since they are already held
  // in the previous orientation.
  if (lastMove_ != kPassPoint) {
    int x = PointColumn(lastMove_), y = PointRow(lastMove_);
    if (OnBoard(x, y)) {
      TransformXY(x, y, static_cast<TSymmetry>(code), boardSize_, boardSize_);
      lastMove_ = MakeBoardPoint(x, y);
    }
  }
  captureFlags_ = TransformCaptureFlags(captureFlags_, code);
  const int n = boardSize_;
  std::vector<std::uint32_t> turned(stones_.size());
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      int tx = x, ty = y;
      TransformXY(tx, ty, static_cast<TSymmetry>(code), n, n);
      // turned is a fresh array, so no cell is overwritten before it is read.
      turned[static_cast<std::size_t>(tx * n + ty)] = AtConst(x, y);
    }
  stones_ = std::move(turned);
  UpdateFirst();
}

void TCustomBoard::SetMouseHolder(bool on) {
  if (on == mouseHolder_) return;
  mouseHolder_ = on;
  if (host_) host_->SetCursorShape(on ? crCross : crArrow);
}

void TCustomBoard::SetFirstNumber(int n) {
  // Numbering starts at 2 or later, and the offset is kept below the first number: setting the
  // first number to 5 while the offset is 7 lowers the offset to 4.
  if (n == firstNumber_ || n < 2) return;
  firstNumber_ = n;
  if (n < numberOffset_) numberOffset_ = n - 1;
}

void TCustomBoard::SetNumberOffset(int n) {
  // Zero or negative offsets are refused. Raising the offset above the first number moves the
  // first number to offset + 1.
  if (n == numberOffset_ || n <= 0) return;
  numberOffset_ = n;
  if (firstNumber_ < n) firstNumber_ = n + 1;
}

TBoardPoint TCustomBoard::CallerToDisplay(TBoardPoint caller) const {
  int x = PointColumn(caller) + offsetX_;
  int y = PointRow(caller) + offsetY_;
  // Points pushed past 31 by the offsets cannot be coded and come back as a pass.
  if (x >= 32 || y >= 32) return kPassPoint;
  TransformXY(x, y, 0, boardSize_, boardSize_);
  // Off-board points, such as a pass, are left unturned.
  if (x < boardSize_ && y < boardSize_)
    TransformXY(x, y, static_cast<TSymmetry>(symmetry_), boardSize_, boardSize_);
  return MakeBoardPoint(x, y);
}

TBoardPoint TCustomBoard::DisplayToCaller(TBoardPoint display) const {
  int x = PointColumn(display), y = PointRow(display);
  // Off-board display points, such as a pass, come back unchanged.
  if (!OnBoard(x, y)) return display;
  TransformXY(x, y, static_cast<TSymmetry>(inverseSymmetry_), boardSize_, boardSize_);
  // The offsets come off after the inverse turn, reversing the order used by CallerToDisplay.
  return MakeBoardPoint(x - offsetX_, y - offsetY_);
}

bool TCustomBoard::IsVisible(TBoardPoint point) const {
  int x = PointColumn(point), y = PointRow(point);
  if (!OnBoard(x, y)) return false;
  // Visibility is judged in caller orientation, where the shown rectangle is axis-aligned at the
  // region offsets.
  TransformXY(x, y, static_cast<TSymmetry>(inverseSymmetry_), boardSize_, boardSize_);
  int x0, y0, w, h;
  ShownRect(x0, y0, w, h);
  return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
}

TVisibleRange TCustomBoard::VisibleRange() const {
  int cols, rows;
  VisibleCounts(cols, rows);
  return {firstCol_, firstRow_, firstCol_ + cols - 1, firstRow_ + rows - 1};
}

std::uint32_t TCustomBoard::DisplayValue(TBoardPoint display) const {
  const int x = PointColumn(display), y = PointRow(display);
  return OnBoard(x, y) ? AtConst(x, y) : 0;
}

std::uint32_t TCustomBoard::DrawnValue(TBoardPoint display) const {
  const int x = PointColumn(display), y = PointRow(display);
  return OnBoard(x, y) ? drawn_[static_cast<std::size_t>(x * boardSize_ + y)] : 0;
}

std::uint32_t TCustomBoard::GetValue(int column, int row) {
  if (column < 0 || row < 0 || column > 31 || row > 31) {
    lastError_ = beOutside;
    return 0;
  }
  const TBoardPoint d = CallerToDisplay(MakeBoardPoint(column, row));
  if (IsVisible(d)) return AtConst(PointColumn(d), PointRow(d));
  // A column or row of 31 is treated as the pass coordinate and reads 0 without setting an error.
  if (column != 31 && row != 31) lastError_ = beOutside;
  return 0;
}

std::uint32_t TCustomBoard::GetValueAt(TBoardPoint point) {
  point &= kPointMask;
  const TBoardPoint d = CallerToDisplay(point);
  if (IsVisible(d)) return AtConst(PointColumn(d), PointRow(d));
  // A pass reads 0 without an error.
  if (point != kPassPoint) lastError_ = beOutside;
  return 0;
}

int TCustomBoard::TakeError() {
  // The error is cleared as it is read.
  return std::exchange(lastError_, 0);
}

void TCustomBoard::SetLastMove(TBoardPoint point) {
  const TBoardPoint d = CallerToDisplay(point & kPointMask);
  if (IsVisible(d))
    lastMove_ = d;
  else
    lastError_ = beOutside;
}

void TCustomBoard::SetCaptureFlags(std::uint8_t flags) {
  // Flags arrive in caller orientation and are stored turned into display orientation;
  // GetCaptureFlags turns them back with the inverse.
  captureFlags_ = TransformCaptureFlags(flags, symmetry_);
}

std::uint8_t TCustomBoard::GetCaptureFlags() const {
  return TransformCaptureFlags(captureFlags_, inverseSymmetry_);
}

bool TCustomBoard::HasLiberty(int column, int row) {
  // Depth-first search with an explicit stack, so that the depth counters follow the
  // recursive description while the call stack stays flat.
  const std::uint32_t colour = ColourCode(AtConst(column, row));
  struct Frame {
    int x, y, next;
  };
  std::vector<Frame> stack;
  bool found;
  auto enter = [&](int x, int y) -> bool {
    // Marks are cleared at the end of each call, so visited_ is all zero between calls.
    visited_[static_cast<std::size_t>(x * boardSize_ + y)] = 1;
    ++depth_;
    // maxDepth_ is not reset here. CheckMove clears it before testing each opponent group and
    // reads it afterwards; a value of 1 means the group had a single stone.
    maxDepth_ = std::max(maxDepth_, depth_);
    for (int k = 0; k < 4; ++k) {
      const int nx = x + kNeighbourDX[k], ny = y + kNeighbourDY[k];
      if (!OnBoard(nx, ny)) continue;
      const std::uint32_t c = ColourCode(AtConst(nx, ny));
      // Empty and covered neighbours count as liberties. Finding one on entry ends the search at
      // once; a frame is pushed only when the stone has none.
      if (c == kColourEmpty || c == kColourCovered) return true;
    }
    stack.push_back({x, y, 0});
    return false;
  };
  found = enter(column, row);
  while (!found && !stack.empty()) {
    Frame& f = stack.back();
    // Once all four neighbours have been tried, the frame is left and the depth falls with it.
    if (f.next >= 4) {
      stack.pop_back();
      --depth_;
      continue;
    }
    const int k = f.next++;
    const int nx = f.x + kNeighbourDX[k], ny = f.y + kNeighbourDY[k];
    if (!OnBoard(nx, ny) || visited_[static_cast<std::size_t>(nx * boardSize_ + ny)] ||
        ColourCode(AtConst(nx, ny)) != colour)
      continue;
    if (enter(nx, ny)) found = true;
  }
  depth_ = 0;
  std::fill(visited_.begin(), visited_.end(), 0);
  return found;
}

// Returns 0 for a legal move, or else beOutside, beOccupied, beSuicide or beKo; the board is left
// as it was found.
int TCustomBoard::CheckMove(int column, int row, std::uint32_t colour, std::uint8_t lastFlags) {
  if (!OnBoard(column, row)) return beOutside;
  std::uint32_t& cell = At(column, row);
  if (IsStoneValue(cell)) return beOccupied;
  const std::uint32_t old = cell;
  // The stone is placed for the test, and the old value is put back at the end.
  cell = colour;
  int result = 0;
  if (!HasLiberty(column, row)) {
    const std::uint32_t opponent = colour == kColourBlack ? kColourWhite : kColourBlack;
    bool capture = false;
    // The search stops at the first neighbouring opponent group without liberties, so maxDepth_
    // describes that group.
    for (int k = 0; k < 4 && !capture; ++k) {
      const int nx = column + kNeighbourDX[k], ny = row + kNeighbourDY[k];
      if (!OnBoard(nx, ny) || ColourCode(AtConst(nx, ny)) != opponent) continue;
      maxDepth_ = 0;
      capture = !HasLiberty(nx, ny);
    }
    // A move without liberties that captures nothing is a suicide.
    if (!capture) {
      result = beSuicide;
    } else if (maxDepth_ == 1) {
      // A single stone captured where the last move captured a single stone: ko. The last
      // move may lie on the first line, so any point of the board qualifies.
      const int lx = PointColumn(lastMove_), ly = PointRow(lastMove_);
      if (OnBoard(lx, ly)) {
        if (((lastFlags & 1) && column == lx && row == ly + 1) ||
            ((lastFlags & 2) && column == lx + 1 && row == ly) ||
            ((lastFlags & 4) && column == lx && row == ly - 1) ||
            ((lastFlags & 8) && column == lx - 1 && row == ly))
          result = beKo;
      }
    }
  }
  cell = old;
  return result;
}

void TCustomBoard::RemoveGroup(int column, int row) {
  const std::uint32_t colour = ColourCode(AtConst(column, row));
  std::vector<std::pair<int, int>> stack{{column, row}};
  // Points are cleared as they are pushed, so no point enters the stack twice and each stone is
  // counted once.
  At(column, row) = 0;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    // Captures are counted by the colour of the removed stones.
    if (colour == kColourBlack)
      ++capturedBlack_;
    else
      ++capturedWhite_;
    for (int k = 0; k < 4; ++k) {
      const int nx = x + kNeighbourDX[k], ny = y + kNeighbourDY[k];
      if (OnBoard(nx, ny) && ColourCode(AtConst(nx, ny)) == colour) {
        At(nx, ny) = 0;
        stack.push_back({nx, ny});
      }
    }
  }
}

// The flood covers every empty or covered point connected to the start, not only a former group.
// Directly after a capture, the emptied points are enclosed by the capturing stones, so the flood
// refills exactly the captured group.
void TCustomBoard::FillGroup(int column, int row, std::uint32_t colour) {
  if (!OnBoard(column, row)) return;
  std::vector<std::pair<int, int>> stack{{column, row}};
  At(column, row) = colour;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    for (int k = 0; k < 4; ++k) {
      const int nx = x + kNeighbourDX[k], ny = y + kNeighbourDY[k];
      if (!OnBoard(nx, ny)) continue;
      const std::uint32_t c = ColourCode(AtConst(nx, ny));
      if (c == kColourEmpty || c == kColourCovered) {
        At(nx, ny) = colour;
        stack.push_back({nx, ny});
      }
    }
  }
}

bool TCustomBoard::SetValueInternal(TBoardPoint caller, std::uint32_t value, bool store) {
  // Each call starts with no error.
  lastError_ = 0;
  // The ko test looks at what the previous move captured, so keep its flags.
  const std::uint8_t lastFlags = captureFlags_;
  if (store) {
    // Only a stored move clears the capture flags and counts; a test leaves them as they are.
    captureFlags_ = 0;
    capturedBlack_ = capturedWhite_ = 0;
  }
  caller &= kPointMask;
  const TBoardPoint d = CallerToDisplay(caller);
  if (!IsVisible(d)) {
    // A pass given by the caller, before or after the region offsets are added.
    const bool pass = caller == kPassPoint ||
                      (PointColumn(caller) + offsetX_ == 31 && PointRow(caller) + offsetY_ == 31);
    if (pass) {
      if (store) lastMove_ = kPassPoint;
      return true;
    }
    lastError_ = beOutside;
    return false;
  }
  const int x = PointColumn(d), y = PointRow(d);
  std::uint32_t c = ColourCode(value);
  // Covered values play as empty, so they are never checked against the rules and never capture.
  if (c == kColourCovered) c = kColourEmpty;
  // Rules apply only to stones, and only while PlayRules is set; clearing a point is never
  // refused.
  const int decision = (PlayRules && c != kColourEmpty) ? CheckMove(x, y, c, lastFlags) : 0;
  // Suicide and ko can be allowed separately; an allowed suicide is then carried out below.
  const bool accepted =
      decision == 0 || (decision == beSuicide && AllowSuicide) || (decision == beKo && AllowKo);
  if (!accepted) {
    lastError_ = decision;
    return false;
  }
  if (!store) return true;
  At(x, y) = value;
  lastMove_ = d;
  if (decision == beSuicide) {
    // Flag 16 marks a suicide. The point and colour are kept because the emptied point tells
    // RestoreCaptured nothing.
    captureFlags_ = 16;
    suicidePoint_ = d;
    suicideColour_ = c;
    RemoveGroup(x, y);
  } else if (c != kColourEmpty && PlayRules) {
    const std::uint32_t opponent = c == kColourBlack ? kColourWhite : kColourBlack;
    // kFlags follows the neighbour order left, right, up, down and gives each direction its bit;
    // for example, a capture at x + 1 sets 2.
    static constexpr std::uint8_t kFlags[4] = {8, 2, 4, 1};
    for (int k = 0; k < 4; ++k) {
      const int nx = x + kNeighbourDX[k], ny = y + kNeighbourDY[k];
      if (!OnBoard(nx, ny) || ColourCode(AtConst(nx, ny)) != opponent) continue;
      // A group touching the new stone on two sides is removed at the first test, so the second
      // finds empty points and skips. The one flag set is enough, since the refill floods the
      // whole group.
      if (!HasLiberty(nx, ny)) {
        captureFlags_ |= kFlags[k];
        RemoveGroup(nx, ny);
      }
    }
  }
  return true;
}

void TCustomBoard::SetValue(int column, int row, std::uint32_t value) {
  if (column < 0 || row < 0 || column > 31 || row > 31) {
    // Out-of-range coordinates also clear the capture record, as a stored move would.
    lastError_ = beOutside;
    captureFlags_ = 0;
    capturedBlack_ = capturedWhite_ = 0;
    return;
  }
  SetValueInternal(MakeBoardPoint(column, row), value, true);
}

void TCustomBoard::SetValueAt(TBoardPoint point, std::uint32_t value) {
  SetValueInternal(point, value, true);
}

// Runs every check of SetValueAt without changing the board or the capture record; only the error
// is updated.
bool TCustomBoard::CanSetValueAt(TBoardPoint point, std::uint32_t value) {
  return SetValueInternal(point, value, false);
}

void TCustomBoard::RestoreCaptured() {
  // Undoes the captures recorded by the last stored move; with no flags set, there is nothing to
  // undo.
  if (captureFlags_ == 0) return;
  const int lx = PointColumn(lastMove_), ly = PointRow(lastMove_);
  if (!OnBoard(lx, ly)) return;
  // Bit 0 of the last move's value picks the refill colour: set gives White and clear gives Black.
  // A suicide group gets the other colour unless the suicide record applies.
  const std::uint32_t r = (AtConst(lx, ly) & 1) ? kColourWhite : kColourBlack;
  const std::uint32_t own = r == kColourWhite ? kColourBlack : kColourWhite;
  if (captureFlags_ & 1) FillGroup(lx, ly + 1, r);
  if (captureFlags_ & 2) FillGroup(lx + 1, ly, r);
  if (captureFlags_ & 4) FillGroup(lx, ly - 1, r);
  if (captureFlags_ & 8) FillGroup(lx - 1, ly, r);
  // After a suicide the point is empty and tells no colour; the group removed by the last
  // suicide at this point was of the colour that played it.
  std::uint32_t selfColour = own;
  if (ColourCode(AtConst(lx, ly)) == kColourEmpty && lastMove_ == suicidePoint_ &&
      suicideColour_ != 0)
    selfColour = suicideColour_;
  if (captureFlags_ & 16) FillGroup(lx, ly, selfColour);
}

TCustomBoard::TGeometry TCustomBoard::ComputeGeometry(int width, int height, int cols, int rows,
                                                      int bandsAcross, int bandsDown) {
  // Per axis, the largest cell for which the cells and the coordinate bands fit; the margin
  // is half of what is left. Without bands this is size = length div count and margin =
  // (length mod count) div 2 + 1.
  auto axis = [](int length, int count, int bands) {
    const int avail = length < 2 ? 0 : length - 2;
    count = std::max(count, 1);
    int size = avail / count;
    while (size > 0 && count * size + bands * CoordinateBand(size) > avail) --size;
    const int band = bands > 0 ? CoordinateBand(size) : 0;
    return TGeometry{size, (avail - count * size - bands * band) / 2 + 1, band};
  };
  const TGeometry byWidth = axis(width, cols, bandsAcross);
  const TGeometry byHeight = axis(height, rows, bandsDown);
  TGeometry g = byWidth;
  // The axis with the smaller Size * 32 + Margin wins, so the chosen cell size fits both ways.
  if (byHeight.Size * 32 + byHeight.Margin < byWidth.Size * 32 + byWidth.Margin) g = byHeight;
  // The band is computed again from the chosen size, since the two axes may have picked different
  // sizes.
  g.Band = bandsAcross + bandsDown > 0 ? CoordinateBand(g.Size) : 0;
  return g;
}

TCustomBoard::TCoordinateEdges TCustomBoard::CoordinateEdges() const {
  TCoordinateEdges edges;
  if (!Properties || !Properties->ShowCoordinates()) return edges;
  // The board's own edges that the region shows; an axis without one (an open stretch of the
  // board) is named along the top or left, so that every point can be read.
  const TVisibleRange v = VisibleRange();
  const int n = boardSize_;
  edges.Left = v.FirstCol == 0;
  edges.Right = v.LastCol == n - 1;
  edges.Top = v.FirstRow == 0;
  edges.Bottom = v.LastRow == n - 1;
  if (!edges.Left && !edges.Right) edges.Left = true;
  if (!edges.Top && !edges.Bottom) edges.Top = true;
  return edges;
}

TPoint TCustomBoard::CoordinateSpace(int pointSize) const {
  const TCoordinateEdges e = CoordinateEdges();
  const int band = CoordinateBand(pointSize);
  // For example, 30-pixel cells with coordinates on the left and top only give (21, 21).
  return {(e.Left + e.Right) * band, (e.Top + e.Bottom) * band};
}

void TCustomBoard::Layout(int width, int height) {
  int cols, rows;
  VisibleCounts(cols, rows);
  const TCoordinateEdges e = CoordinateEdges();
  const TGeometry g =
      ComputeGeometry(width, height, cols, rows, e.Left + e.Right, e.Top + e.Bottom);
  pointSize_ = g.Size;
  margin_ = g.Margin;
  band_ = g.Band;
  // Only the leading bands, left and top, move the grid; the trailing bands lie after the last
  // cell.
  inset_ = {e.Left ? band_ : 0, e.Top ? band_ : 0};
}

void TCustomBoard::DrawCoordinates(TCanvas& canvas) {
  const TCoordinateEdges e = CoordinateEdges();
  // Layout must run first, since band_ and pointSize_ come from it.
  if (!Properties || band_ <= 0 || pointSize_ <= 0) return;
  const TVisibleRange v = VisibleRange();
  const int half = band_ / 2;
  // The bands lie against the cells, one margin out: the leading ones at the origin, the
  // trailing ones after the last cell and what is left of the margin there.
  const TRect last = PointRect(MakeBoardPoint(v.LastCol, v.LastRow));
  const int left = origin_.x, top = origin_.y;
  const int right = last.Right + margin_ - 1, bottom = last.Bottom + margin_ - 1;
  for (int c = v.FirstCol; c <= v.LastCol; ++c) {
    // Go coordinates of the board as shown: A-T without I from the left, rows from the bottom.
    const std::string text = ColumnCoordinate(c);
    const int x = PointCentre(MakeBoardPoint(c, v.FirstRow)).x;
    if (e.Top)
      Properties->Letters.DrawLabel(text, kColorBlack, canvas,
                                    {x - half, top, x - half + band_, top + band_});
    if (e.Bottom)
      Properties->Letters.DrawLabel(text, kColorBlack, canvas,
                                    {x - half, bottom, x - half + band_, bottom + band_});
  }
  for (int r = v.FirstRow; r <= v.LastRow; ++r) {
    // Rows are numbered from the bottom: on a 19-point board, display row 0 shows 19.
    const std::string text = RowCoordinate(boardSize_ - 1 - r);
    const int y = PointCentre(MakeBoardPoint(v.FirstCol, r)).y;
    if (e.Left)
      Properties->Letters.DrawLabel(text, kColorBlack, canvas,
                                    {left, y - half, left + band_, y - half + band_});
    if (e.Right)
      Properties->Letters.DrawLabel(text, kColorBlack, canvas,
                                    {right, y - half, right + band_, y - half + band_});
  }
}

bool TCustomBoard::FitSize(int& width, int& height) const {
  // A region without width or height is taken as fitting.
  if (RegionWidth(region_) == 0 || RegionHeight(region_) == 0) return true;
  int cols, rows;
  VisibleCounts(cols, rows);
  const TCoordinateEdges e = CoordinateEdges();
  const int bandsAcross = e.Left + e.Right, bandsDown = e.Top + e.Bottom;
  const int requestedWidth = width, requestedHeight = height;
  int baseWidth = width, baseHeight = height;
  bool changed = false;
  for (;;) {
    width = std::max(width, 2);
    height = std::max(height, 2);
    TGeometry g = ComputeGeometry(width, height, cols, rows, bandsAcross, bandsDown);
    // Cells are never smaller than 8 pixels, with a margin of 2.
    if (g.Size < 8) g = {8, 2, CoordinateBand(8)};
    width = 2 * g.Margin + cols * g.Size + bandsAcross * CoordinateBand(g.Size);
    height = 2 * g.Margin + rows * g.Size + bandsDown * CoordinateBand(g.Size);
    // A width of 130 or less is not accepted: both requested sides grow by one and the fit is
    // tried again.
    if (width > 130) break;
    ++baseWidth;
    ++baseHeight;
    width = baseWidth;
    height = baseHeight;
    changed = true;
  }
  // width and height now hold the fitted size. The result is true only when the request was
  // already that size and needed no growth.
  return !changed && width == requestedWidth && height == requestedHeight;
}

void TCustomBoard::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // The images are rebuilt lazily at the next Paint.
  resized_ = true;
}

TBoardPoint TCustomBoard::PointAt(int x, int y) const {
  if (pointSize_ <= 0) return kPassPoint;
  const int dx = x - origin_.x - inset_.x - margin_, dy = y - origin_.y - inset_.y - margin_;
  if (dx < 0 || dy < 0) return kPassPoint;
  // Columns and rows count from the first visible one, so the result is a display point; for
  // example, dx = 45 with 20-pixel cells and firstCol_ 3 gives column 5.
  const int col = firstCol_ + dx / pointSize_, row = firstRow_ + dy / pointSize_;
  if (col > 31 || row > 31) return kPassPoint;
  return MakeBoardPoint(col, row);
}

TPoint TCustomBoard::PointCentre(TBoardPoint p) const {
  // Matches PointRect: the cell centre lies one pixel past margin + size / 2.
  return {
      origin_.x + inset_.x + margin_ + pointSize_ / 2 + 1 +
          (PointColumn(p) - firstCol_) * pointSize_,
      origin_.y + inset_.y + margin_ + pointSize_ / 2 + 1 + (PointRow(p) - firstRow_) * pointSize_};
}

TRect TCustomBoard::PointRect(TBoardPoint p) const {
  TRect r;
  r.Left = origin_.x + inset_.x + margin_ + 1 + (PointColumn(p) - firstCol_) * pointSize_;
  r.Top = origin_.y + inset_.y + margin_ + 1 + (PointRow(p) - firstRow_) * pointSize_;
  r.Right = r.Left + pointSize_;
  r.Bottom = r.Top + pointSize_;
  return r;
}

void TCustomBoard::DrawGrid(TCanvas& canvas) {
  const TVisibleRange v = VisibleRange();
  const int n = boardSize_;
  // Line thickness grows by one pixel for each 32 pixels of cell size; for example, 70-pixel cells
  // give 2.
  const int k = pointSize_ > 31 ? pointSize_ / 32 : 1;
  const int e = pointSize_ / 2 + margin_ / 2;
  const int f = (k - 1) / 2;
  canvas.SetPen(kColorBlack, 1, pmCopy);

  const TPoint first = PointCentre(MakeBoardPoint(v.FirstCol, v.FirstRow));
  const TPoint last = PointCentre(MakeBoardPoint(v.LastCol, v.LastRow));
  // Vertical lines: from the first to the last visible row, extended by e towards open edges.
  const int top = first.y - (v.FirstRow != 0 ? e : 0) - f;
  const int bottom = last.y + (v.LastRow != n - 1 ? e : 0) + f;
  const int left = first.x - (v.FirstCol != 0 ? e : 0) - f;
  const int right = last.x + (v.LastCol != n - 1 ? e : 0) + f;
  auto vertical = [&](int x, int y1, int y2) {
    for (int i = 0; i < k; ++i) canvas.Line({x + LineOffset(i), y1}, {x + LineOffset(i), y2 + 1});
  };
  auto horizontal = [&](int y, int x1, int x2) {
    for (int i = 0; i < k; ++i) canvas.Line({x1, y + LineOffset(i)}, {x2 + 1, y + LineOffset(i)});
  };
  for (int c = v.FirstCol; c <= v.LastCol; ++c)
    vertical(PointCentre(MakeBoardPoint(c, v.FirstRow)).x, top, bottom);
  // Border lines sit k pixels outside the outermost lines, and only on real board edges.
  if (BorderLines) {
    if (v.FirstCol == 0) vertical(first.x - k, top - k, bottom + k);
    if (v.LastCol == n - 1) vertical(last.x + k, top - k, bottom + k);
  }
  for (int r = v.FirstRow; r <= v.LastRow; ++r)
    horizontal(PointCentre(MakeBoardPoint(v.FirstCol, r)).y, left, right);
  if (BorderLines) {
    if (v.FirstRow == 0) horizontal(first.y - k, left - k, right + k);
    if (v.LastRow == n - 1) horizontal(last.y + k, left - k, right + k);
  }

  // Star points, only where the region shows a board corner.
  const int kind = RegionKind(region_);
  const int radius = pointSize_ / 7;
  // Star points need a region that reaches a board corner, and cells of at least 7 pixels.
  if ((kind != rkWholeBoard && kind != rkUpperPart && kind != rkCorner) || radius == 0) return;
  std::vector<std::pair<int, int>> stars;
  const int c = n / 2;
  if (n % 2 == 1) {
    stars.push_back({c, c});
    if (n > 14) {
      stars.push_back({c, 3});
      stars.push_back({c, n - 4});
      stars.push_back({3, c});
      stars.push_back({n - 4, c});
    }
  }
  if (n >= 9 && n <= 11) {
    stars.push_back({2, 2});
    stars.push_back({2, n - 3});
    stars.push_back({n - 3, n - 3});
    stars.push_back({n - 3, 2});
  }
  if (n >= 12) {
    stars.push_back({3, 3});
    stars.push_back({3, n - 4});
    stars.push_back({n - 4, n - 4});
    stars.push_back({n - 4, 3});
  }
  canvas.SetBrush(kColorBlack, bsSolid);
  canvas.SetPen(kColorBlack, 1, pmCopy);
  for (const auto& [x, y] : stars) {
    const TBoardPoint p = MakeBoardPoint(x, y);
    // The star set is the same under every symmetry, so board coordinates can be tested directly
    // as display points.
    if (!IsVisible(p)) continue;
    const TPoint centre = PointCentre(p);
    canvas.Ellipse(
        {centre.x - radius, centre.y - radius, centre.x + radius + 1, centre.y + radius + 1});
  }
}

void TCustomBoard::RebuildBackground() {
  // The back image is laid out at origin 0; DrawTo moves the origin only temporarily.
  origin_ = {0, 0};
  Layout(width_, height_);
  backImage_->SetSize(width_, height_);
  frontImage_->SetSize(width_, height_);
  const TRect all{0, 0, width_, height_};
  if (Properties) {
    Properties->Background.Draw({0, 0}, all, *backImage_);
  } else {
    backImage_->SetBrush(kColorWhite, bsSolid);
    backImage_->SetPen(kColorWhite, 1, pmCopy);
    backImage_->Rectangle(all);
  }
  if (pointSize_ > 0) {
    DrawGrid(*backImage_);
    DrawCoordinates(*backImage_);
  }
  // The front image starts as a copy of the background; RedrawAll then adds the points.
  frontImage_->CopyRect({0, 0}, *backImage_, all, cmSrcCopy);
}

void TCustomBoard::DrawPoint(TCanvas& canvas, TBoardPoint point, bool withStone,
                             std::uint32_t value) {
  if (!Properties) return;
  const TRect r = PointRect(point);
  const std::uint32_t code = ColourCode(value);
  const TColor color = IndexColor(ColorIndex(value), code == kColourBlack);
  bool suppressMark = false;
  // With letters hidden, a covered point carrying a letter label draws nothing at all, not even
  // the background.
  if (withStone && !ShowLetters && code == kColourCovered && LabelLetter(value) >= 1 &&
      LabelLetter(value) <= 52)
    return;
  if (withStone) {
    switch (code) {
      case kColourBlack:
        Properties->BlackStone.Draw(r, canvas);
        break;
      case kColourWhite:
        Properties->WhiteStone.Draw(r, canvas);
        break;
      case kColourCovered:
        Properties->Background.Draw(origin_, r, canvas);
        break;
      default:
        // Empty values restore the point from the background image, which is how RedrawChanged
        // erases a point.
        canvas.CopyRect({r.Left, r.Top}, *backImage_, r, cmSrcCopy);
        break;
    }
  }
  // Texts suppress the mark; the same test runs for the mark-only pass of blinking, so that a
  // blink never paints a mark that the full drawing hides.
  if (value & kTextBits) {
    if (IsStoneValue(value) && (value & kLetterFlag)) {
      // Lettered stones hold a 6-bit letter index in bits 9-14. Indexes of 52 and up draw no
      // letter but still suppress the mark.
      const int index = static_cast<int>((value >> 9) & 0x3F);
      suppressMark = true;
      if (withStone && index < 52)
        Properties->Letters.DrawLabel(std::string(1, LetterOf(index)), color, canvas, r);
    } else if (IsStoneValue(value)) {
      const int n = GetMoveNumber(value);
      // Numbers below firstNumber_ are not shown and leave the mark visible; shown numbers are
      // reduced by numberOffset_.
      if (ShowNumbers && n != 0 && n >= firstNumber_) {
        suppressMark = true;
        if (withStone)
          Properties->Letters.DrawNumber(std::to_string(n - numberOffset_), color, canvas, r);
      }
    } else {
      suppressMark = true;
      if (withStone) Properties->Letters.DrawLabel(LabelText(value), color, canvas, r);
    }
  }
  if (withStone && (value & kShadedBit)) Properties->Shadow.Draw(r, canvas);
  if (!suppressMark && MarkKind(value) != 0) DrawMark(MarkKind(value), value, canvas, r, color);
}

void TCustomBoard::RedrawAll() {
  frontImage_->CopyRect({0, 0}, *backImage_, {0, 0, width_, height_}, cmSrcCopy);
  const TVisibleRange v = VisibleRange();
  for (int x = v.FirstCol; x <= v.LastCol; ++x)
    for (int y = v.FirstRow; y <= v.LastRow; ++y) {
      const std::uint32_t value = AtConst(x, y);
      if (value != 0) DrawPoint(*frontImage_, MakeBoardPoint(x, y), true, value);
      // drawn_ records what the front image now shows, which RedrawChanged compares against.
      drawn_[static_cast<std::size_t>(x * boardSize_ + y)] = value;
    }
}

void TCustomBoard::RedrawChanged() {
  const TVisibleRange v = VisibleRange();
  for (int x = v.FirstCol; x <= v.LastCol; ++x)
    for (int y = v.FirstRow; y <= v.LastRow; ++y) {
      const std::uint32_t value = AtConst(x, y);
      std::uint32_t& drawn = drawn_[static_cast<std::size_t>(x * boardSize_ + y)];
      if (value == drawn) continue;
      const TBoardPoint p = MakeBoardPoint(x, y);
      // The old drawing is wiped first by drawing value 0, which copies the background into the
      // cell.
      if (drawn != 0) DrawPoint(*frontImage_, p, true, 0);
      if (value != 0) DrawPoint(*frontImage_, p, true, value);
      drawn = value;
    }
}

void TCustomBoard::DrawTo(TCanvas& canvas, const TRect& rect) {
  // The layout fields are saved and restored, so drawing to another canvas leaves the screen
  // layout untouched.
  const int savedSize = pointSize_, savedMargin = margin_, savedBand = band_;
  const TPoint savedOrigin = origin_, savedInset = inset_;
  Layout(rect.Width(), rect.Height());
  origin_ = {rect.Left, rect.Top};
  if (Properties) Properties->Background.Draw(origin_, rect, canvas);
  if (pointSize_ > 0) {
    DrawGrid(canvas);
    DrawCoordinates(canvas);
    const TVisibleRange v = VisibleRange();
    for (int x = v.FirstCol; x <= v.LastCol; ++x)
      for (int y = v.FirstRow; y <= v.LastRow; ++y)
        if (AtConst(x, y) != 0) DrawPoint(canvas, MakeBoardPoint(x, y), true, AtConst(x, y));
  }
  pointSize_ = savedSize;
  margin_ = savedMargin;
  band_ = savedBand;
  origin_ = savedOrigin;
  inset_ = savedInset;
}

void TCustomBoard::SetParent(TBoardHost* host) {
  // The old timer goes first, so its callback never runs after the host changes; a null host
  // leaves no timer.
  blinkTimer_.reset();
  host_ = host;
  if (!host_) return;
  host_->SetCursorShape(mouseHolder_ ? crCross : crArrow);
  blinkTimer_ = host_->StartTimer(blinkInterval_, [this] { BlinkTick(); });
}

void TCustomBoard::Paint(TCanvas& control) {
  // A resize since the last paint rebuilds both images before the copy.
  if (resized_) {
    resized_ = false;
    RebuildBackground();
    RedrawAll();
  }
  control.CopyRect({0, 0}, *frontImage_, {0, 0, width_, height_}, cmSrcCopy);
}

void TCustomBoard::ResetLastMousePosition() {
  gLastMouse = {INT_MIN, INT_MIN};
}

void TCustomBoard::DrawFocus() {
  frontImage_->DrawFocusRect(selectionRect_);
  if (host_) host_->InvalidateRect(selectionRect_);
}

void TCustomBoard::ApplyShading() {
  const TVisibleRange v = VisibleRange();
  for (int x = v.FirstCol; x <= v.LastCol; ++x)
    for (int y = v.FirstRow; y <= v.LastRow; ++y) {
      const TBoardPoint p = MakeBoardPoint(x, y);
      const TPoint c = PointCentre(p);
      if (c.x <= selectionRect_.Left || c.x >= selectionRect_.Right || c.y <= selectionRect_.Top ||
          c.y >= selectionRect_.Bottom)
        continue;
      std::uint32_t& value = At(x, y);
      // Toggles the shading and clears the blink bits and bit 30, so a shaded point stops
      // blinking.
      value = (value ^ kShadedBit) & ~(kBlinkBit | (1u << 30) | kBlinkPhaseBit);
      // The point is erased and then drawn with its new value; drawn_ is updated so that
      // RedrawChanged does not paint it again.
      DrawPoint(*frontImage_, p, true, 0);
      DrawPoint(*frontImage_, p, true, value);
      drawn_[static_cast<std::size_t>(x * boardSize_ + y)] = value;
    }
}

void TCustomBoard::MouseMove(int x, int y, bool leftButton) {
  if (pointSize_ == 0) return;
  if (gLastMouse == TPoint{x, y}) return;
  gLastMouse = {x, y};
  if (mouseHolder_ && host_) {
    // Discrete move: the cursor rests on point centres and the hand's movement accumulates
    // until it passes half a cell.
    const TPoint screen = host_->CursorPos();
    // The coordinate bands move the grid right and down by the inset.
    const TPoint offset{screen.x - x + inset_.x, screen.y - y + inset_.y};
    const int gx = x - inset_.x, gy = y - inset_.y;
    int col = (gx - margin_) / pointSize_;
    int row = (gy - margin_) / pointSize_;
    const int h = pointSize_ / 2;
    // holderDX_ and holderDY_ keep how far the hand has moved from the snapped centre. Once this
    // passes half a cell plus one pixel, the point moves one step and the distance drops by one
    // cell: with 20-pixel cells, an accumulated 12 moves one column right and leaves -8.
    holderDX_ += gx - (h + 1 + margin_ + pointSize_ * col);
    holderDY_ += gy - (h + 1 + margin_ + pointSize_ * row);
    if (holderDX_ < -1 - h) {
      --col;
      holderDX_ += pointSize_;
    }
    if (holderDY_ < -1 - h) {
      --row;
      holderDY_ += pointSize_;
    }
    if (holderDX_ > h + 1) {
      ++col;
      holderDX_ -= pointSize_;
    }
    if (holderDY_ > h + 1) {
      ++row;
      holderDY_ -= pointSize_;
    }
    // The cursor is put back on the centre of the chosen point, the same spot PointCentre gives.
    host_->SetCursorPos({offset.x + margin_ + h + 1 + pointSize_ * col,
                         offset.y + margin_ + h + 1 + pointSize_ * row});
  }
  const TBoardPoint p = PointAt(x, y);
  const bool visible = IsVisible(p);
  if (OnPointMove && visible)
    OnPointMove(*this, MakeBoardPoint(PointColumn(p) - firstCol_, PointRow(p) - firstRow_));
  if (!ShadowBoard) return;
  if (leftButton && visible) {
    const TRect r = PointRect(p);
    // An empty selection starts at the point under the mouse, which becomes the anchor.
    if (selectionRect_ == TRect{}) {
      selectionAnchor_ = p;
      selectionRect_ = r;
    } else {
      // DrawFocus is called on the old rectangle before it changes and on the new one after, as
      // the release branch also does before shading.
      DrawFocus();
      // The rectangle first grows to include the new cell; then each side toward the anchor is
      // pulled back to that cell, so it spans from the anchor to the current point.
      selectionRect_.Left = std::min(selectionRect_.Left, r.Left);
      selectionRect_.Top = std::min(selectionRect_.Top, r.Top);
      selectionRect_.Right = std::max(selectionRect_.Right, r.Right);
      selectionRect_.Bottom = std::max(selectionRect_.Bottom, r.Bottom);
      const int ac = PointColumn(selectionAnchor_), ar = PointRow(selectionAnchor_);
      const int pc = PointColumn(p), pr = PointRow(p);
      if (pc <= ac && selectionRect_.Left < r.Left) selectionRect_.Left = r.Left;
      if (pr <= ar && selectionRect_.Top < r.Top) selectionRect_.Top = r.Top;
      if (pc >= ac && r.Right < selectionRect_.Right) selectionRect_.Right = r.Right;
      if (pr >= ar && r.Bottom < selectionRect_.Bottom) selectionRect_.Bottom = r.Bottom;
    }
    DrawFocus();
  } else if (!leftButton && !(selectionRect_ == TRect{})) {
    DrawFocus();
    ApplyShading();
    if (OnShadowChange) OnShadowChange(*this);
    selectionRect_ = TRect{};
    if (host_) host_->InvalidateRect({0, 0, width_, height_});
  }
}

void TCustomBoard::MouseUp(TMouseButton button, int x, int y) {
  // Clicks are ignored on shadow boards, for buttons other than the left, on the first pixel row
  // and column, and before a layout has set a margin.
  if (!OnPointClick || ShadowBoard || button != mbLeft || x < 1 || y < 1 || margin_ < 1) return;
  const TBoardPoint p = PointAt(x, y);
  // Clicked points are reported in caller coordinates.
  if (IsVisible(p)) OnPointClick(*this, DisplayToCaller(p));
}

void TCustomBoard::BlinkTick() {
  const TVisibleRange v = VisibleRange();
  for (int x = v.FirstCol; x <= v.LastCol; ++x)
    for (int y = v.FirstRow; y <= v.LastRow; ++y) {
      std::uint32_t& value = At(x, y);
      if (!(value & kBlinkBit)) continue;
      const TBoardPoint p = MakeBoardPoint(x, y);
      // This is a mark-only pass. The mark is drawn in the old phase, the phase flips and the mark
      // is drawn again, so only the marks change; the point's rectangle is then invalidated for
      // repainting.
      DrawPoint(*frontImage_, p, false, value);
      value ^= kBlinkPhaseBit;
      DrawPoint(*frontImage_, p, false, value);
      if (host_) host_->InvalidateRect(PointRect(p));
    }
}

}  // namespace kessaro
