# What the updater trusts, fixed at build time.
#
# QV_UPDATE_PUBKEY is the Base64 text of the minisign public key file that signs releases; it
# is never committed. Left empty in a build with QV_UPDATE_LOCAL_RELEASES (demo and test
# builds), a key pair without password is made in the build folder and its public key is
# built in; the tests sign their releases with its secret key. A release build keeps the
# value empty until the release key is set, and then installs nothing.
#
# The tests serve releases over https on loopback with a self-signed certificate made in the
# build folder. Only builds with QV_UPDATE_LOCAL_RELEASES trust it (QV_UPDATE_CA_FILE empty);
# otherwise QV_UPDATE_CA_FILE names an extra CA file, and empty means the system's store only.

option(QV_UPDATE_LOCAL_RELEASES "Sign and serve test releases with a key pair and certificate made in the build folder" ON)
set(QV_UPDATE_CA_FILE "" CACHE FILEPATH "Extra CA file trusted by the update check (empty: system trust store only)")
string(TOLOWER "${CMAKE_SYSTEM_NAME}" QV_UPDATE_TARGET)
set(QV_UPDATE_ARCH "${CMAKE_SYSTEM_PROCESSOR}")
set(QV_INSTALLER_KIND "elf" CACHE STRING "Installer kind that delivers this build (names the platform key target-arch-kind)")

set(QV_UPDATE_TRUST_DIR ${CMAKE_BINARY_DIR}/update-trust)
file(MAKE_DIRECTORY ${QV_UPDATE_TRUST_DIR})

# Loopback certificate of the test servers: made for builds with tests or local releases.
set(QV_TEST_TLS_CERT ${QV_UPDATE_TRUST_DIR}/loopback-cert.pem)
set(QV_TEST_TLS_KEY ${QV_UPDATE_TRUST_DIR}/loopback-key.pem)
if((QV_BUILD_TESTS OR QV_UPDATE_LOCAL_RELEASES) AND (NOT EXISTS ${QV_TEST_TLS_CERT} OR NOT EXISTS ${QV_TEST_TLS_KEY}))
  find_program(OPENSSL_PROGRAM openssl REQUIRED)
  execute_process(
    COMMAND ${OPENSSL_PROGRAM} req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650
            -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1
            -keyout ${QV_TEST_TLS_KEY} -out ${QV_TEST_TLS_CERT}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not make the loopback test certificate")
  endif()
endif()

set(QV_UPDATE_TRUSTED_KEY "${QV_UPDATE_PUBKEY}")
set(QV_UPDATE_TRUSTED_CA "${QV_UPDATE_CA_FILE}")
if(QV_UPDATE_LOCAL_RELEASES)
  find_program(MINISIGN_PROGRAM minisign REQUIRED)
  set(QV_TEST_RELEASE_PUBKEY ${QV_UPDATE_TRUST_DIR}/release.pub)
  set(QV_TEST_RELEASE_SECKEY ${QV_UPDATE_TRUST_DIR}/release.key)
  if(NOT EXISTS ${QV_TEST_RELEASE_PUBKEY} OR NOT EXISTS ${QV_TEST_RELEASE_SECKEY})
    execute_process(
      COMMAND ${MINISIGN_PROGRAM} -G -f -W -p ${QV_TEST_RELEASE_PUBKEY} -s ${QV_TEST_RELEASE_SECKEY}
      RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "could not make the test release key pair")
    endif()
  endif()
  if(QV_UPDATE_TRUSTED_KEY STREQUAL "")
    execute_process(COMMAND base64 -w0 ${QV_TEST_RELEASE_PUBKEY}
                    OUTPUT_VARIABLE QV_UPDATE_TRUSTED_KEY RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "could not read the test release key")
    endif()
  endif()
  if(QV_UPDATE_TRUSTED_CA STREQUAL "")
    set(QV_UPDATE_TRUSTED_CA ${QV_TEST_TLS_CERT})
  endif()
endif()
