# The configuration of a private D-Bus session bus, for the scripts that give
# a test display a session bus of its own (desktop-session.sh,
# with-display.sh). Sourced, not run.
#   bus_config FOLDER   prints a configuration that listens in FOLDER and can
#                       start only the services linked into FOLDER/services
#                       (none while it is empty): nothing of the machine's
#                       own, a notification daemon say, joins the session
bus_config() {
  cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}
