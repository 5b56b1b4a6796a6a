# The tables that use the Windows API alone, relative to tests/: the Linux
# build runs them on our layer, the Windows build under Wine. A new one is
# listed here, and both builds take it.
set(CORVANEL_WINAPI_TEST_SOURCES
  winapi/api_constants_test.cpp winapi/bmp_variants_test.cpp winapi/ddraw_blt_test.cpp
  winapi/ddraw_device_test.cpp winapi/ddraw_surface_test.cpp winapi/focus_keys_test.cpp
  winapi/gdi_drawing_test.cpp winapi/gdi_objects_test.cpp winapi/gdi_text_test.cpp
  winapi/message_log_test.cpp winapi/paint_test.cpp winapi/queue_order_test.cpp winapi/queue_timer_test.cpp
  winapi/window_creation_test.cpp winapi/window_destroy_test.cpp winapi/window_layer_test.cpp
  winapi/window_services_test.cpp)
