// The drills' review log is a file of the user's home that any program may have written over:
// any bytes must open as a sound log or be set aside with a new log begun, and every read of
// a log that opened, and one more answer, must work on it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "ScratchFile.h"
#include "workspace/ReviewLog.h"

using namespace kessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = fuzz::ScratchFolder() + "/log";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  const std::string file = folder + "/" + kReviewLogName;
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  TReviewLog log;
  if (!log.Open(file)) return 0;
  // A file set aside keeps every byte it had.
  if (!log.SetAside().empty() && std::filesystem::file_size(log.SetAside(), ec) != size)
    std::abort();
  log.LoadCards();
  log.Reviews();
  log.Summary(1700000000, 3600);
  TCardRecord card;
  card.Card = "fuzz";
  if (!log.Record({"fuzz", 1700000000, TFsrsRating::Good, 0, "dc"}, card)) std::abort();
  return 0;
}
