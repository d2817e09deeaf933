#include "bases/BuildSpill.h"

#include <sys/types.h>
#include <cstdio>

namespace kessaro {

TSpillFile::~TSpillFile() {
  Remove();
}

bool TSpillFile::Create(const std::string& path) {
  Remove();
  file_ = std::fopen(path.c_str(), "w+b");
  if (file_ == nullptr) return false;
  path_ = path;
  // Large buffers: the records are small and come by the million.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  count_ = 0;
  failed_ = false;
  return true;
}

void TSpillFile::Write(const void* data, std::size_t size) {
  if (file_ == nullptr || failed_) return;
  if (!writing_) {
    // Appends go to the end, after any reads.
    if (fseeko(file_, 0, SEEK_END) != 0) failed_ = true;
    writing_ = true;
  }
  if (size != 0 && std::fwrite(data, size, 1, file_) != 1) failed_ = true;
  ++count_;
  bytes_ += size;
}

void TSpillFile::EndWriting() {
  if (writing_ && std::fflush(file_) != 0) failed_ = true;
  writing_ = false;
}

bool TSpillFile::Rewind() {
  if (file_ == nullptr || failed_) return false;
  EndWriting();
  if (fseeko(file_, 0, SEEK_SET) != 0) failed_ = true;
  return !failed_;
}

bool TSpillFile::ReadAt(std::uint64_t offset, void* out, std::size_t size) {
  if (file_ == nullptr || failed_) return false;
  EndWriting();
  // A failed read fails the file, so that the build that asked reports it.
  if (offset + size > bytes_ || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      (size != 0 && std::fread(out, size, 1, file_) != 1))
    failed_ = true;
  return !failed_;
}

std::size_t TSpillFile::ReadBytes(void* out, std::size_t size, std::size_t max) {
  if (file_ == nullptr || failed_) return 0;
  const std::size_t n = std::fread(out, size, max, file_);
  if (n < max && std::ferror(file_)) failed_ = true;
  return n;
}

void TSpillFile::Remove() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  std::remove(path_.c_str());
  file_ = nullptr;
  path_.clear();
}

void TSortKeySpill::Add(const std::array<std::string, kBuildSortIndexes>& keys) {
  std::string record;
  for (const std::string& key : keys) {
    const auto n = static_cast<std::uint32_t>(key.size());
    record.append(reinterpret_cast<const char*>(&n), sizeof n);
    record += key;
  }
  file_.AppendBytes(record.data(), record.size());
}

bool TSortKeySpill::Load(std::size_t index,
                         const std::function<std::uint32_t(std::uint32_t)>& slotOf,
                         std::uint32_t slots, TKeyColumn& column) {
  std::vector<std::string> keys(slots);
  if (!file_.Rewind()) return false;
  std::string key;
  for (std::uint32_t g = 0; g < Games(); ++g) {
    const std::uint32_t slot = slotOf(g);
    for (std::size_t i = 0; i < kBuildSortIndexes; ++i) {
      std::uint32_t n = 0;
      if (file_.Read(&n, 1) != 1) return false;
      key.resize(n);
      if (n != 0 && file_.ReadBytes(key.data(), 1, n) != n) return false;
      if (i == index && slot < slots) keys[slot] = key;
    }
  }
  column.Bytes.clear();
  column.Starts.assign(1, 0);
  for (std::string& k : keys) {
    column.Bytes += k;
    column.Starts.push_back(column.Bytes.size());
    std::string().swap(k);
  }
  return file_.Good();
}

}  // namespace kessaro
