#pragma once
// The program's pane logics, one for each place of the pane table. The views attach to them as
// their hosts and the workspace drives them through TWorkspacePanes; both hold them by
// reference, so the logics outlive the workspace and the views.
#include "workspace/CandidatesPane.h"
#include "workspace/GameComment.h"
#include "workspace/JosekiComment.h"
#include "workspace/Pane.h"
#include "workspace/StatsComment.h"
#include "workspace/SubNetyInformation.h"

namespace kessaro {

struct TPaneLogics {
  TNetyComment NetyComment;
  TGameComment GameComment;
  TSubNetyInformation SubNetyInfo;
  TJosekiComment JosekiComment;
  TCandidatesPane Candidates;

  TWorkspacePanes Panes() {
    return {&NetyComment, &GameComment, &SubNetyInfo, &JosekiComment, &Candidates};
  }
};

}  // namespace kessaro
