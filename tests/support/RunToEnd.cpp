/*
 * Runs a child to its end and keeps all its output; when the start fails, only error is set and
 * started stays false.
 */
#include "RunToEnd.h"

RunToEnd::Result RunToEnd::run(const QStringList &argv, ChildProcess::ErrorStream errors,
                               const std::optional<QStringList> &environment)
{
    Result result;
    ChildProcess child = ChildProcess::start(argv, {errors, environment, {}});
    if (!child.started()) {
        result.error = child.error();
        return result;
    }
    result.started = true;
    child.read([&result](QByteArrayView piece) { result.output.append(piece); });
    child.wait();
    return result;
}
