#pragma once
// Answers the next modal window of a type (a message box, a dialog) from within the event loop
// that its exec() runs, so that a test drives the real dialogs of a view.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace kessaro::test {

// The timer polls once per pass of the event loop; it only runs inside exec().
template <class T>
void OnNextModal(std::function<void(T*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (modal == nullptr) return;
    timer->stop();
    timer->deleteLater();
    answer(modal);
  });
  timer->start();
}

}  // namespace kessaro::test
