// A simulated kernel for the tests: a registry of named mutexes standing for
// the session's namespace, the last error as the calls leave it, and the
// executable's path, which a test can point anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel.h"

namespace qv {

class SimKernel : public KernelServices {
public:
    // The executable's path starts as "Quorvel.exe" in a fresh temporary
    // folder of this kernel's own (made when first asked for, removed with
    // the kernel), so settings files of different tests never meet.
    SimKernel();
    ~SimKernel() override;
    SimKernel(const SimKernel&) = delete;
    SimKernel& operator=(const SimKernel&) = delete;

    // --- setting up ------------------------------------------------------------
    void SetModuleFileName(std::string path) { modulePath_ = std::move(path); }
    // Another copy of the program holds a mutex of this name.
    void AddForeignMutex(const std::string& name) { mutexes_[Normalized(name)]++; }
    // The next CreateMutexA calls fail with this error (0: they work again).
    void FailCreateMutex(DWORD error) { createError_ = error; }
    // Sets the last error, as any other call on the thread might.
    void SetLastError(DWORD error) { lastError_ = error; }

    // --- inspecting ------------------------------------------------------------
    bool MutexExists(const std::string& name) const { return mutexes_.count(Normalized(name)) != 0; }
    // Every call, in order, e.g. "CreateMutexA(Quorvel)" or "GetLastError()=183".
    const std::vector<std::string>& Log() const { return log_; }
    // Whether a copy listens under `name` (ListenForLaterCopies).
    bool Listening(const std::string& name) const { return listeners_.count(name) != 0; }
    // Another copy of the program listens under this name, so CallRunningCopy
    // reaches it.
    void AddForeignListener(const std::string& name) { foreignCalls_[name] += 0; }
    // CallRunningCopy calls that reached a listener under `name`.
    int CallsTo(const std::string& name) const;
    // Delivers a later copy's call to the listener under `name`, as the
    // message loop would; false when nothing listens.
    bool DeliverCall(const std::string& name);
    // The folder this kernel made for the executable ("" before first use).
    const std::string& TempFolder() const { return tempFolder_; }

    // --- the services ----------------------------------------------------------
    HANDLE CreateMutexA(void* lpMutexAttributes, BOOL bInitialOwner, const char* lpName) override;
    DWORD GetLastError() override;
    std::string ModuleFileName() override;
    void ListenForLaterCopies(const char* name, std::function<void()> onCall) override;
    BOOL CallRunningCopy(const char* name) override;

private:
    // "Local\" names the session's namespace explicitly, so it is the same name.
    static std::string Normalized(const std::string& name);

    std::map<std::string, int> mutexes_;  // name -> open handles
    DWORD lastError_ = ERROR_SUCCESS;
    DWORD createError_ = ERROR_SUCCESS;
    std::uintptr_t nextHandle_ = 0x1000;
    std::string modulePath_;
    std::string tempFolder_;
    std::vector<std::string> log_;
    std::map<std::string, std::function<void()>> listeners_;
    std::map<std::string, int> foreignCalls_;
};

}  // namespace qv
