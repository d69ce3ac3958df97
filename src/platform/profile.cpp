// Selection of the profile services the program talks to.
#include "platform/profile.h"

namespace qv {

namespace {
ProfileServices* installed = nullptr;
}

ProfileServices& Profile() { return installed ? *installed : DefaultProfile(); }

ProfileServices* SetProfile(ProfileServices* services) {
    ProfileServices* previous = installed;
    installed = services;
    return previous;
}

}  // namespace qv
