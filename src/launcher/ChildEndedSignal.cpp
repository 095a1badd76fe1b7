#include "ChildEndedSignal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler can reach nothing but globals, and may only call
// async-signal-safe functions such as write.
int childEndedWriteEnd = -1;

extern "C" void onChildEnded(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(childEndedWriteEnd, &byte, 1);
    errno = saved;
}

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

ChildEndedSignal::ChildEndedSignal()
{
    // Neither end may block: the handler must never wait on a full pipe,
    // and clear() reads until it is empty.
    if (!Descriptor::makePipe(m_readEnd, m_writeEnd) || !setNonBlocking(m_readEnd.get()) ||
        !setNonBlocking(m_writeEnd.get())) {
        m_readEnd.reset();
        return;
    }
    childEndedWriteEnd = m_writeEnd.get();
    struct sigaction action = {};
    action.sa_handler = onChildEnded;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &action, nullptr);
}

ChildEndedSignal::~ChildEndedSignal()
{
    if (!m_readEnd.isOpen())
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
    childEndedWriteEnd = -1;
}

void ChildEndedSignal::clear()
{
    char bytes[64];
    while (::read(m_readEnd.get(), bytes, sizeof bytes) > 0) {
    }
}
