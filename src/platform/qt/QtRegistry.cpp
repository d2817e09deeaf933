/*
 * Implements the registry-style key over one QSettings INI store. Every subkey from OpenSubKey
 * shares the same QSettings and differs only by its group prefix, so writes through any of them
 * land in one file. Names and path parts are percent-escaped before they become keys. Each value
 * is stored as bytes behind a type tag, which QueryValue matches to recover the type.
 */
#include "platform/qt/QtRegistry.h"

#include <QDateTime>
#include <QSettings>
#include <cstring>
#include <filesystem>

#include "platform/qt/QtText.h"

namespace kessaro {

namespace {

// Value names may hold the group separators; "" is the key's default value.
std::string EscapeName(const std::string& name) {
  // A real name "%default" escapes to "%25default", so it never collides with the empty name.
  if (name.empty()) return "%default";
  std::string out;
  for (char c : name) {
    if (c == '%')
      out += "%25";
    else if (c == '/')
      out += "%2F";
    else if (c == '\\')
      out += "%5C";
    else
      out += c;
  }
  return out;
}

struct TTag {
  const char* Prefix;
  TRegType Type;
};
// QueryValue takes the first prefix that matches; none of these prefixes starts another, so their
// order does not change the result.
constexpr TTag kTags[] = {
    {"dword:", rtDword}, {"sz:", rtString}, {"expand_sz:", rtExpandString}, {"hex:", rtBinary}};

}  // namespace

TQtRegistry::TQtRegistry()
    : TQtRegistry(QSettings(QSettings::IniFormat, QSettings::UserScope, "Kessaro", "Kessaro")
                      .fileName()
                      .toStdString()) {}

TQtRegistry::TQtRegistry(const std::string& iniFile)
    : settings_(std::make_shared<QSettings>(Utf8Text(iniFile), QSettings::IniFormat)) {
  // QSettings reads the file on first use; a status is only known after that.
  settings_->contains(QStringLiteral("%default"));
  // Only a parse error sets the file aside; a missing or unreadable file keeps this store as it
  // is.
  if (settings_->status() != QSettings::FormatError) return;
  const std::string aside =
      iniFile + ".unreadable-" +
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::error_code error;
  std::filesystem::rename(iniFile, aside, error);
  if (error) return;  // Opened() stays false: the file is neither read nor overwritten
  setAside_ = aside;
  // A new QSettings is made because the old one has already parsed the broken file; the new one
  // finds no file and starts empty.
  settings_ = std::make_shared<QSettings>(Utf8Text(iniFile), QSettings::IniFormat);
}

TQtRegistry::TQtRegistry(std::shared_ptr<QSettings> settings, std::string group)
    : settings_(std::move(settings)), group_(std::move(group)) {}

TQtRegistry::~TQtRegistry() = default;

std::string TQtRegistry::KeyOf(const std::string& name) const {
  // group_ is "" or ends in "/", so group "Print/" and name "a/b" give the key "Print/a%2Fb".
  return group_ + EscapeName(name);
}

std::optional<TRegValue> TQtRegistry::QueryValue(const std::string& name) const {
  const QVariant v = settings_->value(Utf8Text(KeyOf(name)));
  if (!v.isValid()) return std::nullopt;
  const QByteArray bytes = v.toByteArray();
  for (const TTag& tag : kTags) {
    const auto length = static_cast<qsizetype>(std::strlen(tag.Prefix));
    if (!bytes.startsWith(tag.Prefix)) continue;
    TRegValue value{tag.Type, {}};
    value.Data.assign(bytes.begin() + length, bytes.end());
    if (tag.Type == rtDword) {
      // Stored as eight hex digits, handed out as the four little-endian bytes.
      bool ok = false;
      // A stored "dword:0000002a" parses to 42; a body that is not hex makes the value read as
      // absent.
      const std::uint32_t n = bytes.mid(length).toUInt(&ok, 16);
      if (!ok) return std::nullopt;
      value.Data = DwordValue(n).Data;
    }
    return value;
  }
  return std::nullopt;
}

bool TQtRegistry::SetValue(const std::string& name, const TRegValue& value) {
  QByteArray bytes;
  // A type with no tag leaves bytes without a prefix, so QueryValue will not read that value back.
  for (const TTag& tag : kTags)
    if (tag.Type == value.Type) bytes = tag.Prefix;
  if (value.Type == rtDword) {
    const std::optional<std::uint32_t> n = DwordNumber(value.Data);
    if (!n) return false;
    // 42 is written as "0000002a", zero-padded to eight hex digits.
    bytes += QByteArray::number(*n, 16).rightJustified(8, '0');
  } else {
    bytes.append(reinterpret_cast<const char*>(value.Data.data()),
                 static_cast<qsizetype>(value.Data.size()));
  }
  settings_->setValue(Utf8Text(KeyOf(name)), bytes);
  return settings_->status() == QSettings::NoError;
}

bool TQtRegistry::DeleteValue(const std::string& name) {
  const QString key = Utf8Text(KeyOf(name));
  if (!settings_->contains(key)) return false;
  settings_->remove(key);
  return true;
}

std::unique_ptr<TRegistryKey> TQtRegistry::OpenSubKey(const std::string& path, bool create) {
  std::string group = group_;
  // Each part is escaped and then followed by "/", so a part holding a separator stays a single
  // group level.
  for (const std::string& part : SplitKeyPath(path)) group += EscapeName(part) + "/";
  if (!create) {
    // A group exists once something is stored in it.
    settings_->beginGroup(Utf8Text(group));
    const bool exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
    settings_->endGroup();
    if (!exists) return nullptr;
  }
  // With create set, nothing is made now; the group appears in the file once a value is first
  // written into it.
  return std::unique_ptr<TRegistryKey>(new TQtRegistry(settings_, group));
}

bool TQtRegistry::Opened() const {
  // QSettings reads the file on first use; a status is only known after that.
  settings_->contains(QStringLiteral("%default"));
  const QSettings::Status status = settings_->status();
  // A missing file reports AccessError yet still counts as opened, because the store is simply
  // empty; an existing file that cannot be accessed does not count.
  return status != QSettings::FormatError &&
         (status != QSettings::AccessError || !std::filesystem::exists(FileName()));
}

bool TQtRegistry::Writable() const {
  return settings_->isWritable() && settings_->status() != QSettings::AccessError;
}

void TQtRegistry::Sync() {
  settings_->sync();
}

bool TQtRegistry::Flush() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

std::string TQtRegistry::FileName() const {
  return settings_->fileName().toStdString();
}

}  // namespace kessaro
