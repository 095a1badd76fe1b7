#pragma once

#include "runner/Descriptor.h"

#include <string>
#include <sys/types.h>

// What the launcher checks before it runs anything as root: that the request
// file is one the user who authenticated wrote for this run and that nobody
// else could have swapped. pkexec hands the launcher a path that the caller
// chose, so without these checks any file could be passed to the management
// script as a request: /etc/shadow, a file another user planted, or one in a
// folder where others can rename entries.
//
// What passes is handed back open: the caller reads the very file that was
// checked, never the path again, which the user could by then have pointed
// at another file.
namespace RequestFileCheck {

struct Checked
{
    // The folder the request folder lies in, the request folder (named
    // folderName in it) and the request file.
    Descriptor parent;
    Descriptor folder;
    Descriptor file;
    std::string folderName;
};

// Empty when path may be run, with checked filled in; else why not, in a
// plain sentence. path is absolute. user is the uid of whoever asked pkexec
// to run the launcher.
std::string check(const std::string &path, uid_t user, Checked &checked);

} // namespace RequestFileCheck
