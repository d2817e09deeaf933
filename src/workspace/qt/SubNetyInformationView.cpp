/*
 * Shows the sub-net information logic's lines as a two-column list, caption and value, under a
 * label and with no header. The constructor registers the design texts, becomes the logic's host
 * and fills the list. LinesChanged rebuilds the list from scratch on every call.
 */
#include "workspace/qt/SubNetyInformationView.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "lists/qt/LangListView.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

constexpr std::uint32_t kCaptionColumn = 0;
constexpr std::uint32_t kValueColumn = 1;

}  // namespace

TSubNetyInformationView::TSubNetyInformationView(TSubNetyInformation& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  Strings().RegisterDesignTexts(TSubNetyInformation::DesignTexts());
  setObjectName("SubNetyInformation");
  auto* label = new QLabel(this);
  LabelControl(label, lbDatabaseInfo);
  list_ = new TLangListView(this);
  list_->setObjectName("lvInfo");
  list_->setHeaderHidden(true);
  list_->AddColumn({}, kCaptionColumn, 160);
  list_->AddColumn({}, kValueColumn, 160);
  // The caption column fits its texts, and the value column takes the rest of the width.
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(label);
  layout->addWidget(list_, 1);
  logic_.SetHost(this);
  LinesChanged();
}

TSubNetyInformationView::~TSubNetyInformationView() {
  logic_.SetHost(nullptr);
}

void TSubNetyInformationView::LinesChanged() {
  // Old rows are cleared first, so repeated calls never pile up lines.
  list_->ClearRows();
  const TLanguage interface = Strings().LanguageID;
  for (const TInfoLine& line : logic_.Lines) {
    const int row = list_->AddRow();
    // Captions are always in the interface language. A value flagged ValueIsData is given
    // kNoLanguage instead.
    list_->SetItemText(row, kCaptionColumn, line.Caption, 0, interface);
    list_->SetItemText(row, kValueColumn, line.Value, 0,
                       line.ValueIsData ? kNoLanguage : interface);
  }
}

}  // namespace kessaro
