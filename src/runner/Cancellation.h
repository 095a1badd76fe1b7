#pragma once

#include "runner/Descriptor.h"

#include <atomic>

// Lets one thread end another's wait at once: cancel() makes descriptor()
// readable, so a poll() that watches it beside what it waits for wakes up,
// without a timer polling a flag. Qt's interruption request cannot wake a
// thread blocked in read or poll, hence a pipe. Cancelling is for good, and
// may be done from any thread. Plain POSIX and no Qt, like Descriptor.
class Cancellation
{
public:
    Cancellation();
    Cancellation(const Cancellation &) = delete;
    Cancellation &operator=(const Cancellation &) = delete;

    void cancel();
    bool cancelled() const { return m_cancelled.load(); }
    // Readable once cancelled; -1 when no pipe could be made (no descriptor
    // was left), which poll() passes over: a wait then ends only by itself.
    int descriptor() const { return m_readEnd.get(); }

private:
    std::atomic<bool> m_cancelled{false};
    Descriptor m_readEnd;
    Descriptor m_writeEnd;
};
