#include "runner/Cancellation.h"

#include <cerrno>
#include <unistd.h>

Cancellation::Cancellation()
{
    if (!Descriptor::makePipe(m_readEnd, m_writeEnd)) {
        m_readEnd.reset();
        m_writeEnd.reset();
    }
}

void Cancellation::cancel()
{
    if (m_cancelled.exchange(true) || !m_writeEnd.isOpen())
        return;
    // One byte, never read: the read end stays readable for every wait, the
    // ones under way and any that starts later.
    const char byte = 0;
    while (::write(m_writeEnd.get(), &byte, 1) < 0 && errno == EINTR) {
    }
}
