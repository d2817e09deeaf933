/*
 * Shows a node in the joseki comment pane, taking editability from its window only when both are
 * given.
 */
#include "workspace/Pane.h"

#include "workspace/BoardForm.h"

namespace kessaro {

void TJosekiCommentPane::Show(const TPaneContent& content) {
  if (content.Node != nullptr && content.Window != nullptr)
    SetEditable(content.Window->CommentsEditable);
  SetNode(content.Node);
}

}  // namespace kessaro
