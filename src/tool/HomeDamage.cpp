#include "tool/HomeDamage.h"

#include <ostream>

#include "bases/BaseHolder.h"
#include "storage/Errors.h"

namespace kessaro::tool {

void WatchHomeDamage(const ToolIo& io, const std::string& command, TBaseHolder& holder) {
  holder.OnDamage = [&io, command](const THolderDamage& damage) {
    io.err << "kessaro-tool " << command << (damage.Unread() ? ": not read: " : ": damaged: ")
           << damage.Text() << "\n";
  };
}

int HomeDamageStatus(const ToolIo& io, const std::string& command, TBaseHolder& holder,
                     TSubNety* net, int status) {
  // Damage the command's reads met in a statistic or a sort index names its file.
  holder.ReportDamageMetInUse();
  // The sub-net's errors carry those of its net, sub base, variations base and statistic.
  const std::uint32_t errors = net != nullptr ? net->TakeErrors() : 0;
  if (errors != 0)
    io.err << "kessaro-tool " << command
           << ": reading the joseki net met damage: " << ErrorText(errors)
           << "; what it could not read is missing above\n";
  if (errors == 0 && holder.Damage().empty()) return status;
  if (!holder.Damage().empty())
    io.err << "kessaro-tool " << command << ": " << holder.Damage().size()
           << " file(s) could not be read or failed their checks (listed above); what they hold"
              " is left out\n";
  return status == kExitOk ? kExitCheckFailed : status;
}

}  // namespace kessaro::tool
