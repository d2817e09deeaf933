/*
 * Keeps one program instance per user and name by combining a lock file with a local socket
 * server. Claim tries the lock; the winner listens and calls OnRaise whenever a "raise" message
 * arrives. A loser connects as a client to ask the winner to come forward. OnRaise must be set
 * before a message arrives for that message to have any effect.
 */
#include "platform/qt/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "platform/qt/QtText.h"

namespace kessaro {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kAttempts = 10;

}  // namespace

TSingleInstance::TSingleInstance(const std::string& name, const std::string& folder)
    : name_(name), folder_(folder) {
  if (folder_.empty()) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    folder_ = runtime.toStdString();
  }
}

TSingleInstance::~TSingleInstance() {
  if (server_ != nullptr) server_->close();
}

std::string TSingleInstance::LockPath() const {
  return folder_ + "/" + name_ + ".lock";
}

std::string TSingleInstance::ServerName() const {
  // Per user, so that two users of one machine each run their own program.
  return name_ + "-" + std::to_string(getuid());
}

bool TSingleInstance::Claim() {
  QDir().mkpath(Utf8Text(folder_));
  lock_ = std::make_unique<QLockFile>(Utf8Text(LockPath()));
  // A lock left by a killed instance is stale once its process is gone.
  lock_->setStaleLockTime(0);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (lock_->tryLock(0)) {
      server_ = new QLocalServer(this);
      // Once the lock is held, a socket name left behind by an ended instance is removed so that
      // listen can succeed.
      QLocalServer::removeServer(Utf8Text(ServerName()));
      server_->listen(Utf8Text(ServerName()));
      connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
          // Each socket is closed after its first read and deletes itself on disconnect.
          connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->readAll().startsWith(kRaiseMessage) && OnRaise) OnRaise();
            socket->disconnectFromServer();
          });
          connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
      });
      return true;
    }
    if (lock_->error() != QLockFile::LockFailedError) break;  // no folder: run unguarded
    // The first instance may still be starting its server.
    if (AskFirstToRaise()) return false;
    // Ten tries 100 ms apart, each also waiting up to a second to connect, give a starting first
    // instance time to begin listening.
    QThread::msleep(100);
  }
  // Reached only when the loop ends. The result is false when every attempt found the lock held
  // and got no answer; any other lock error broke out early and yields true, so the program runs
  // without a lock.
  return lock_->error() != QLockFile::LockFailedError;
}

bool TSingleInstance::AskFirstToRaise() const {
  QLocalSocket socket;
  socket.connectToServer(Utf8Text(ServerName()));
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kRaiseMessage);
  socket.flush();
  socket.waitForBytesWritten(kConnectTimeoutMs);
  // Waits for the first instance to close the socket, which it does after reading the message.
  socket.waitForDisconnected(kConnectTimeoutMs);
  return true;
}

}  // namespace kessaro
