#pragma once
// The sub-net information pane: facts about the sub-net at the root of a net window.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "strings/StringsHolder.h"
#include "workspace/Pane.h"

namespace kessaro {

class TSubNety;

// What the pane shows of a sub-net and its sub base.
struct TSubNetSummary {
  std::string NetName;
  std::int64_t OriginalVariations = 0;  // the sub base's three source counts
  TDateTime BaseModified = 0;
  std::int64_t TotalVariations = 0, TotalGames = 0, TotalMoves = 0;
  TDateTime TreeModified = 0;
};

// One line of the pane: the caption is an interface text, the value a figure, a date, the
// interface's "Unknown" or the sub-net's name (a data text of no known language).
struct TInfoLine {
  std::string Caption, Value;
  bool ValueIsData = false;  // else in the interface code page (figures are ASCII)
  bool operator==(const TInfoLine&) const = default;
};
using TInfoLines = std::vector<TInfoLine>;

// The pane's lines; an empty line is a blank one. Every figure that cannot be computed reads
// "Unknown": the average also when there are games but no variations.
TInfoLines SubNetInformationLines(const TSubNetSummary& s,
                                  const TStringsHolder& strings = Strings());
TSubNetSummary SummaryOf(const TSubNety& net);

class TSubNetyInformationHost : public TPaneHost {
 public:
  virtual void LinesChanged() = 0;
};

class TSubNetyInformation : public TSubNetyInfoPane {
 public:
  void SetHost(TSubNetyInformationHost* host) { host_ = host; }
  // Shown or hidden by the workspace; the host shows or hides the view.
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  void SetNet(const TSubNety* net) override;
  const TSubNety* Net() const { return net_; }
  TInfoLines Lines;

  // The label of a view of the pane.
  static const std::vector<TDesignText>& DesignTexts();

 private:
  TSubNetyInformationHost* host_ = nullptr;
  const TSubNety* net_ = nullptr;
  bool visible_ = false;
};

}  // namespace kessaro
