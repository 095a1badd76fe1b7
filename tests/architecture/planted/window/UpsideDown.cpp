// Not built with the app: the include check must refuse this, a window that
// reaches past the form state into the runner, and the window's library
// must fail to compile it.
#include "runner/ChildProcess.h"
