#pragma once
// The games list window on screen: the index box, the search boxes with their shared history,
// the paging and direction buttons, the games list view and "Open Game". It owns its logic
// and shows what the logic holds after every change; the workspace sets the hooks.
#include <QWidget>
#include <functional>

#include <cstdint>
#include <vector>

#include "lists/SubBaseList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kessaro {

class TLangListView;

class TSubBaseListView : public QWidget, public TSubBaseListHost {
 public:
  explicit TSubBaseListView(QWidget* parent = nullptr);
  ~TSubBaseListView() override;

  TSubBaseList& Logic() { return logic_; }
  // The columns after "Number", and the width of each by element (element 0: "Number").
  void SetColumns(const TGameInfoElementOrder& order, const std::vector<std::uint32_t>& widths);
  // The width table with the current widths of the columns shown written in.
  std::vector<std::uint32_t> ColumnWidths(std::vector<std::uint32_t> table) const;
  TLangListView& ListView() { return *view_; }
  int SelectedRow() const;
  // The rows selected, in list order.
  std::vector<int> SelectedRows() const;

  // Hooks the workspace sets.
  std::function<bool(int count)> OnProgress;
  std::function<void(const TGame& game)> OnOpenGame;
  std::function<void()> OnListActivated, OnWindowsChanged, OnLoadingBegins, OnLoadingEnds;

  void ListChanged() override;
  void LoadingBegins() override;
  void LoadingEnds() override;
  bool LoadingProgress(int count) override;
  void OpenGame(const TGame& game) override;
  void ListActivated() override;
  void WindowsChanged() override;
  void CloseWindow() override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void TakeTexts();
  void FillHistory(QComboBox* box, const TSearchHistory& history);
  void Rebuild();

  TSubBaseList logic_{*this};
  TGameInfoElementOrder columns_;
  TLangListView* view_ = nullptr;
  QToolButton *prev_ = nullptr, *next_ = nullptr, *downSort_ = nullptr, *upSort_ = nullptr;
  QToolButton *search_ = nullptr, *down_ = nullptr, *up_ = nullptr;
  QComboBox *index_ = nullptr, *from_ = nullptr, *to_ = nullptr;
  QLabel *word_ = nullptr, *searchFrom_ = nullptr, *searchTo_ = nullptr, *total_ = nullptr;
  QCheckBox* autoClose_ = nullptr;
  QPushButton* openGame_ = nullptr;
  bool filling_ = false;  // while the view sets its own boxes, their signals are ignored
};

// The "Games Loading...." window: the count of games loaded, a bar and "&Stop".
class TLoadGameListProgressView : public QWidget {
 public:
  explicit TLoadGameListProgressView(QWidget* parent = nullptr);
  TLoadGameListProgress& Logic() { return logic_; }
  // Shows the window with the maximum and count; true when "&Stop" was pressed since.
  bool Show(int maximum, int count);

 private:
  TLoadGameListProgress logic_;
  QLabel* count_ = nullptr;
  QProgressBar* bar_ = nullptr;
};

}  // namespace kessaro
