#pragma once
// One running program per user. The first instance holds a lock file and listens on a local
// socket; a second one finds the lock taken, sends "raise" to the first through the socket and
// ends without reading settings or loading bases.
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace kessaro {

class TSingleInstance : public QObject {
 public:
  // `name` identifies the program (one lock file and one socket per user and name); `folder`
  // holds the lock file (the per-user runtime folder when empty).
  explicit TSingleInstance(const std::string& name, const std::string& folder = {});
  ~TSingleInstance() override;

  // True when this process is the first: it then listens for later starts. False when
  // another instance runs; that one has been asked to come to the front.
  bool Claim();
  // Called in the first instance each time a later start asks it to come to the front.
  std::function<void()> OnRaise;

  std::string LockPath() const;
  std::string ServerName() const;

 private:
  bool AskFirstToRaise() const;

  std::string name_;
  std::string folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

// The message a later start sends.
constexpr const char* kRaiseMessage = "raise";

}  // namespace kessaro
