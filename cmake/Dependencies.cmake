# Every library the core links against, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)
# SHA-256 with the CPU's hash instructions for large files (data sheets).
find_package(OpenSSL REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo pangoft2 cairo-pdf fontconfig)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 gdk-pixbuf-2.0)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)
# Data sheet patterns: UTF-8 aware, caseless, with a match limit.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

add_library(vantero_deps_core INTERFACE)
target_link_libraries(vantero_deps_core INTERFACE
  nlohmann_json::nlohmann_json SQLite::SQLite3 ZLIB::ZLIB CURL::libcurl PNG::PNG JPEG::JPEG
  Threads::Threads PkgConfig::SODIUM PkgConfig::LIBZIP PkgConfig::PUGIXML PkgConfig::PANGOCAIRO
  PkgConfig::RSVG PkgConfig::QRENCODE PkgConfig::HEIF PkgConfig::WEBP PkgConfig::EXIF
  PkgConfig::PCRE2 OpenSSL::Crypto)

if(VANTERO_BUILD_UI)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Svg Multimedia)
endif()
if(VANTERO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  if(VANTERO_BUILD_UI)
    # Screen tests press keys one at a time as a user does.
    find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
    # Qt6::Test defines the absolute source and build folders for
    # QFINDTESTDATA, which no test uses; they would put the folder into the
    # cache key of every screen test file.
    get_target_property(qt_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER qt_test_defs EXCLUDE REGEX "^QT_TESTCASE_(SOURCE|BUILD)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_defs}")
  endif()
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(VANTERO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
