# The front end's ES modules are bundled by esbuild (tools/bundler/bundle.mjs, run with ${NODE}).
# Build-time values reach them through one generated module, imported as 'qv-konfig'.

if(NOT EXISTS ${PROJECT_SOURCE_DIR}/node_modules/esbuild/package.json)
  message(FATAL_ERROR "esbuild is missing from ${PROJECT_SOURCE_DIR}/node_modules: run tools/install-deps (or npm ci) first.")
endif()

# The attribution is markup with quotes of its own: escaped for the single-quoted text it lands in.
string(REPLACE "\\" "\\\\" QV_TILE_ATTRIBUTION_JS "${QV_TILE_ATTRIBUTION}")
string(REPLACE "'" "\\'" QV_TILE_ATTRIBUTION_JS "${QV_TILE_ATTRIBUTION_JS}")
configure_file(${PROJECT_SOURCE_DIR}/www/konfig.js.in ${QV_KONFIG_JS} @ONLY)

# qv_bundle(DIR ENTRIES path=name... DEPENDS file...): one command that writes DIR/name.js for each
# entry module (path below the source folder); it runs again when a listed file or the
# configuration module changes. The output files are returned in the variable qv_bundle_out.
function(qv_bundle dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENTRIES;DEPENDS")
  set(outputs "")
  set(names "")
  foreach(entry IN LISTS arg_ENTRIES)
    string(REGEX REPLACE "^.*=" "" name "${entry}")
    list(APPEND outputs ${dir}/${name}.js)
    string(APPEND names " ${name}.js")
  endforeach()
  set(tool ${PROJECT_SOURCE_DIR}/tools/bundler/bundle.mjs)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${NODE} ${tool} --konfig ${QV_KONFIG_JS} --out ${dir} ${arg_ENTRIES}
    DEPENDS ${tool} ${QV_KONFIG_JS} ${arg_DEPENDS}
    COMMENT "Bundling${names}"
    VERBATIM)
  set(qv_bundle_out ${outputs} PARENT_SCOPE)
endfunction()
