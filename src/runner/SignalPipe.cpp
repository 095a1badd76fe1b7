#include "runner/SignalPipe.h"

#include <cerrno>
#include <unistd.h>

namespace {

// A signal handler can reach nothing but globals, and may only call
// async-signal-safe functions such as write.
int signalWriteEnd = -1;

extern "C" void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signals)
{
    if (signalWriteEnd >= 0) {
        errno = EBUSY;
        return;
    }
    // Neither end may block: the handler must never wait on a full pipe,
    // and clear() reads until it is empty.
    if (!Descriptor::makePipe(m_readEnd, m_writeEnd) ||
        !Descriptor::setWaiting(m_readEnd.get(), false) ||
        !Descriptor::setWaiting(m_writeEnd.get(), false)) {
        m_readEnd.reset();
        return;
    }
    signalWriteEnd = m_writeEnd.get();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : signals) {
        // Blocking calls on other threads go on after the handler; a child
        // that stops is no child that ended.
        action.sa_flags = SA_RESTART | (signal == SIGCHLD ? SA_NOCLDSTOP : 0);
        struct sigaction previous = {};
        ::sigaction(signal, &action, &previous);
        m_signals.push_back(signal);
        m_previous.push_back(previous);
    }
}

SignalPipe::~SignalPipe()
{
    if (!m_readEnd.isOpen())
        return;
    for (std::size_t index = 0; index < m_signals.size(); ++index)
        ::sigaction(m_signals[index], &m_previous[index], nullptr);
    signalWriteEnd = -1;
}

void SignalPipe::clear()
{
    char bytes[64];
    while (::read(m_readEnd.get(), bytes, sizeof bytes) > 0) {
    }
}
