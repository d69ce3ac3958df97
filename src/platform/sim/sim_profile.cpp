// The profile services of the simulated platform: the plain INI store, which
// writes exactly the file it is given, as the Windows functions do.
#include "platform/inistore/ini_profile.h"

namespace qv {

ProfileServices& DefaultProfile() {
    static IniFileProfile profile;
    return profile;
}

}  // namespace qv
