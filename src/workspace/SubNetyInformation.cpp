/*
 * Builds what the sub-net information pane shows. SummaryOf gathers the figures from a sub-net and
 * from its sub base, if it has one. SubNetInformationLines turns those figures into captioned
 * lines, with blank lines between groups and the interface's "Unknown" text wherever a figure
 * cannot be computed. TSubNetyInformation::SetNet rebuilds Lines from both functions whenever the
 * net changes, using the default strings, and then tells its host.
 */
#include "workspace/SubNetyInformation.h"

#include <cstdio>

#include "bases/SubBase.h"
#include "bases/SubNety.h"

namespace kessaro {

TInfoLines SubNetInformationLines(const TSubNetSummary& s, const TStringsHolder& strings) {
  const std::string& unknown = strings.Output(outUnknown);
  TInfoLines lines;
  // The stored name is cut at its first NUL byte; a name with no NUL is kept whole, since find
  // returns npos. The true flag marks the value as data text rather than interface text.
  lines.push_back({strings.Output(outName), s.NetName.substr(0, s.NetName.find('\0')), true});
  lines.emplace_back();
  lines.push_back({strings.Output(outOriginalVariations), std::to_string(s.OriginalVariations)});
  lines.push_back({strings.Output(outBaseModificationDate), FormatIsoDate(s.BaseModified)});
  lines.emplace_back();
  std::string average = unknown;
  // The average also needs games: for example, 150 moves over 40 variations prints "%f" as
  // "3.750000".
  if (s.TotalGames > 0 && s.TotalVariations > 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f",
                  static_cast<double>(s.TotalMoves) / static_cast<double>(s.TotalVariations));
    average = buffer;
  }
  lines.push_back({strings.Output(outAverageVariationLength), average});
  lines.push_back({strings.Output(outTotalVariations),
                   s.TotalVariations > 0 ? std::to_string(s.TotalVariations) : unknown});
  lines.push_back({strings.Output(outTotalMovesNumber),
                   s.TotalGames > 0 ? std::to_string(s.TotalMoves) : unknown});
  lines.push_back({strings.Output(outTreeModificationDate), FormatIsoDate(s.TreeModified)});
  return lines;
}

TSubNetSummary SummaryOf(const TSubNety& net) {
  TSubNetSummary s;
  s.NetName = net.NetName();
  if (const TSubBase* base = net.SubBase()) {
    // The original count is the sum of the three parts' recorded counts; with no sub base it stays
    // 0 and BaseModified stays 0.
    for (TSubBasePart part : {spGame, spUser, spVars})
      s.OriginalVariations += base->RecordedCount(part);
    s.BaseModified = base->Modified();
  }
  s.TotalVariations = net.TotalVariations();
  s.TotalGames = net.TotalGames();
  s.TotalMoves = net.TotalMoves();
  s.TreeModified = net.Modified();
  return s;
}

const std::vector<TDesignText>& TSubNetyInformation::DesignTexts() {
  static const std::vector<TDesignText> texts = {{lbDatabaseInfo, "Database  Info"}};
  return texts;
}

void TSubNetyInformation::SetVisible(bool visible) {
  visible_ = visible;
  // Without a host only the flag changes.
  if (host_ != nullptr) host_->ShowPane(visible);
}

void TSubNetyInformation::SetNet(const TSubNety* net) {
  // Setting the same net again neither rebuilds the lines nor tells the host.
  if (net == net_) return;
  net_ = net;
  Lines.clear();
  if (net != nullptr) Lines = SubNetInformationLines(SummaryOf(*net));
  if (host_ != nullptr) host_->LinesChanged();
}

}  // namespace kessaro
