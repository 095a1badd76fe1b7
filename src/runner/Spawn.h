#pragma once

#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

// One posix_spawn of a child that starts clean: default signal handling,
// nothing blocked, and only the descriptors it is given. A descriptor the
// spawning process inherited without close-on-exec, or another thread's
// pipe, never reaches it. Plain POSIX and no Qt: the app and the run keeper
// both start their children through it.
class Spawn
{
public:
    // The child keeps descriptors 0 up to lastKept; the file actions below
    // put there what it should have.
    explicit Spawn(int lastKept);
    ~Spawn();
    Spawn(const Spawn &) = delete;
    Spawn &operator=(const Spawn &) = delete;

    // Makes from a copy of to in the child.
    void duplicate(int from, int to);
    // Opens /dev/null for writing as fd in the child.
    void discard(int fd);
    // Makes the child the leader of a process group of its own, so that it
    // can be ended together with whatever it starts in turn.
    void leadOwnGroup();

    // Starts path with argv and envp; 0, or the error number.
    int start(pid_t *pid, const char *path, char *const argv[], char *const envp[]);

    // The null-terminated array of C strings over words that posix_spawn
    // takes for arguments and environment; valid while words is.
    static std::vector<char *> pointers(const std::vector<std::string> &words);
    // Waits for the child pid to end, also when a signal interrupts the
    // wait; its wait status.
    static int reap(pid_t pid);

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    int m_lastKept;
};
