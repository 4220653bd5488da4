# The tests of the server mode run on a throw-away PostgreSQL cluster that CTest starts before the
# first of them and stops after the last (scripts/pg-test-cluster.sh).
set(KESTRANO_TEST_CLUSTER_DIR ${CMAKE_BINARY_DIR}/pg-test-cluster)
set(KESTRANO_TEST_CLUSTER_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/pg-test-cluster.sh)

add_test(NAME server_cluster_start
  COMMAND ${KESTRANO_TEST_CLUSTER_SCRIPT} start ${KESTRANO_TEST_CLUSTER_DIR})
set_tests_properties(server_cluster_start PROPERTIES
  FIXTURES_SETUP server_cluster LABELS server TIMEOUT 120)
add_test(NAME server_cluster_stop
  COMMAND ${KESTRANO_TEST_CLUSTER_SCRIPT} stop ${KESTRANO_TEST_CLUSTER_DIR})
set_tests_properties(server_cluster_stop PROPERTIES
  FIXTURES_CLEANUP server_cluster LABELS server TIMEOUT 60)

# kestrano_server_test(NAME): runs the test program NAME (made by kestrano_test) a second time,
# as NAME_server, on the cluster: its fixture reads the connection string from the file named by
# KESTRANO_TEST_SERVER_FILE. The two runs are labelled embedded and server.
# Call it after everything else that sets NAME's environment (kestrano_uses_shop_worker, ...):
# NAME_server takes a copy of NAME's environment as it is at the call.
function(kestrano_server_test name)
  if(NOT TEST ${name})
    message(FATAL_ERROR "kestrano_server_test: no test ${name}")
  endif()
  get_test_property(${name} ENVIRONMENT environment)
  if(NOT environment)
    set(environment)
  endif()
  list(APPEND environment "KESTRANO_TEST_SERVER_FILE=${KESTRANO_TEST_CLUSTER_DIR}/conninfo")
  get_test_property(${name} TIMEOUT timeout)
  add_test(NAME ${name}_server COMMAND ${name})
  set_tests_properties(${name}_server PROPERTIES
    ENVIRONMENT "${environment}"
    FIXTURES_REQUIRED server_cluster
    LABELS server)
  if(timeout)
    set_tests_properties(${name}_server PROPERTIES TIMEOUT ${timeout})
  endif()
  set_property(TEST ${name} APPEND PROPERTY LABELS embedded)
endfunction()

# kestrano_server_only_test(NAME SOURCE [LIBS...]): a test program of what only a server shop does,
# run on the cluster alone (label server), with the environment kestrano_server_test gives.
function(kestrano_server_only_test name source)
  kestrano_test(${name} ${source} ${ARGN})
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "KESTRANO_TEST_SERVER_FILE=${KESTRANO_TEST_CLUSTER_DIR}/conninfo")
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED server_cluster LABELS server)
endfunction()
