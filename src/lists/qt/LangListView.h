#pragma once
// The multilingual list view: report-style, read-only rows selected whole, whose cells are drawn
// by the view's delegate column by column: the row's entry with the column's key gives the text,
// its language the font and its style the colour (with the row's state). A column without an
// entry in a row stays empty.
//
// A container adds its columns (caption, key, width), then rows with AddRow and their cells
// with SetItemText; each row owns its data, freed with the row.

#include <QTreeWidget>
#include <cstdint>
#include <string>

#include "bases/GamesList.h"
#include "lists/FontList.h"

namespace kessaro {

class TLangListView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TLangListView(QWidget* parent = nullptr);

  // A column that shows the cells of that key; returns its index.
  int AddColumn(const QString& caption, std::uint32_t key, int width);
  std::uint32_t ColumnKey(int column) const;

  // Each returns the new row's index; the row starts with an empty TLangListItems.
  int AddRow(std::uint32_t tag = 0);
  // Null for a bad index.
  TLangListItems* Row(int index);
  const TLangListItems* Row(int index) const;
  // Replaces the row's cell with that key or appends one; an empty text is ignored.
  void SetItemText(int row, std::uint32_t key, const std::string& text, std::uint16_t style,
                   TLanguage language);
  void DeleteRow(int index);
  void ClearRows() { clear(); }
  int RowCount() const { return topLevelItemCount(); }

  void SetFontList(const TFontList* fonts);
  void SetBrushList(const TBrushList* brushes);
  const TFontList& Fonts() const { return *fonts_; }
  const TBrushList& Brushes() const { return *brushes_; }

 private:
  const TFontList* fonts_ = &GeneralFontList();
  const TBrushList* brushes_ = &GeneralBrushList();
};

}  // namespace kessaro
