#pragma once

#include "form/SetupServices.h"

#include <QString>
#include <memory>

// The services a test's form states and windows run things with.
namespace TestServices {

// Runs go through the fake program in directory without asking for rights
// (UnprivilegedElevation), through the run keeper built with the tests;
// a test may change them before handing them on.
std::shared_ptr<SetupServices> forProgram(const QString &directory);

// For form states and windows that never run anything: a program folder
// that does not exist.
std::shared_ptr<SetupServices> unused();

} // namespace TestServices
