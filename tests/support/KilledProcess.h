#pragma once

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `make` in a process of its own whose system temporary folder is `temporary`, and kills that process
// (kill -9: no destructor runs) while it holds what `make` returned. The process id, of a process that runs no
// more.
template <class Make>
pid_t killedHolding(const QString& temporary, Make make)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TMPDIR", QFile::encodeName(temporary).constData(), 1);
        const auto held = make();
        ::raise(SIGKILL);
        std::_Exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    return pid;
}
