// The signal thread, in child processes of its own (it changes the whole process's signal mask).
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/CancelToken.h"
#include "cli/CliSignals.h"

namespace {

// Runs body in a child and returns its wait status.
template <typename Body> int InChild(Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool WaitForCancel() {
    for (int i = 0; i < 400 && !CliCancelToken().IsCancelled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return CliCancelToken().IsCancelled();
}

TEST(CliSignalsTest, UnarmedTheFirstSignalEndsTheProgram) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        int status = InChild([signal] {
            StartCliSignalThread();
            kill(getpid(), signal);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            _exit(3); // the signal did not end it
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << signal << " " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

TEST(CliSignalsTest, ArmedTheFirstCancelsAndTheSecondEnds) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        int status = InChild([signal] {
            StartCliSignalThread();
            ArmCliCancel();
            // A thread started later, as the one that issues the commands, inherits the blocked mask.
            bool blocked = false;
            std::thread worker([&blocked] {
                sigset_t mask;
                pthread_sigmask(SIG_BLOCK, nullptr, &mask);
                blocked =
                    sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM) && sigismember(&mask, SIGHUP);
            });
            worker.join();
            if (!blocked) _exit(4);
            kill(getpid(), signal);
            if (!WaitForCancel()) _exit(5);
            kill(getpid(), signal);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            _exit(3);
        });
        ASSERT_TRUE(WIFSIGNALED(status))
            << signal << " exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

} // namespace
