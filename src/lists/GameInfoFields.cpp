/*
 * Decides which game information elements can be listed and names them for display. It also runs a
 * two-list chooser: Src holds the hidden fields in element order, and Dst holds the shown ones in
 * the user's order. Each line carries a selection flag. SetOrder fills both lists from an order,
 * the Move methods shift selected lines between the lists or within Dst, and GetOrder reads Dst
 * back. GetOrder falls back to DefaultOrder when Dst is empty.
 */
#include "lists/GameInfoFields.h"

#include <algorithm>

#include "records/GameFunc.h"

namespace kessaro {

bool IsListableElement(TGameInfoElement element) {
  // GI_Empty, values at or past the element count, and elements ElementName leaves unnamed are
  // refused.
  return element != GI_Empty && element < kGameInfoElementCount && !ElementName(element).empty();
}

const TGameInfoElementOrder& DefaultInfoOrder() {
  return FullElementOrder();
}

std::string GameInfoDisplayName(TGameInfoElement element) {
  const std::string& translated = Strings().GameInfoFieldName(element);
  return translated.empty() ? ElementName(element) : translated;
}

const std::vector<TDesignText>& TGameCommentOptionsFrame::DesignTexts() {
  static const std::vector<TDesignText> texts = {
      {lbNonvisibleGameInfoFields, "Nonvisible game info fields:"},
      {lbVisibleGameInfoFields, "Visible game info fields:"},
      {btnMoveRight, ">"},
      {btnMoveAllRight, ">>"},
      {btnMoveLeft, "<"},
      {btnMoveAllLeft, "<<"},
      {btnMoveUp, "Up"},
      {btnMoveDown, "Down"},
  };
  return texts;
}

void TGameCommentOptionsFrame::SetOrder(const TGameInfoElementOrder& order) {
  Src.clear();
  Dst.clear();
  for (TGameInfoElement e : order) {
    // Dst takes order's sequence and drops elements that cannot be listed.
    if (IsListableElement(e)) Dst.push_back({e});
  }
  // Src gets every listable element that Dst lacks, from element 0 up.
  for (int i = 0; i < kGameInfoElementCount; ++i) {
    auto e = static_cast<TGameInfoElement>(i);
    if (!IsListableElement(e)) continue;
    if (std::none_of(Dst.begin(), Dst.end(), [e](const Line& l) { return l.Element == e; })) {
      Src.push_back({e});
    }
  }
}

TGameInfoElementOrder TGameCommentOptionsFrame::GetOrder() const {
  if (Dst.empty()) return DefaultOrder;
  TGameInfoElementOrder order;
  for (const Line& l : Dst) order.push_back(l.Element);
  return order;
}

// Moved lines arrive unselected. In from, the line now at the lowest index a moved line had
// becomes selected, so repeated presses walk down the list. For example, [a, b*, c, d*] leaves [a,
// c*], and to gains d then b.
void TGameCommentOptionsFrame::Move(std::vector<Line>& from, std::vector<Line>& to) {
  int first = -1;
  std::vector<Line> moved;
  for (int i = static_cast<int>(from.size()) - 1; i >= 0; --i) {
    if (!from[static_cast<std::size_t>(i)].Selected) continue;
    first = i;
    moved.push_back({from[static_cast<std::size_t>(i)].Element});
    from.erase(from.begin() + i);
  }
  // Taken from the last up, so the moved lines arrive in reverse list order.
  for (const Line& l : moved) to.push_back(l);
  for (Line& l : from) l.Selected = false;
  for (Line& l : to) l.Selected = false;
  // When from has emptied, no line stays selected.
  if (from.empty()) return;
  std::size_t select =
      first < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(first), from.size() - 1);
  from[select].Selected = true;
}

void TGameCommentOptionsFrame::MoveRight() {
  Move(Src, Dst);
}
void TGameCommentOptionsFrame::MoveLeft() {
  Move(Dst, Src);
}

void TGameCommentOptionsFrame::MoveAllRight() {
  // ">>" on an empty Dst resets to DefaultOrder rather than moving every field.
  if (Dst.empty()) {
    SetOrder(DefaultOrder);
    return;
  }
  for (const Line& l : Src) Dst.push_back({l.Element});
  Src.clear();
}

void TGameCommentOptionsFrame::MoveAllLeft() {
  for (const Line& l : Dst) Src.push_back({l.Element});
  Dst.clear();
}

void TGameCommentOptionsFrame::MoveUp() {
  // One pass from the top: a selected line swaps with an unselected one above it, so a selected
  // block moves up together and a selected first line stays put. For example, [a, b*, c*] gives
  // [b*, c*, a].
  for (std::size_t i = 1; i < Dst.size(); ++i) {
    if (Dst[i].Selected && !Dst[i - 1].Selected) std::swap(Dst[i], Dst[i - 1]);
  }
}

void TGameCommentOptionsFrame::MoveDown() {
  // The mirror of MoveUp, one pass from the bottom.
  for (std::size_t i = Dst.size(); i-- > 1;) {
    if (Dst[i - 1].Selected && !Dst[i].Selected) std::swap(Dst[i], Dst[i - 1]);
  }
}

}  // namespace kessaro
