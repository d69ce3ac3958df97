// Selection of the kernel services the program talks to.
#include "platform/kernel.h"

namespace qv {

namespace {
KernelServices* installed = nullptr;
}

KernelServices& Kernel() { return installed ? *installed : DefaultKernel(); }

KernelServices* SetKernel(KernelServices* services) {
    KernelServices* previous = installed;
    installed = services;
    return previous;
}

}  // namespace qv
