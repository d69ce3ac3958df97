// The simulated kernel: named mutexes as the session's namespace keeps them,
// and an executable path that lies in a folder of the kernel's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kernel.h"
#include "platform/sim/sim_kernel.h"

namespace {

using namespace qv;

// Each test builds its own SimKernel objects, so a name left by one test can't reach the next. The
// mutex tests create a mutex and then read GetLastError, because a handle comes back whether the
// name was new or already there; the error has to be read before another creation replaces it. The
// last test swaps the process-wide kernel through SetKernel and puts it back.
TEST(SimKernel, SecondMutexOfTheSameNameReportsThatItExists) {
    SimKernel kernel;
    HANDLE first = kernel.CreateMutexA(nullptr, FALSE, "Quorvel");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kernel.GetLastError(), ERROR_SUCCESS);

    HANDLE second = kernel.CreateMutexA(nullptr, FALSE, "Quorvel");
    ASSERT_NE(second, nullptr) << "the existing mutex is opened";
    EXPECT_NE(second, first) << "each call gives a handle of its own";
    EXPECT_EQ(kernel.GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(SimKernel, NamesAreCaseSensitiveAndLocalIsTheSessionNamespace) {
    SimKernel kernel;
    kernel.CreateMutexA(nullptr, FALSE, "Quorvel");
    kernel.CreateMutexA(nullptr, FALSE, "quorvel");
    EXPECT_EQ(kernel.GetLastError(), ERROR_SUCCESS);
    // The prefix adds no namespace of its own here: the name meets the plain "Quorvel" made first.
    kernel.CreateMutexA(nullptr, FALSE, "Local\\Quorvel");
    EXPECT_EQ(kernel.GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(SimKernel, UnnamedMutexesNeverMeet) {
    SimKernel kernel;
    kernel.CreateMutexA(nullptr, FALSE, nullptr);
    kernel.CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_EQ(kernel.GetLastError(), ERROR_SUCCESS);
}

TEST(SimKernel, EachKernelIsASessionOfItsOwn) {
    SimKernel a;
    SimKernel b;
    a.CreateMutexA(nullptr, FALSE, "Quorvel");
    b.CreateMutexA(nullptr, FALSE, "Quorvel");
    EXPECT_EQ(b.GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(a.MutexExists("Quorvel"));
    EXPECT_FALSE(SimKernel().MutexExists("Quorvel"));
}

TEST(SimKernel, RunningCopyAndFailures) {
    SimKernel kernel;
    // The name now exists though CreateMutexA was never called for it here, as when another copy
    // got there first.
    kernel.AddForeignMutex("Quorvel");
    kernel.CreateMutexA(nullptr, FALSE, "Quorvel");
    EXPECT_EQ(kernel.GetLastError(), ERROR_ALREADY_EXISTS);

    constexpr DWORD kAccessDenied = 5;
    kernel.FailCreateMutex(kAccessDenied);
    EXPECT_EQ(kernel.CreateMutexA(nullptr, FALSE, "Other"), nullptr);
    EXPECT_EQ(kernel.GetLastError(), kAccessDenied);
    EXPECT_FALSE(kernel.MutexExists("Other"));
    // The log keeps calls in order and GetLastError with its result: 183 is ERROR_ALREADY_EXISTS.
    // Setting up the foreign mutex and the failure, and asking MutexExists, add no lines.
    EXPECT_EQ(kernel.Log(), (std::vector<std::string>{"CreateMutexA(Quorvel)", "GetLastError()=183",
                                                      "CreateMutexA(Other)", "GetLastError()=5"}));
}

TEST(SimKernel, ExecutableLiesInAFolderOfItsOwnUntilSetElsewhere) {
    // Declared outside the block so that the path outlives the kernel and can be looked up after
    // its destructor has run.
    std::string folder;
    {
        SimKernel kernel;
        const std::filesystem::path exe = kernel.ModuleFileName();
        EXPECT_EQ(exe.filename(), "Quorvel.exe");
        folder = exe.parent_path().string();
        EXPECT_EQ(folder, kernel.TempFolder());
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(kernel.ModuleFileName(), exe.string()) << "the path stays put";
        EXPECT_NE(SimKernel().ModuleFileName(), exe.string()) << "another kernel, another folder";

        kernel.SetModuleFileName("C:\\Quorvel\\Quorvel.exe");
        EXPECT_EQ(kernel.ModuleFileName(), "C:\\Quorvel\\Quorvel.exe");
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the kernel's folder goes with it";
}

TEST(KernelSelection, InstalledKernelIsUsedUntilRemoved) {
    SimKernel mine;
    // A null previous kernel also shows that earlier tests left none installed.
    KernelServices* previous = SetKernel(&mine);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(&Kernel(), &mine);
    qv::CreateMutexA(nullptr, FALSE, "Quorvel");
    EXPECT_TRUE(mine.MutexExists("Quorvel"));
    EXPECT_EQ(qv::GetLastError(), ERROR_SUCCESS);
    // Must come before mine goes out of scope, or the installed pointer would dangle. Null brings
    // back the default kernel.
    SetKernel(nullptr);
    EXPECT_EQ(&Kernel(), &DefaultKernel());
}

}  // namespace
