// The profile services of the X11 build: our INI store, with the settings
// kept in the user's configuration folder when the program's own folder
// cannot be written.
#include "platform/inistore/ini_profile.h"

namespace qv {

ProfileServices& DefaultProfile() {
    static SettingsHomeProfile profile;
    return profile;
}

}  // namespace qv
