#include "app/QuitOnSignals.h"

#include "runner/SignalPipe.h"

#include <QCoreApplication>
#include <QSocketNotifier>

QuitOnSignals::QuitOnSignals(QObject *parent)
    : QObject(parent),
      m_signals(std::make_unique<SignalPipe>(std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP}))
{
    if (!m_signals->isValid()) {
        qWarning("Quitting on SIGTERM, SIGINT and SIGHUP is not available");
        return;
    }
    m_notifier = new QSocketNotifier(m_signals->descriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        m_signals->clear();
        // At once, without asking: a session that is ending cannot answer
        // a question, and the runs under way go on in their keepers.
        // (quit() would first try to close every window, which asks.)
        QCoreApplication::exit(0);
    });
}

// The notifier goes before the pipe it watches.
QuitOnSignals::~QuitOnSignals()
{
    delete m_notifier;
}
