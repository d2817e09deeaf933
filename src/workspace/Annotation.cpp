/*
 * Holds the name lists and design texts for the annotation panel and lays out its controls. It
 * also converts between a packed 32-bit annotation word and the panel's control values. The word's
 * bytes, lowest first, are the shicho flag, the tenuki flag, the move index and the position
 * index. TAnnotation keeps value_ and Controls in step: SetValue unpacks the word, GetValue clamps
 * the controls and packs them, and ControlsChanged accepts edits only while the panel is editable
 * and not inside SetValue.
 */
#include "workspace/Annotation.h"

#include <algorithm>

namespace kessaro {

// Thirteen position names, built once. The position byte of the annotation word indexes this
// array.
const std::array<const char*, kPositionAnnotationCount>& PositionAnnotationNames() {
  static const std::array<const char*, kPositionAnnotationCount> names = {
      "No",           "Hot Spot",       "Very Good for Black", "Good for Black", "Unclear",
      "Very Unclear", "Even",           "Very Even",           "Joseki",         "Old Style",
      "New Style",    "Good for White", "Very Good for White"};
  return names;
}

// Seventeen move names, built once. The move byte of the annotation word indexes this array.
const std::array<const char*, kMoveAnnotationCount>& MoveAnnotationNames() {
  static const std::array<const char*, kMoveAnnotationCount> names = {"No",
                                                                      "Critical Bad Move",
                                                                      "Very Bad Move",
                                                                      "Bad Move",
                                                                      "Doubtful Move",
                                                                      "Questionable",
                                                                      "Hamete",
                                                                      "Old Style",
                                                                      "New Style",
                                                                      "Joseki",
                                                                      "Unusual Play",
                                                                      "Intresting Move",
                                                                      "Good Move",
                                                                      "Suji",
                                                                      "Tesuji",
                                                                      "Very Good Move",
                                                                      "Critical Good Move"};
  return names;
}

const std::vector<TDesignText>& AnnotationDesignTexts() {
  // Joins a name array into one multi-line text, the form the combo-box design texts take.
  auto lines = [](const auto& names) {
    return JoinLines(std::vector<std::string>(names.begin(), names.end()));
  };
  static const std::vector<TDesignText> texts = {
      {lbAnnotationPosition, "Annotation \r\nfor position :"},
      {lbAnnotationMove, "Annotation \r\nfor move:"},
      {cmbAnnotationPosition, lines(PositionAnnotationNames())},
      {cmbAnnotationMove, lines(MoveAnnotationNames())},
      {cbShichoDepends, "Move depends on shicho"},
      {cbPossibleTenuki, "Possible tenuki"},
  };
  return texts;
}

// Little-endian packing: bytes {1, 0, 9, 8} give 0x08090001. AnnotationBytes is its exact inverse.
std::uint32_t AnnotationWord(const std::array<std::uint8_t, 4>& bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::array<std::uint8_t, 4> AnnotationBytes(std::uint32_t word) {
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

TAnnotationControls TAnnotation::FromValue() const {
  auto bytes = AnnotationBytes(value_);
  TAnnotationControls c;
  c.ShichoDepends = bytes[0] != 0;
  c.PossibleTenuki = bytes[1] != 0;
  // An index beyond the list (a damaged record) shows as no selection.
  c.MoveIndex = bytes[2] < kMoveAnnotationCount ? bytes[2] : -1;
  c.PositionIndex = bytes[3] < kPositionAnnotationCount ? bytes[3] : -1;
  return c;
}

// Negative indices are reset to 0 in Controls itself. Indices that are too large are clamped to
// the last name only in the packed byte, and the resulting word is also stored in value_.
std::uint32_t TAnnotation::GetValue() {
  if (Controls.MoveIndex < 0) Controls.MoveIndex = 0;
  if (Controls.PositionIndex < 0) Controls.PositionIndex = 0;
  std::array<std::uint8_t, 4> bytes = {
      static_cast<std::uint8_t>(Controls.ShichoDepends ? 1 : 0),
      static_cast<std::uint8_t>(Controls.PossibleTenuki ? 1 : 0),
      static_cast<std::uint8_t>(std::min(Controls.MoveIndex, kMoveAnnotationCount - 1)),
      static_cast<std::uint8_t>(std::min(Controls.PositionIndex, kPositionAnnotationCount - 1))};
  value_ = AnnotationWord(bytes);
  return value_;
}

void TAnnotation::SetValue(std::uint32_t word) {
  value_ = word;
  // While the flag is set, ControlsChanged ignores every call. A control notification raised by
  // the unpack therefore neither overwrites Controls nor fires OnChange.
  inSetValue_ = true;
  Controls = FromValue();
  inSetValue_ = false;
}

void TAnnotation::SetEditable(bool on) {
  // Before editing is switched off, the current controls are packed into value_, so edits made
  // while the panel was editable are kept.
  if (editable_) GetValue();
  editable_ = on;
}

bool TAnnotation::ControlsChanged(const TAnnotationControls& now) {
  if (inSetValue_) return false;
  // When the panel is not editable, a user change is undone by restoring Controls from the stored
  // word, and no change is reported.
  if (!editable_) {
    Controls = FromValue();
    return false;
  }
  Controls = now;
  if (OnChange) OnChange();
  return true;
}

TAnnotationLayout LayoutAnnotation(int clientWidth, const TAnnotationMetrics& m) {
  TAnnotationLayout l;
  // Label and list share one row height, and each is centred vertically within it.
  int rowHeight = std::max(m.LabelHeight, m.ListHeight);
  l.PositionLabel = {m.Margin, m.Margin + (rowHeight - m.LabelHeight) / 2, m.PositionLabelWidth,
                     m.LabelHeight};
  const int gap = 9;
  l.PositionList = {l.PositionLabel.Right() + gap, m.Margin + (rowHeight - m.ListHeight) / 2,
                    m.ListWidth, m.ListHeight};
  // One row is used only if two label-plus-list groups with their gaps fit. For example, margin 8,
  // label width 100 and list width 150 need 2*(108+18+150)+26 = 578 < clientWidth.
  l.OneRow = 2 * (l.PositionLabel.Right() + 18 + m.ListWidth) + 26 < clientWidth;
  if (l.OneRow) {
    l.MoveList = {clientWidth - m.Margin - m.ListWidth, l.PositionList.Top, m.ListWidth,
                  m.ListHeight};
    l.MoveLabel = {l.MoveList.Left - gap - m.MoveLabelWidth, l.PositionLabel.Top, m.MoveLabelWidth,
                   m.LabelHeight};
  } else {
    // The lists stand in one column right of the wider label, so that neither label runs
    // under a list (a translated move label may be the longer one).
    l.PositionList.Left = m.Margin + std::max(m.PositionLabelWidth, m.MoveLabelWidth) + gap;
    int top = m.Margin + rowHeight + 2;
    l.MoveLabel = {m.Margin, top + (rowHeight - m.LabelHeight) / 2, m.MoveLabelWidth,
                   m.LabelHeight};
    l.MoveList = {l.PositionList.Left, top + (rowHeight - m.ListHeight) / 2, m.ListWidth,
                  m.ListHeight};
  }
  // The checkboxes start below the lowest of the four controls, so they never overlap whichever
  // layout was chosen.
  int listsBottom = std::max({l.PositionList.Bottom(), l.MoveList.Bottom(),
                              l.PositionLabel.Bottom(), l.MoveLabel.Bottom()});
  l.Shicho = {m.Margin, listsBottom + 2, m.ShichoWidth, m.CheckHeight};
  // The tenuki box sits beside the shicho box when both widths plus 29 fit. Otherwise it drops to
  // its own line.
  l.TenukiBeside = m.Margin + m.ShichoWidth + m.TenukiWidth + 29 <= clientWidth;
  if (l.TenukiBeside) {
    l.Tenuki = {l.Shicho.Right() + gap, l.Shicho.Top, m.TenukiWidth, m.CheckHeight};
  } else {
    l.Tenuki = {m.Margin, l.Shicho.Bottom() + 2, m.TenukiWidth, m.CheckHeight};
  }
  // The panel height is the bottom of the lower checkbox plus a margin of 2.
  l.Height = std::max(l.Shicho.Bottom(), l.Tenuki.Bottom()) + 2;
  return l;
}

}  // namespace kessaro
