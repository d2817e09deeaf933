#pragma once
// A power cut, modelled on a journalling file system: every change of a folder made before
// the cut (creations, renames, removals) reached the disk in order, but of a file's bytes only
// what its last sync made durable did; a file never synced is empty. Used with a kill at each
// file operation: the killed child keeps a copy of each file it syncs, and the cut gives every
// file of the set those bytes, as the disk would hold them after the power came back.

#include <string>

#include "platform/FileSystem.h"

namespace kessaro::test {

class TPowerCut {
 public:
  // The files of `folder` whose names start with `prefix`.
  TPowerCut(std::string folder, std::string prefix);
  // Takes the files' present bytes as durable (before the run under test).
  void Arm() const;
  // The trace to set in the child: keeps the bytes of every file it syncs.
  TSyncTrace Trace() const;
  // After the child was killed: every file of the set holds its durable bytes. Returns how
  // many files lost bytes that were not durable.
  int Cut() const;

 private:
  std::string folder_, prefix_, shadow_;
};

}  // namespace kessaro::test
