#pragma once
// The candidates pane on screen: the legend of the letter colours and the sort order over a
// table of the candidates, one row each, with a small bar chart of the games per year. A click
// on a row plays its candidate; the category columns fold away with the "Categories" button.
//
// For a container: construct the view over the pane's logic; the view makes itself the logic's
// host until it is destroyed, so the logic must outlive it.

#include <QWidget>

#include "workspace/CandidatesPane.h"

class QLabel;
class QTableWidget;
class QToolButton;

namespace kessaro {

class TCandidatesView : public QWidget, public TCandidatesHost {
  Q_OBJECT
 public:
  explicit TCandidatesView(TCandidatesPane& logic, QWidget* parent = nullptr);
  ~TCandidatesView() override;

  void TableChanged() override;
  void HighlightRow(int row) override;
  void ShowPane(bool shown) override { setVisible(shown); }

  QTableWidget* Table() const { return table_; }

 protected:
  void leaveEvent(QEvent* event) override;

 private:
  TCandidatesPane& logic_;
  QLabel* legend_;
  QLabel* sortOrder_;
  QToolButton* categories_;
  QTableWidget* table_;
};

}  // namespace kessaro
