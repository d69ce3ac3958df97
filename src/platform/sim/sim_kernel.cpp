// The simulated kernel: named mutexes in a per-kernel registry, the last
// error, and an executable path in a temporary folder of its own.
#include "platform/sim/sim_kernel.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

SimKernel::SimKernel() = default;

SimKernel::~SimKernel() {
    // Only a folder made by ModuleFileName is removed, never one set by a test. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    if (!tempFolder_.empty()) {
        std::error_code ignored;
        fs::remove_all(tempFolder_, ignored);
    }
}

// Strips one leading prefix, case-sensitively: "Local\Quorvel" and "Quorvel" share a registry
// entry.
std::string SimKernel::Normalized(const std::string& name) {
    const std::string local = "Local\\";
    return name.compare(0, local.size(), local) == 0 ? name.substr(local.size()) : name;
}

HANDLE SimKernel::CreateMutexA(void* /*lpMutexAttributes*/, BOOL /*bInitialOwner*/, const char* lpName) {
    const std::string name = lpName ? lpName : "";
    log_.push_back("CreateMutexA(" + name + ")");
    // Checked before the registry, so a failing call adds no handle. The error stays in force
    // until FailCreateMutex(0).
    if (createError_ != ERROR_SUCCESS) {
        lastError_ = createError_;
        return nullptr;
    }
    // An unnamed mutex is always a new one.
    if (!name.empty()) {
        int& handles = mutexes_[Normalized(name)];
        // An existing name still yields a valid handle, as on Windows; only the last error tells
        // the caller that another holder came first.
        lastError_ = handles > 0 ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
        handles++;
    } else {
        lastError_ = ERROR_SUCCESS;
    }
    nextHandle_ += 4;
    return reinterpret_cast<HANDLE>(nextHandle_);
}

DWORD SimKernel::GetLastError() {
    log_.push_back("GetLastError()=" + std::to_string(lastError_));
    return lastError_;
}

std::string SimKernel::ModuleFileName() {
    if (modulePath_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "quorvel-XXXXXX").string();
        // mkdtemp rewrites the X's in place, so `pattern` then holds the real folder. If it fails
        // the path stays empty and the next call tries again.
        if (::mkdtemp(pattern.data())) {
            tempFolder_ = pattern;
            modulePath_ = (fs::path(tempFolder_) / "Quorvel.exe").string();
        }
    }
    return modulePath_;
}

void SimKernel::ListenForLaterCopies(const char* name, std::function<void()> onCall) {
    log_.push_back(std::string("ListenForLaterCopies(") + (name ? name : "") + ")");
    listeners_[name ? name : ""] = std::move(onCall);
}

BOOL SimKernel::CallRunningCopy(const char* name) {
    const std::string key = name ? name : "";
    log_.push_back("CallRunningCopy(" + key + ")");
    // Tested with count, because operator[] would insert the name and make the next call succeed.
    // The listener itself is not run here; DeliverCall does that.
    if (!listeners_.count(key) && !foreignCalls_.count(key)) return FALSE;
    foreignCalls_[key]++;
    return TRUE;
}

int SimKernel::CallsTo(const std::string& name) const {
    auto it = foreignCalls_.find(name);
    return it == foreignCalls_.end() ? 0 : it->second;
}

bool SimKernel::DeliverCall(const std::string& name) {
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return false;
    // The copy keeps the callable alive if it replaces its own entry while running.
    auto onCall = it->second;  // the listener may listen anew
    onCall();
    return true;
}

KernelServices& DefaultKernel() {
    static SimKernel kernel;
    return kernel;
}

}  // namespace qv
