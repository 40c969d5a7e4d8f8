#pragma once

#include "platform/dao/Database.h"
#include "platform/forms/LongRun.h"

#include <functional>

namespace nationalrun {

// The failure path the national wizards and the lookup export share. The new file keeps what the run wrote
// (its open transactions are committed) and the run's own connection to the main database goes back to where
// it was (its open transactions are rolled back); `giveUpFile`, when given, then closes the new file and
// gives it up; then the step text, the window's normal pointer, the error's own description, and the progress
// window unloaded.
void fail(platform::LongRun& run, const dao::Error& e, dao::Database& file, dao::Database& main,
          const std::function<void()>& normalPointer, const std::function<void()>& giveUpFile = {});

}  // namespace nationalrun
