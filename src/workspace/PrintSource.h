#pragma once
// The hidden board window of a print request (printing/PrintRequest.h), for kessaro-tool print
// and the desktop's headless print.
#include <memory>
#include <string>

#include "printing/PrintRequest.h"

namespace kessaro {

class TBoardForm;

// The hidden board window of a request: a game window over the chosen game of an SGF file,
// or a net window over the joseki net of a home, walked along the line. Lives as long as the
// printout needs the window.
class TPrintSource {
 public:
  TPrintSource();
  ~TPrintSource();
  TPrintSource(const TPrintSource&) = delete;
  TPrintSource& operator=(const TPrintSource&) = delete;

  // False with `error` set when the source cannot be read, the game does not exist or the
  // line leaves the net.
  bool Open(const TPrintRequest& request, std::string& error);
  // The window opened; only after a successful Open.
  TBoardForm& Window();
  // Sets the diagram type (default by the source), the moves per diagram and the numbering.
  void Apply(TPrintOptions& options) const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace kessaro
