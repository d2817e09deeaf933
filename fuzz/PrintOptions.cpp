// The print options as a damaged or hand-edited settings file may hold them: any record, count
// and order must read without harm into options within their ranges, and what is read saves
// and reads back the same.
// Input: a flags byte (bit 0: "Count" is 54; bit 1: the record is cut or padded to its size;
// bit 2: the record is stored as a string), the order's length, the order, then the record.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/Registry.h"
#include "printing/PrintOptions.h"

using namespace kessaro;

namespace {

bool Length(double v) {
  return std::isfinite(v) && v > 0 && v <= kMaxPrintLength;
}

bool Face(const std::string& face) {
  return !face.empty() && face.size() < kFaceNameBytes && face.find('\0') == std::string::npos;
}

bool InRange(const TPrintOptions& o) {
  if (o.DiagramType >= kDiagramTypeCount || !(o.Zoom >= kMinZoom && o.Zoom <= kMaxZoom))
    return false;
  if (!(o.Layout == TPageLayout{})) return false;
  for (const TDiagramSettings& s : o.Settings) {
    if (!Length(s.MarginLeft) || !Length(s.MarginRight) || !Length(s.MarginTop) ||
        !Length(s.MarginBottom) || !Length(s.DiagramSize) || !Length(s.SpaceX) || !Length(s.SpaceY))
      return false;
    if (s.FromMove < 1 || s.FromMove > kMaxMoveNumber || s.ToMove < 0 ||
        s.ToMove > kMaxMoveNumber || s.Numbering > dnGlobal || s.MaxDiagrams < 1 ||
        s.MaxDiagrams > kMaxDiagrams || s.HeaderHeight != 0)
      return false;
    if (s.MovesPerDiagram.size() > kMovesPerDiagramEntries) return false;
    for (std::int32_t n : s.MovesPerDiagram)
      if (n < 1 || n > kMaxMoveNumber) return false;
    const std::string face = s.GameInfoFont.Face();
    if (!Face(s.NumbersFont) || !Face(face) || s.GameInfoFont.Weight < 0 ||
        s.GameInfoFont.Italic > 1)
      return false;
    // Nothing of the stored bytes stays after the face name's end.
    for (std::size_t i = face.size(); i < kFaceNameBytes; ++i)
      if (s.GameInfoFont.FaceName[i] != 0) return false;
  }
  std::vector<bool> seen(kGameInfoElementCount);
  if (o.GameInfoOrder.empty()) return false;
  for (TGameInfoElement e : o.GameInfoOrder) {
    if (e >= kGameInfoElementCount || seen[e]) return false;
    seen[e] = true;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  std::size_t orderSize = data[1];
  data += 2, size -= 2;
  if (orderSize > size) orderSize = size;
  std::vector<std::uint8_t> order(data, data + orderSize);
  std::vector<std::uint8_t> record(data + orderSize, data + size);
  if (flags & 2) record.resize(kPrintOptionsBytes);

  TMemoryRegistry key;
  auto sub = key.OpenSubKey("Print Options", true);
  if (sub == nullptr) std::abort();
  sub->SetValue("Data", TRegValue{(flags & 4) ? rtString : rtBinary, record});
  WriteInteger(*sub, "Count", (flags & 1) ? 54u : static_cast<std::uint32_t>(flags >> 3));
  WriteBinary(*sub, "Game Info Order", order.data(), order.size());

  TPrintOptions first;
  first.Zoom = -1;  // whatever was there before is replaced
  LoadPrintOptions(key, "Print Options", first);
  if (!InRange(first)) std::abort();

  TMemoryRegistry saved;
  SavePrintOptions(saved, "Print Options", first);
  TPrintOptions second;
  LoadPrintOptions(saved, "Print Options", second);
  if (!(second == first)) std::abort();
  return 0;
}
