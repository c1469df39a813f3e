# Where SANE's backends live: the scanning tests keep the test backend loaded (SaneTestBackend.h).
if(TARGET test_pixwell)
  pkg_get_variable(VORN_SANE_LIBDIR sane-backends libdir)
  target_compile_definitions(test_pixwell PRIVATE VORN_SANE_TEST_BACKEND="${VORN_SANE_LIBDIR}/sane/libsane-test.so.1")
endif()
