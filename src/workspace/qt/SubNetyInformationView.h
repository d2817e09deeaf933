#pragma once
// The sub-net information pane on screen: the label "Database  Info" over a list of captions
// and values.
//
// For a container: construct the view over the pane's logic (the workspace drives it: SetVisible,
// SetNet); the view makes itself the logic's host until it is destroyed, so the logic must outlive
// it, and shows or hides itself with the pane.

#include <QWidget>

#include "workspace/SubNetyInformation.h"

namespace kessaro {

class TLangListView;

class TSubNetyInformationView : public QWidget, public TSubNetyInformationHost {
  Q_OBJECT
 public:
  explicit TSubNetyInformationView(TSubNetyInformation& logic, QWidget* parent = nullptr);
  ~TSubNetyInformationView() override;

  void LinesChanged() override;
  void ShowPane(bool shown) override { setVisible(shown); }

 private:
  TSubNetyInformation& logic_;
  TLangListView* list_;
};

}  // namespace kessaro
