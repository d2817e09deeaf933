#pragma once
// The comment editor and the string-set language editor over their logic: the views copy the
// memo, language and source choices to the logic and show what it holds. A memo the user did not
// change is not copied back, so that a text whose bytes its code page cannot show (and which
// the memo shows with replacement characters) is stored as it was.

#include <QDialog>

#include "strings/EditComment.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace kessaro {

// The font of a data language: a family that has the glyphs of the language's character set.
QFont DataFont(TLanguage language);

class TStringSetLangEditDialog : public QDialog {
  Q_OBJECT
 public:
  TStringSetLangEditDialog(TStringSetLangEdit& logic, QWidget* parent = nullptr);
  void done(int result) override;

 private:
  void ShowLanguage();
  void TakeMemo();
  // After a language choice: typed text that moved to the chosen language is encoded from what
  // the user sees, so that no character the old language's code page lacks is lost on the way.
  void KeepTyped(const QString& typed);

  TStringSetLangEdit& logic_;
  QTreeWidget* tree_;
  QPlainTextEdit* memo_;
  QString shown_;  // what ShowLanguage put into the memo
};

class TEditCommentDialog : public QDialog {
  Q_OBJECT
 public:
  TEditCommentDialog(TEditComment& logic, QWidget* parent = nullptr);
  ~TEditCommentDialog() override;
  // Shows what the logic holds now (after SetComment, SetLanguage, SetSources).
  void Refresh();

 private:
  void TakeMemo();
  void KeepTyped(const QString& typed);  // as in TStringSetLangEditDialog

  TEditComment& logic_;
  QPlainTextEdit* memo_;
  QComboBox* language_;
  QComboBox* source_;
  QPushButton* add_;
  QPushButton* edit_;
  QSpinBox* page_;
  QString shown_;  // what Refresh put into the memo
  bool refreshing_ = false;
  bool ownsRunEditor_ = false;
};

}  // namespace kessaro
