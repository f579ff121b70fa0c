# Sources of the OS-free core (no windows.h): each subsystem adds its pure parts here.
set(LUMO_CORE_SOURCES
  ${CMAKE_SOURCE_DIR}/camlink/camera_record.cpp
  ${CMAKE_SOURCE_DIR}/camlink/image_protocol.cpp
  ${CMAKE_SOURCE_DIR}/camlink/socket_error_text.cpp
  ${CMAKE_SOURCE_DIR}/camlink/status_text.cpp
  ${CMAKE_SOURCE_DIR}/display/jpeg_decoder.cpp
  ${CMAKE_SOURCE_DIR}/display/statistics.cpp
  ${CMAKE_SOURCE_DIR}/app/camera_index.cpp
  ${CMAKE_SOURCE_DIR}/app/camera_menu_state.cpp
  ${CMAKE_SOURCE_DIR}/mainwnd/placement.cpp
  ${CMAKE_SOURCE_DIR}/display/frame_geometry.cpp
)

# The Win32 shell around the core: every subsystem's Windows sources, in one library that
# lumo.exe and the Windows tests link (the subsystems call each other both ways).
set(LUMO_WIN_SOURCES
  ${CMAKE_SOURCE_DIR}/framework/cmdtarget.cpp
  ${CMAKE_SOURCE_DIR}/framework/wnd.cpp
  ${CMAKE_SOURCE_DIR}/framework/bars.cpp
  ${CMAKE_SOURCE_DIR}/framework/frame.cpp
  ${CMAKE_SOURCE_DIR}/framework/document.cpp
  ${CMAKE_SOURCE_DIR}/framework/winapp.cpp
  ${CMAKE_SOURCE_DIR}/framework/msgbox.cpp
  ${CMAKE_SOURCE_DIR}/framework/gdi.cpp
  ${CMAKE_SOURCE_DIR}/camlink/buffer_pool.cpp
  ${CMAKE_SOURCE_DIR}/camlink/cam_handle.cpp
  ${CMAKE_SOURCE_DIR}/display/display_host.cpp
  ${CMAKE_SOURCE_DIR}/display/frame_counters.cpp
  ${CMAKE_SOURCE_DIR}/display/lumo_view.cpp
  ${CMAKE_SOURCE_DIR}/display/child_frame.cpp
  ${CMAKE_SOURCE_DIR}/app/lumo_app.cpp
  ${CMAKE_SOURCE_DIR}/app/fatal_error.cpp
  ${CMAKE_SOURCE_DIR}/app/instance_mutex_name.cpp
  ${CMAKE_SOURCE_DIR}/app/settings_store.cpp
  ${CMAKE_SOURCE_DIR}/app/lumo_doc.cpp
  ${CMAKE_SOURCE_DIR}/app/camera_control.cpp
  ${CMAKE_SOURCE_DIR}/mainwnd/main_frame.cpp
  ${CMAKE_SOURCE_DIR}/mainwnd/mdi_client.cpp
)
