#include "workspace/Pane.h"

#include "workspace/BoardForm.h"

namespace kessaro {

void TJosekiCommentPane::Show(const TPaneContent& content) {
  if (content.Node != nullptr && content.Window != nullptr)
    SetEditable(content.Window->CommentsEditable);
  SetNode(content.Node);
}

void TEmptyNetyComment::SetVisible(bool visible) {
  visible_ = visible;
  if (host_ != nullptr) host_->ShowPane(visible);
}

}  // namespace kessaro
