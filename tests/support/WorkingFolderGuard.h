// Watches the working folder of a test program: a test that leaves a file
// there (or removes one) is named on stderr, and the run fails. Tests write
// only inside their own temporary folders. A working folder every user
// makes and removes entries in (world-writable with the sticky bit, as /tmp)
// is not watched: what changes there during a test may be any program's
// doing, and is never blamed on the test.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>

namespace testsupport {

class WorkingFolderGuard : public ::testing::EmptyTestEventListener {
public:
    // Installs the guard in the running GoogleTest instance; call after
    // InitGoogleTest. The returned guard is owned by GoogleTest.
    static WorkingFolderGuard* Install()
    {
        auto* guard = new WorkingFolderGuard;
        ::testing::UnitTest::GetInstance()->listeners().Append(guard);
        return guard;
    }

    // RUN_ALL_TESTS()'s result, failed as well when a test changed the folder.
    int Result(int runResult) const { return changed_ ? 1 : runResult; }

    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        if (Shared())
            std::fprintf(stderr, "The working folder is shared with other programs: it is not watched\n");
    }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        watched_ = !Shared();
        if (watched_)
            before_ = List();
    }

    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (!watched_)
            return;
        const std::set<std::string> after = List();
        if (after == before_)
            return;
        changed_ = true;
        for (const std::string& name : after)
            if (!before_.count(name))
                std::fprintf(stderr, "%s.%s left \"%s\" in the working folder\n",
                    info.test_suite_name(), info.name(), name.c_str());
        for (const std::string& name : before_)
            if (!after.count(name))
                std::fprintf(stderr, "%s.%s removed \"%s\" from the working folder\n",
                    info.test_suite_name(), info.name(), name.c_str());
    }

private:
    // Whether the working folder is one where other users' programs make
    // and remove entries (world-writable, with the sticky bit).
    static bool Shared()
    {
        struct stat st {};
        return ::stat(".", &st) == 0 && (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
    }

    static std::set<std::string> List()
    {
        std::set<std::string> names;
        if (DIR* dir = ::opendir(".")) {
            while (dirent* entry = ::readdir(dir))
                names.insert(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }

    std::set<std::string> before_;
    bool watched_ = false;
    bool changed_ = false;
};

} // namespace testsupport
