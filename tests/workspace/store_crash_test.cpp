// A process killed in the middle of a run of saves loses nothing that was
// committed, and leaves a sound file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "workspace/project_store.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

// The child's loop: each pass writes the project and its version in one
// transaction and reports the committed counter through the pipe.
[[noreturn]] void runSaves(const std::string& path, int reportFd) {
    try {
        ProjectStore store = openProjectStore(path);
        const std::string filler(20000, 'x');
        for (std::int64_t i = 1;; ++i) {
            WriteTransaction tx(store.connection());
            const std::string content =
                test::numbered("{\"meta\":{\"customerName\":\"Kunde\"},\"counter\":", i) + ",\"filler\":\"" + filler + "\"}";
            writeProjectWithHistory(store, "p", content, "Kunde");
            writeSetting(store, "currentProject", "p");
            tx.commit();
            if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
        }
    } catch (...) {
        _exit(2);
    }
}

TEST(StoreCrash, KilledSaveLoopLosesNoCommittedVersion) {
    test::TempDir dir;
    const std::string path = dir.file("vantero.sqlite");
    { openProjectStore(path); }

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        runSaves(path, fds[1]);
    }
    close(fds[1]);

    // Let it commit a good number of saves, then kill it mid-loop.
    std::int64_t lastReported = 0;
    std::int64_t value = 0;
    while (lastReported < 120 && read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        lastReported = value;
    }
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) lastReported = value;
    close(fds[0]);
    ASSERT_GE(lastReported, 120);

    ProjectStore store = openProjectStore(path);
    EXPECT_EQ(integrityCheck(store), "ok");
    const auto stored = loadStoredProject(store, "p");
    ASSERT_TRUE(stored.has_value());
    const std::int64_t counter = stored->at("counter").get<std::int64_t>();
    // The commit after the last report may have landed before the kill.
    EXPECT_TRUE(counter == lastReported || counter == lastReported + 1) << counter << " vs " << lastReported;
    const Json versions = queryProjectHistory(store, std::string("p"));
    ASSERT_EQ(versions.size(), 50u);
    EXPECT_EQ(*loadHistoryContent(store, versions[0]["id"].get<std::int64_t>()), *stored);
    EXPECT_EQ(readSetting(store, "currentProject"), "p");
}

}  // namespace
}  // namespace vantero
