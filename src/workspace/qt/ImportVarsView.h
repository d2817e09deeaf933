#pragma once
// The variation import's progress window on screen: a small tool window on top of the program
// with one row per counter and "OK". It owns its logic; the workspace drives the logic. While
// the window is up it is application-modal, so the user cannot start a second import or close
// the windows the import writes through.

#include <QWidget>
#include <array>

#include "workspace/ImportVars.h"

class QCloseEvent;
class QEventLoop;
class QLabel;
class QPushButton;

namespace kessaro {

class TImportVarsView : public QWidget, public TImportVarsHost {
 public:
  explicit TImportVarsView(QWidget* parent = nullptr);
  ~TImportVarsView() override;

  TImportVarsProgress& Logic() { return logic_; }

  void SetNumber(TImportVarsRow row, const std::string& text) override;
  void SetRowVisible(TImportVarsRow row, bool visible) override;
  void SetOKEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void ProcessMessages() override;
  void WaitForOK() override;
  void QuitWait() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TImportVarsProgress logic_{*this};
  std::array<QLabel*, kImportVarsRowCount> labels_{};
  std::array<QLabel*, kImportVarsRowCount> numbers_{};
  QPushButton* ok_ = nullptr;
  QEventLoop* wait_ = nullptr;  // the loop of WaitForOK while it runs
};

}  // namespace kessaro
