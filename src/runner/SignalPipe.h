#pragma once

#include "runner/Descriptor.h"

#include <csignal>
#include <initializer_list>
#include <vector>

// Turns signals into bytes on a pipe, so that a loop can watch them beside
// other descriptors (poll() in the run keeper and the launcher, a
// QSocketNotifier in the app) and act on them outside the handler, which may
// do next to nothing. While it lives, the given signals are handled this way;
// afterwards they are handled as before. One at a time per process: a
// handler reaches only globals. Plain POSIX and no Qt.
class SignalPipe
{
public:
    explicit SignalPipe(std::initializer_list<int> signals);
    ~SignalPipe();
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

    // False, with errno, when the pipe could not be made, or another
    // SignalPipe lives already.
    bool isValid() const { return m_readEnd.isOpen(); }
    // Readable after one of the signals came.
    int descriptor() const { return m_readEnd.get(); }
    // Empties the pipe, so the next poll waits for the next signal.
    void clear();

private:
    Descriptor m_readEnd;
    Descriptor m_writeEnd;
    std::vector<int> m_signals;
    std::vector<struct sigaction> m_previous;
};
