# Stand-ins for what Windows 10 and 11 have and Wine has not, for the tests
# under Wine: a dwmapi.dll that answers DWMWA_CLOAKED and
# DWMWA_EXTENDED_FRAME_BOUNDS as Windows 11 does for the windows the test
# window owner marks, and an in-process virtual desktop manager. Built by both
# Windows presets (each width is put in its own system folder of the test
# prefix by scripts/with-display.sh), into build/<preset>/standins.

foreach(standin dwmapi virtual_desktops)
  add_library(standin_${standin} SHARED tests/standins/${standin}.cpp)
  set_target_properties(standin_${standin} PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/standins)
  # Undecorated export names on 32-bit too, and no toolchain DLLs beside them.
  target_link_options(standin_${standin} PRIVATE -Wl,--kill-at -static -static-libgcc -static-libstdc++)
endforeach()
set_target_properties(standin_dwmapi PROPERTIES OUTPUT_NAME dwmapi)
set_target_properties(standin_virtual_desktops PROPERTIES OUTPUT_NAME quorvel-test-vdm)
target_link_libraries(standin_dwmapi PRIVATE user32)
target_link_libraries(standin_virtual_desktops PRIVATE user32 ole32 uuid)
