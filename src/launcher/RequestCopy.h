#pragma once

#include "runner/Descriptor.h"

#include <string>

// The request as the management script reads it: a copy, in a folder of its
// own that only root can reach, of the file the launcher checked. The user's
// own file stays theirs to rename or replace while the command runs, so
// handing root their path would let them point it at any file root can
// read; this path names the checked content for as long as the command runs.
// The folder goes when the copy does.
class RequestCopy
{
public:
    // Where the copies' folders are made: root's, and sticky, so nobody
    // else can rename or remove what root makes in it.
    static constexpr char parentFolder[] = "/tmp";
    // Far more than any form's values; a larger file is no request.
    static constexpr long long largest = 64ll << 20;

    // Copies what is read from file. On failure, isValid() is false and
    // error() says why.
    explicit RequestCopy(int file);
    ~RequestCopy();
    RequestCopy(const RequestCopy &) = delete;
    RequestCopy &operator=(const RequestCopy &) = delete;

    bool isValid() const { return m_error.empty(); }
    const std::string &error() const { return m_error; }
    // The copy's absolute path, named request.json like the original.
    const std::string &path() const { return m_path; }

private:
    Descriptor m_parent;
    Descriptor m_folder;
    std::string m_folderName;
    std::string m_path;
    std::string m_error;
};
