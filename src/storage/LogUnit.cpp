/*
 * Writes log lines to one file opened for append at the first Log, and counts the bytes it holds.
 * When a line would pass the limit, the file is rotated to "NAME.1". Any error code kept in
 * logError_ ends all further logging.
 */
#include "storage/LogUnit.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/DateTime.h"

namespace kessaro {

TLoger::TLoger(std::string fileName, std::uint64_t maxBytes)
    : fileName_(std::move(fileName)), maxBytes_(maxBytes) {}

TLoger::~TLoger() {
  if (file_ != nullptr) std::fclose(file_);
}

void TLoger::OpenFile() {
  errno = 0;
  // "a" appends to an existing file and creates a missing one.
  file_ = std::fopen(fileName_.c_str(), "a");
  // A failed open keeps errno, or EIO when errno was not set, so Log never retries.
  logError_ = file_ != nullptr ? 0 : (errno != 0 ? errno : EIO);
  opened_ = logError_ == 0;
  size_ = 0;
  // The count starts from the current end; if ftell fails it stays 0.
  if (opened_ && std::fseek(file_, 0, SEEK_END) == 0)
    if (const long end = std::ftell(file_); end > 0) size_ = static_cast<std::uint64_t>(end);
}

void TLoger::Rotate() {
  std::fclose(file_);
  file_ = nullptr;
  opened_ = false;
  // Replaces an older "NAME.1"; when the rename fails the file starts over instead.
  if (std::rename(fileName_.c_str(), (fileName_ + ".1").c_str()) != 0)
    std::remove(fileName_.c_str());
  OpenFile();
}

void TLoger::Log(const std::string& text, bool withTime) {
  if (logError_ != 0) return;
  if (!opened_) OpenFile();
  if (!opened_) return;
  const std::string line = withTime ? LogTimeStamp(Now()) + text : text;
  // An empty file takes any line, so an over-long line is still written once. With limit 100 and
  // size_ 90, a 10-character line needs 11 bytes and rotates first.
  if (maxBytes_ != 0 && size_ != 0 && size_ + line.size() + 1 > maxBytes_) {
    Rotate();
    if (!opened_) return;
  }
  // The hook sees the line without its line end, before it is written.
  if (OnLog) OnLog(*this, line);
  size_ += line.size() + 1;
  errno = 0;
  // A short write adds errno, or EIO, to logError_, which stops later lines.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fputc('\n', file_) == EOF)
    logError_ += errno != 0 ? errno : EIO;
}

void TLoger::Flush() {
  if (file_ == nullptr || logError_ != 0) return;
  errno = 0;
  if (std::fflush(file_) != 0) logError_ += errno != 0 ? errno : EIO;
}

void LogLine(TLoger* logger, const std::string& text, bool withTime) {
  if (logger != nullptr) logger->Log(text, withTime);
}

std::string LogTimeStamp(double dateTime) {
  const TCivilDateTime t = DecodeDateTime(dateTime);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "[%02d/%02d/%04d %02d:%02d:%02d:%03d] ", t.date.day,
                t.date.month, t.date.year, t.hour, t.minute, t.second, t.millisecond);
  return buffer;
}

}  // namespace kessaro
