#pragma once

#include "runner/Descriptor.h"

// Turns SIGCHLD into a descriptor that poll() can watch beside a child's
// output, so a loop that passes output on learns at once that the child
// ended, even while someone it started still holds the output open. One per
// process: a signal handler reaches only globals.
class ChildEndedSignal
{
public:
    ChildEndedSignal();
    ~ChildEndedSignal();
    ChildEndedSignal(const ChildEndedSignal &) = delete;
    ChildEndedSignal &operator=(const ChildEndedSignal &) = delete;

    // False, with errno, when the pipe could not be made.
    bool isValid() const { return m_readEnd.isOpen(); }
    // Readable after a child ended.
    int descriptor() const { return m_readEnd.get(); }
    // Empties the pipe, so the next poll waits for the next child.
    void clear();

private:
    Descriptor m_readEnd;
    Descriptor m_writeEnd;
};
