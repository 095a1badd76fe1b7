# The folders of src/ are layers, each a static library that links the one
# below it. A layer's library offers as its include folder a folder in the
# build tree that holds one link, named after the layer, to its folder in
# src/: "form/SetupView.h" is found only by what links the form, so a layer
# that does not link the runner (the window) cannot reach the runner's
# headers, not even through a header of a layer it links.
function(tarnwick_layer_includes target layer)
  set(folder ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${folder}/${layer} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${folder})
endfunction()
