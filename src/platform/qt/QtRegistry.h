#pragma once
// The settings key over QSettings in INI format. Subkeys are groups; each value is kept as a
// byte array tagged with its type ("dword:", "sz:", "expand_sz:", "hex:") so that DWORD,
// string and binary values read back with their type.
#include <memory>
#include <string>

#include "platform/Registry.h"

class QSettings;

namespace kessaro {

class TQtRegistry : public TRegistryKey {
 public:
  // The user's settings file: <config dir>/Kessaro/Kessaro.ini.
  TQtRegistry();
  // Settings kept in the given INI file (tests). A file that cannot be parsed is renamed to
  // "<file>.unreadable-YYYYMMDD-HHMMSS" and the store starts empty, so the next write makes a
  // readable file again.
  explicit TQtRegistry(const std::string& iniFile);
  ~TQtRegistry() override;

  std::optional<TRegValue> QueryValue(const std::string& name) const override;
  bool SetValue(const std::string& name, const TRegValue& value) override;
  bool DeleteValue(const std::string& name) override;
  std::unique_ptr<TRegistryKey> OpenSubKey(const std::string& path, bool create) override;
  // False when the file exists but cannot be read or parsed.
  bool Opened() const override;
  // False when the file or its folder cannot be written, or writing it failed.
  bool Writable() const override;
  // Writes pending changes to the file.
  void Sync();
  bool Flush() override;
  std::string FileName() const;
  std::string Location() const override { return FileName(); }
  std::string SetAside() const override { return setAside_; }

 private:
  TQtRegistry(std::shared_ptr<QSettings> settings, std::string group);
  std::string KeyOf(const std::string& name) const;

  std::shared_ptr<QSettings> settings_;
  std::string group_;  // "" or "a/b/"
  std::string setAside_;
};

}  // namespace kessaro
