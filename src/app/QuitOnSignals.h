#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;
class SignalPipe;

// Turns SIGTERM, SIGINT and SIGHUP into an orderly exit of the app, without
// any question, as at logout: windows and the form states are torn down the
// ordinary way, and runs under way go on in their keepers. The handler only
// writes a byte to a pipe; the exit itself happens on the GUI thread when
// the event loop reads it. One at a time per process.
class QuitOnSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

private:
    std::unique_ptr<SignalPipe> m_signals;
    QSocketNotifier *m_notifier = nullptr;
};
