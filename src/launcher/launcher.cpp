// Runs the management script of the installed server program on one request
// file. pkexec starts it as root; polkit knows it by its installed path and so
// describes the run in plain words instead of showing a command line.
//
// It checks the request file, copies what it checked to a folder only root can
// reach, and runs the script on the copy. Then it stays beside the script: it
// passes the script's output on, and once the script has ended it removes the
// copy and the user's request folder and exits with the script's status. So
// the command runs to its end whatever becomes of the run keeper that started
// it, even when the keeper is killed outright.

#include "LaunchCommand.h"
#include "LauncherProgram.h"
#include "RequestCopy.h"
#include "RequestFileCheck.h"
#include "runner/Descriptor.h"
#include "runner/LauncherContract.h"
#include "runner/PrivateFolder.h"
#include "runner/SignalPipe.h"
#include "runner/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

extern char **environ;

namespace {

constexpr const char *name = LauncherContract::name;
// A refusal: nothing ran, and the app tells the administrator so.
constexpr int usageExit = LauncherContract::refusedExit;
constexpr int failureExit = 1;
// What a shell reports for a command it could not run.
constexpr int cannotRunExit = 127;

// Says why request is not run, in the words the app looks for.
int refuse(const std::string &request, const std::string &why)
{
    std::fprintf(stderr, "%s%s\"%s\": %s\n", name, LauncherContract::refused, request.c_str(),
                 why.c_str());
    return usageExit;
}

// Whom the request must belong to: the user pkexec authenticated for, named
// in PKEXEC_UID; run without pkexec, whoever runs it.
std::optional<uid_t> askingUser()
{
    const char *text = std::getenv("PKEXEC_UID");
    if (!text)
        return ::getuid();
    char *end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *text == '\0' || *end != '\0' || value > (unsigned long long)(uid_t(-1)))
        return std::nullopt;
    return uid_t(value);
}

// Nothing but the kernel and root can signal a process of root's; what is
// left is the keeper going away. pkexec asks for SIGTERM when its parent
// dies, and a terminal's signals may still reach this process group.
void outliveTheKeeper()
{
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, 0);
#else
    // No parent-death signal exists here; the keeper's going costs nothing.
#endif
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGTERM})
        ::sigaction(signal, &ignore, nullptr);
}

// Passes output on to the keeper while it takes it; once it has gone (a
// broken pipe), reads on and drops, so the script never blocks on it.
class Relay
{
public:
    explicit Relay(int output) : m_output(output) {}

    // Passes on what is there now; false at the end of the output.
    bool passAvailable()
    {
        char buffer[65536];
        const ssize_t count = Descriptor::readSome(m_output, buffer, sizeof buffer);
        if (count < 0)
            return errno == EAGAIN;
        if (count == 0)
            return false;
        pass(buffer, std::size_t(count));
        return true;
    }

    void passToEnd()
    {
        Descriptor::setWaiting(m_output, true);
        while (passAvailable()) {
        }
    }

private:
    void pass(const char *bytes, std::size_t size)
    {
        while (m_passing && size > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
            if (written < 0) {
                if (errno != EINTR)
                    m_passing = false;
                continue;
            }
            bytes += written;
            size -= std::size_t(written);
        }
    }

    int m_output;
    bool m_passing = true;
};

// Removes the user's request folder with the user's rights, not root's: it
// is theirs, and whatever they put in it is removed, never followed.
void removeAsUser(RequestFileCheck::Checked &checked, uid_t user)
{
    const pid_t remover = ::fork();
    if (remover == 0) {
        struct stat status;
        if (::getuid() == 0 && user != 0 &&
            (::fstat(checked.folder.get(), &status) != 0 || ::setgroups(0, nullptr) != 0 ||
             ::setgid(status.st_gid) != 0 || ::setuid(user) != 0)) {
            ::_exit(failureExit);
        }
        PrivateFolder::remove(checked.parent.get(), checked.folderName.c_str(),
                              checked.folder.get());
        ::_exit(0);
    }
    if (remover > 0) {
        Spawn::reap(remover);
    }
}

// The script's wait status as an exit status, the way a shell gives it.
int exitStatus(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return failureExit;
}

} // namespace

int main(int argc, char *argv[])
{
    // argc is 0 when a caller passes no name at all.
    const std::vector<std::string> arguments =
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
    const LaunchCommand validated(TARNWICK_LAUNCHER_PROGRAM_DIR_UTF8, arguments);
    if (!validated.isValid()) {
        std::fprintf(stderr, "%s: %s\n", name, validated.error().c_str());
        return usageExit;
    }
    const std::optional<uid_t> user = askingUser();
    if (!user) {
        std::fprintf(stderr, "%s: PKEXEC_UID is not a user id\n", name);
        return usageExit;
    }
    const std::string &request = arguments.front();
    RequestFileCheck::Checked checked;
    if (const std::string refusal = RequestFileCheck::check(request, *user, checked);
        !refusal.empty()) {
        return refuse(request, refusal);
    }
    outliveTheKeeper();

    std::optional<int> status;
    {
        const RequestCopy copy(checked.file.get());
        if (!copy.isValid()) {
            return refuse(request, copy.error());
        }
        const LaunchCommand command(TARNWICK_LAUNCHER_PROGRAM_DIR_UTF8, {copy.path()});
        const std::vector<char *> pointers = Spawn::pointers(command.words());

        SignalPipe ended({SIGCHLD});
        Descriptor output;
        Descriptor outputWriteEnd;
        if (!ended.isValid() || !Descriptor::makePipe(output, outputWriteEnd)) {
            std::fprintf(stderr, "%s: could not run %s: %s\n", name, pointers.front(),
                         std::strerror(errno));
            return cannotRunExit;
        }
        Spawn spawn(STDERR_FILENO);
        spawn.duplicate(outputWriteEnd.get(), STDOUT_FILENO);
        spawn.duplicate(outputWriteEnd.get(), STDERR_FILENO);
        pid_t script = -1;
        if (const int error = spawn.start(&script, pointers.front(), pointers.data(), environ)) {
            std::fprintf(stderr, "%s: could not run %s: %s\n", name, pointers.front(),
                         std::strerror(error));
            return cannotRunExit;
        }
        outputWriteEnd.reset();
        Descriptor::setWaiting(output.get(), false);

        Relay relay(output.get());
        bool outputOpen = true;
        while (!status) {
            pollfd watched[2] = {{ended.descriptor(), POLLIN, 0},
                                 {outputOpen ? output.get() : -1, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0 && errno != EINTR)
                break;
            if (watched[1].revents != 0)
                outputOpen = relay.passAvailable();
            if (watched[0].revents != 0) {
                ended.clear();
                int waitStatus = 0;
                if (::waitpid(script, &waitStatus, WNOHANG) == script)
                    status = waitStatus;
            }
        }
        if (!status)
            status = Spawn::reap(script);
        // The script has ended: the user's request folder goes now, in case
        // the keeper that would remove it is gone, and the copy at the end
        // of this block.
        removeAsUser(checked, *user);

        // What the script started may still print; it is passed on by a child
        // of this process, so the keeper learns now that the command ended.
        if (outputOpen && ::fork() == 0) {
            relay.passToEnd();
            ::_exit(0);
        }
    }
    return exitStatus(*status);
}
